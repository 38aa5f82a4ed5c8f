#ifndef WDEVREPORTNETLCP_H
#define WDEVREPORTNETLCP_H

#include "reports/net/wdevreportnetconn.h"

class QLabel;
class QProgressBar;

// One LCP connection of an IP channel: endpoints, state, mean delay, send
// buffer load, data and audio counters.
class WDevReportNetLcp : public WDevReportNetConn
{
    Q_OBJECT

public:
    WDevReportNetLcp(QWidget *tabs, int mode, const QString &title);

    // Takes one record off the front of the payload.
    void setReport(QByteArray &payload) override;

    QProgressBar *sendBar() const { return bar; }

private:
    QProgressBar *bar;
    QLabel *local, *peer, *state, *connections, *delay;
    QLabel *dataTxPackets, *dataTxBytes, *dataRxPackets, *dataRxBytes;
    QLabel *retransmits, *retransmitTimer;
    QLabel *audioTxPackets, *audioTxBytes, *audioRxPackets, *audioRxBytes, *audioLost;
};

#endif // WDEVREPORTNETLCP_H
