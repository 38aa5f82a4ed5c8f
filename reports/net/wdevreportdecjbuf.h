#ifndef WDEVREPORTDECJBUF_H
#define WDEVREPORTDECJBUF_H

#include "reports/net/wdevreportnetconn.h"

class QLabel;

// The jitter buffer of one audio decoder: jitter of the received packets,
// buffer size and mean load, decoded and lost frames and the loss ratio.
class WDevReportDecJBuf : public WDevReportNetConn
{
    Q_OBJECT

public:
    WDevReportDecJBuf(QWidget *tabs, int mode, const QString &title);

    void setReport(QByteArray &payload) override;

private:
    QLabel *jitter, *size, *load, *decoded, *lost, *loss;
};

#endif // WDEVREPORTDECJBUF_H
