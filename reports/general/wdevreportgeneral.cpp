/*
 * Sets up the polling window for the controller's general state: which requests go out on each
 * tick, which on a reset, and which page shows each reply. The base class sends the lists and
 * passes each reply through replyKey; the resulting key finds an existing page or reaches
 * newGeneralPage through newPage to make one.
 */
#include "reports/general/wdevreportgeneral.h"

#include "link/tlinkmsg.h"
#include "reports/general/wdevreportgeneraldev.h"
#include "reports/general/wdevreportgeneraleth.h"
#include "reports/general/wdevreportgeneralhdlc.h"
#include "reports/general/wdevreportgeneralsys.h"
#include "reports/general/wdevreportgeneraltask.h"
#include "source/accessmode.h"

#include <QTabWidget>

namespace {

enum : quint8 {
    GenSys = 3,
    GenTask = 4,
    GenDev = 5,
    GenHdlc = 6,
    GenHdlcReset = 7,
    GenEth = 8,
    GenEthReset = 9,
    GenPhy = 10,
    GenPhyReset = 11
};

WReportPoll::Params generalWindowParams()
{
    WReportPoll::Params p;
    p.code = -1;          // the page table decides
    p.dropEmpty = false;  // an empty record still makes its page
    p.growth = WReportPoll::GrowOnReply;
    return p;
}

} // namespace

quint32 WDevReportGeneral::keyOf(quint16 module, quint8 command, quint8 index)
{
    // Module in bits 0-15, command in 16-23, index in 24-31: module 2, command 5, index 1 gives
    // 0x01050002. Replies differing only in index therefore get separate pages.
    return quint32(module) | (quint32(command) << 16) | (quint32(index) << 24);
}

TReportView *newGeneralPage(quint32 key, QWidget *tabs, int mode)
{
    if ((key & 0xFFFF) != LinkModGeneral)
        return nullptr;
    // The cast cuts off the index, so it does not affect the page type. Commands without a case,
    // the resets among them, yield null, and the base then drops the reply.
    switch (quint8(key >> 16)) {
    case GenSys: return new WDevReportGeneralSys(tabs, mode);
    case GenTask: return new WDevReportGeneralTask(tabs, mode);
    case GenDev: return new WDevReportGeneralDev(tabs, mode);
    case GenHdlc: return new WDevReportGeneralHdlc(tabs, mode);
    case GenEth: return new WDevReportGeneralEth(tabs, mode);
    case GenPhy: return new WDevReportGeneralPhy(tabs, mode);
    default: return nullptr;
    }
}

WDevReportGeneral::WDevReportGeneral(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WReportPoll(parent, winId, link, mode, generalWindowParams())
{
    QVector<TReportRequest> polls;
    for (quint8 command : {GenSys, GenTask, GenDev, GenHdlc, GenEth, GenPhy}) {
        // The task table is requested in service mode only.
        if (command == GenTask && mode != ModeService)
            continue;
        polls.append({LinkModGeneral, command, 0, {}});
    }
    setPollList(polls);
    setResetList({{LinkModGeneral, GenHdlcReset, 0, {}},
                  {LinkModGeneral, GenEthReset, 0, {}},
                  {LinkModGeneral, GenPhyReset, 0, {}}});
}

bool WDevReportGeneral::replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key)
{
    Q_UNUSED(payload);
    key = keyOf(header.module, header.kind, header.index);
    return true;
}

TReportView *WDevReportGeneral::newPage(quint32 key)
{
    return newGeneralPage(key, tabWidget(), accessMode());
}
