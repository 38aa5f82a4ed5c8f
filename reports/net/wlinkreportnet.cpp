/*
 * Passes its arguments on to WDevReportNet, fixing the last one to Terminal.
 */
#include "reports/net/wlinkreportnet.h"

WLinkReportNet::WLinkReportNet(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                               const QVector<quint8> &pollCommands)
    : WDevReportNet(parent, winId, link, mode, code, pollCommands, Terminal)
{
}
