#include "reports/net/wdevreportdecch.h"

#include "reports/net/wdevreportdecjbuf.h"

#include <QTabWidget>

namespace {

enum { ModuleDecoder = 24, CmdReset = 0, CmdBuffer = 1 };

WReportPoll::Params decParams()
{
    WReportPoll::Params p;
    p.code = ModuleDecoder;
    // An empty buffer reply still makes the page, which ignores it.
    p.dropEmpty = false;
    p.growth = WReportPoll::GrowNone;
    return p;
}

} // namespace

WDevReportDecCh::WDevReportDecCh(QWidget *parent, int winId, TLink *link, int mode)
    : WReportPoll(parent, winId, link, mode, decParams())
{
    setPollList({{ModuleDecoder, CmdBuffer, windowIndex(), {}}});
    setResetList({{ModuleDecoder, CmdReset, windowIndex(), {}}});
}

TReportView *WDevReportDecCh::newPage(quint32 key)
{
    if (key != CmdBuffer)
        return nullptr;
    return new WDevReportDecJBuf(tabWidget(), accessMode(), tr("Буфер"));
}
