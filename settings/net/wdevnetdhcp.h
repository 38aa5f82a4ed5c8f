#ifndef WDEVNETDHCP_H
#define WDEVNETDHCP_H

#include "settings/common/wdevcfgwin.h"

class MyComboBox;
class QLineEdit;
class QSpinBox;
class TIpAddrEdit;
struct TNetCfg;

// Window kind 6: the controller's network name and the DHCP and DNS clients
// of the common network block (all of it but the ARP hold time).
class WDevNetDhcp : public WDevCfgWin
{
    Q_OBJECT

public:
    WDevNetDhcp(QWidget *parent, int winId, TNetCfg *net, quint16 serial, int mode);

    // "Z740-" and the serial number, at least four digits.
    static QString defaultName(quint16 serial);

    // Without a block to edit "Сохранить" does nothing.
    void slSave() override;
    void slDefault() override;

protected:
    void loadRecord() override;
    void storeRecord() override;
    bool saveRecord() override;

private:
    void slDnsMode(int index);
    // False (nothing written) when the DNS server address cannot be read.
    bool store(quint8 *b);

    quint8 *block;
    quint16 serial;
    QLineEdit *nameEdit;
    MyComboBox *dnsMode;
    TIpAddrEdit *dnsServer;
    QSpinBox *dhcpPort;
    QSpinBox *dnsPort;
    QSpinBox *dhcpWait;
    QSpinBox *dnsWait;
};

#endif // WDEVNETDHCP_H
