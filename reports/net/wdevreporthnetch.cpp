/*
 * Polls just TCP connection 2 and RTP connection 5, and resets them with commands 12 and 14.
 */
#include "reports/net/wdevreporthnetch.h"

WDevReportHNetCh::WDevReportHNetCh(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevReportNetCh(parent, winId, link, mode, 18, Controller, {{11, 2}, {13, 5}}, {{12, 2}, {14, 5}})
{
}
