#ifndef WDEVNETMUX_H
#define WDEVNETMUX_H

#include "app/wwinsub.h"

class QCheckBox;
struct TMuxCfg;

// Window kind 8: ties each radio IP channel (network channels 0-7) to radio
// port 1, radio port 2 or to none; a matrix of check boxes with at most one
// tick per channel.
class WDevNetMux : public WWinSub
{
    Q_OBJECT

public:
    enum { Channels = 8, PortNone = 2 };

    WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode);

    QCheckBox *portBox(int port, int channel) const;

private slots:
    void slSave();
    void slDefault();
    void slChkRad1(int channel);
    void slChkRad2(int channel);

private:
    void load(const quint8 *r);
    void store(quint8 *r) const;

    quint8 *record;
    QCheckBox *port1Boxes[Channels];
    QCheckBox *port2Boxes[Channels];
};

#endif // WDEVNETMUX_H
