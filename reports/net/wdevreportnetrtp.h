#ifndef WDEVREPORTNETRTP_H
#define WDEVREPORTNETRTP_H

#include "reports/net/wdevreportnetconn.h"

class QLabel;

// One RTP stream pair of an IP channel: endpoints, sources and payload
// types of both streams, their counters, and the last RTCP sender report
// and receiver report block.
class WDevReportNetRtp : public WDevReportNetConn
{
    Q_OBJECT

public:
    WDevReportNetRtp(QWidget *tabs, int mode, const QString &title);

    // Takes one record off the front of the payload.
    void setReport(QByteArray &payload) override;

private:
    QLabel *local, *peer, *rxStream, *txStream;
    QLabel *rxSeq = nullptr, *rxJitter = nullptr, *rxPackets = nullptr, *rxBytes = nullptr, *rxLost = nullptr;
    QLabel *txSeq = nullptr, *txPackets = nullptr, *txBytes = nullptr;
    QLabel *srTime = nullptr, *srRtpTime = nullptr, *srPackets = nullptr, *srOctets = nullptr;
    QLabel *rrSeq = nullptr, *rrLost = nullptr, *rrFraction = nullptr, *rrJitter = nullptr, *rrLsr = nullptr,
           *rrDlsr = nullptr;
};

#endif // WDEVREPORTNETRTP_H
