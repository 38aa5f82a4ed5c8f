#include "reports/net/wlinkreporthnetch.h"

WLinkReportHNetCh::WLinkReportHNetCh(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevReportNetCh(parent, winId, link, mode, 18, Terminal, {{11, 2}, {13, 5}}, {{12, 2}, {14, 5}})
{
}
