#ifndef WDEVREPORTNETDHCP_H
#define WDEVREPORTNETDHCP_H

#include "reports/common/wdevreportpage.h"

class QLabel;
class WGraphicsLed;

// Command 7: the DHCP client: state, obtained addresses, lease and timers,
// and the IP connections that take their address from it.
class WDevReportNetDhcp : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportNetDhcp(QWidget *tabs, int mode);

    void setReport(QByteArray &payload) override;

    enum Value { State, Address, Mask, Gateway, DhcpServer, DnsServer, Lease, Renewal, Rebinding, Values };
    QString valueText(Value v) const;
    const WGraphicsLed *portLamps() const { return ports; }
    const WGraphicsLed *serviceLamps() const { return service; }

private:
    QLabel *values[Values];
    WGraphicsLed *ports;
    WGraphicsLed *service;
};

#endif // WDEVREPORTNETDHCP_H
