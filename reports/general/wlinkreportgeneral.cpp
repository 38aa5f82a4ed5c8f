/*
 * Polls the link thread for its serial counters and shows them on a page shared with the
 * controller's window. The constructor sets the request to repeat and the one that resets the
 * counters; replyKey then names the page of a reply and newPage makes it.
 */
#include "reports/general/wlinkreportgeneral.h"

#include "link/tlinkmsg.h"
#include "reports/general/wdevreportgeneral.h"

#include <QTabWidget>

namespace {

WReportPoll::Params linkGeneralParams()
{
    WReportPoll::Params p;
    p.interval = 100;
    p.source = WReportPoll::Terminal;
    p.code = -1;
    p.dropEmpty = false;
    p.growth = WReportPoll::GrowNone;
    return p;
}

} // namespace

WLinkReportGeneral::WLinkReportGeneral(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WReportPoll(parent, winId, link, mode, linkGeneralParams())
{
    setPollList({{LinkModGeneral, LinkGenUartCounters, 0, {}}});
    setResetList({{LinkModGeneral, LinkGenUartCountersReset, 0, {}}});
}

bool WLinkReportGeneral::replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key)
{
    Q_UNUSED(payload);
    // Every reply is accepted here; newPage decides which of them get a page.
    key = WDevReportGeneral::keyOf(header.module, header.kind, header.index);
    return true;
}

TReportView *WLinkReportGeneral::newPage(quint32 key)
{
    // Only the serial link's counters have a page here.
    if (quint8(key >> 16) != LinkGenUartCounters)
        return nullptr;
    return newGeneralPage(key, tabWidget(), accessMode());
}
