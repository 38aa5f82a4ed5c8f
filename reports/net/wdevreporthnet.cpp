/*
 * Hands WDevReportNet commands 6 down to 2, so this window has no application, DHCP or DNS page.
 */
#include "reports/net/wdevreporthnet.h"

#include "link/tlinkmsg.h"

WDevReportHNet::WDevReportHNet(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevReportNet(parent, winId, link, mode, LinkModHdlcStat, {6, 5, 4, 3, 2})
{
}
