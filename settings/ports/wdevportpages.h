#ifndef WDEVPORTPAGES_H
#define WDEVPORTPAGES_H

// The pages of the offered port modes, each under the mode combo of the port
// window's "Режим" tab, with its sub-pages and the defaults of each model.

#include "settings/ports/wdevportmodel.h"

// Mode 1: an audio line; no model list.
class WDevPortAud : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortAud(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Mode 2: a DM radio, with the network pages of the radio's own IP link.
class WDevPortDm : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortDm(QWidget *parent, QTabWidget *tabs, int level);
    void load(const quint8 *record) override;
    void setModelDefault(int model) override;
};

// Mode 3: a GM control panel.
class WDevPortGmp : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortGmp(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Mode 4: a GM transmitter; the user never changes its external power input.
class WDevPortGmr : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortGmr(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Mode 5: a microphone terminal.
class WDevPortMic : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortMic(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Mode 6: a radio used as a repeater.
class WDevPortRep : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortRep(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Mode 7: a radio on the connector's IO contacts.
class WDevPortIo : public WDevPortModel
{
    Q_OBJECT
public:
    WDevPortIo(QWidget *parent, QTabWidget *tabs, int level);
    void setModelDefault(int model) override;
};

// Models of the repeater and radio IO pages.
QList<PortModelItem> radioModels();

#endif // WDEVPORTPAGES_H
