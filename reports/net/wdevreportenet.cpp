/*
 * Hands WDevReportNet a module code and eight record commands, each of which has a page in
 * newNetPage.
 */
#include "reports/net/wdevreportenet.h"

#include "link/tlinkmsg.h"

WDevReportENet::WDevReportENet(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevReportNet(parent, winId, link, mode, LinkModNetStat, {0, 8, 7, 6, 5, 4, 3, 2})
{
}
