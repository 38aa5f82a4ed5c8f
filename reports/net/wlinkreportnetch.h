#ifndef WLINKREPORTNETCH_H
#define WLINKREPORTNETCH_H

#include "reports/net/wdevreportnetch.h"

// The connections of an IP channel asked of the terminal's own link: polled
// every 100 ms through link requests, without fitting the window to new
// pages.
class WLinkReportNetCh : public WDevReportNetCh
{
    Q_OBJECT

protected:
    WLinkReportNetCh(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                     const QVector<TNetChPoll> &polls, const QVector<TNetChPoll> &resets);
};

#endif // WLINKREPORTNETCH_H
