/*
 * Passes its arguments on to WDevReportNetCh, with Terminal fixed ahead of the polls and resets.
 */
#include "reports/net/wlinkreportnetch.h"

WLinkReportNetCh::WLinkReportNetCh(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                                   const QVector<TNetChPoll> &polls, const QVector<TNetChPoll> &resets)
    : WDevReportNetCh(parent, winId, link, mode, code, Terminal, polls, resets)
{
}
