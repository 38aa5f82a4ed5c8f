/*
 * Sets up a polled window with one request, the buffer command for the decoder that the window
 * index names, and one page to show its replies. The reset request differs from it only in the
 * command.
 */
#include "reports/net/wdevreportdecch.h"

#include "reports/net/wdevreportdecjbuf.h"

#include <QTabWidget>

namespace {

enum { DecModule = 24, DecCmdReset = 0, DecCmdBuffer = 1 };

WReportPoll::Params decWindowParams()
{
    WReportPoll::Params p;
    p.code = DecModule;
    // An empty buffer reply still makes the page, which ignores it.
    p.dropEmpty = false;
    p.growth = WReportPoll::GrowNone;
    return p;
}

} // namespace

WDevReportDecCh::WDevReportDecCh(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WReportPoll(parent, winId, link, mode, decWindowParams())
{
    setPollList({{DecModule, DecCmdBuffer, windowIndex(), {}}});
    setResetList({{DecModule, DecCmdReset, windowIndex(), {}}});
}

TReportView *WDevReportDecCh::newPage(quint32 key)
{
    // The poll list holds no other command, so any other key has no page.
    if (key != DecCmdBuffer)
        return nullptr;
    return new WDevReportDecJBuf(tabWidget(), accessMode(), tr("Буфер"));
}
