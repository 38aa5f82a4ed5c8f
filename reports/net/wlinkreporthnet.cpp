/*
 * Supplies the module code and poll commands, 6 down to 2.
 */
#include "reports/net/wlinkreporthnet.h"

#include "link/tlinkmsg.h"

WLinkReportHNet::WLinkReportHNet(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WLinkReportNet(parent, winId, link, mode, LinkModHdlcStat, {6, 5, 4, 3, 2})
{
}
