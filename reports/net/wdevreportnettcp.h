#ifndef WDEVREPORTNETTCP_H
#define WDEVREPORTNETTCP_H

#include "reports/net/wdevreportnetconn.h"

class QLabel;
class QProgressBar;

// One TCP connection: endpoints, state, delay, receive and send buffer
// loads, retransmission timer and the traffic and error counters.
class WDevReportNetTcp : public WDevReportNetConn
{
    Q_OBJECT

public:
    // An empty title leaves the tab titled "TCP".
    WDevReportNetTcp(QWidget *tabs, int mode, const QString &title);

    // Takes one record off the front of the payload.
    void setReport(QByteArray &payload) override;

    QProgressBar *receiveBar() const { return rxBar; }
    QProgressBar *sendBar() const { return txBar; }

private:
    QProgressBar *rxBar, *txBar;
    QLabel *local, *peer, *state, *connections, *delay;
    QLabel *txPackets, *txBytes, *rxPackets, *rxBytes;
    QLabel *rxErrors, *ackErrors, *retransmits, *retransmitTimer;
};

#endif // WDEVREPORTNETTCP_H
