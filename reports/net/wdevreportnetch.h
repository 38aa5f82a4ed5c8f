#ifndef WDEVREPORTNETCH_H
#define WDEVREPORTNETCH_H

#include "reports/common/wreportpoll.h"

#include <QVector>

// One request of a channel window: a command for one connection.
struct TNetChPoll
{
    quint8 command;
    quint8 connection;
};

// Statistics of the connections of one IP channel (the window index): every
// request names a connection in its one-byte payload, every reply begins
// with that byte, and pages are kept by (connection << 8) | command. Asks
// the controller once a second and fits the window to each new page, or
// asks the terminal's own link every 100 ms without fitting (WLinkReportNetCh).
class WDevReportNetCh : public WReportPoll
{
    Q_OBJECT

protected:
    WDevReportNetCh(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code, Source source,
                    const QVector<TNetChPoll> &polls, const QVector<TNetChPoll> &resets);

    bool replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key) override;
    TReportView *newPage(quint32 key) override;
};

// The page of a connection record (LCP 9/0, TCP 11/0-2, RTP 13/0-5) titled
// after the connection; null for any other pair.
TReportView *newNetChPage(quint8 command, quint8 connection, QWidget *tabs, int mode);

#endif // WDEVREPORTNETCH_H
