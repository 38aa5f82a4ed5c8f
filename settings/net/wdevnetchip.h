#ifndef WDEVNETCHIP_H
#define WDEVNETCHIP_H

#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

class QLineEdit;
class QSpinBox;
class TIpAddrEdit;

// The link's own IP parameters (16 bytes): address, gateway, mask, MTU, TTL.
// While DHCP is chosen the addresses are neither reported nor loaded and are
// stored as 0.
class WDevNetChIp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChIp(QWidget *parent, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgAddr(const QString &text);
    void sgMask(const QString &text);
    void sgGate(const QString &text);

public slots:
    void slAddr(const QString &text);
    void slMask(const QString &text);
    void slGate(const QString &text);
    void slDhcp(NetAddr a);

private slots:
    void chgAddr(const QString &text);
    void chgMask(const QString &text);
    void chgGate(const QString &text);

private:
    void applyAddrMode();

    QWidget *addrSection;
    QWidget *paramSection;
    TIpAddrEdit *addrEdit;
    TIpAddrEdit *maskEdit;
    TIpAddrEdit *gateEdit;
    QSpinBox *mtuSpin;
    QSpinBox *ttlSpin;
    int addrMode = NetStatic;
};

// ARP address hold time of a radio's own link (2 bytes).
class WDevNetChArp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChArp(QWidget *parent, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

private:
    QSpinBox *holdSpin;
};

// DHCP client of a radio's own link (68 bytes): network name, server port,
// answer wait time. The client port is row 0 of the UDP port table.
class WDevNetChDhcp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChDhcp(QWidget *parent, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgPortSrc(quint8 row, quint16 port);

public slots:
    void slPortSrc(quint8 row, quint16 port);

private slots:
    void slSrcPort(int value);

private:
    QLineEdit *nameEdit;
    QSpinBox *clientPortSpin;
    QSpinBox *serverPortSpin;
    QSpinBox *waitSpin;
};

#endif // WDEVNETCHIP_H
