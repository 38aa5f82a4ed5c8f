/*
 * Supplies module 18 with its poll and reset pairs.
 */
#include "reports/net/wlinkreporthnetch.h"

WLinkReportHNetCh::WLinkReportHNetCh(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WLinkReportNetCh(parent, winId, link, mode, 18, {{11, 2}, {13, 5}}, {{12, 2}, {14, 5}})
{
}
