/*
 * Turns a list of record commands into poll requests for one module and makes the page for each
 * kind of reply. The constructor builds one request per command and a single reset for the whole
 * module. A reply's key is its command, which newPage passes to newNetPage to choose the page
 * class.
 */
#include "reports/net/wdevreportnet.h"

#include "link/tlinkmsg.h"
#include "reports/net/wdevreportnetarp.h"
#include "reports/net/wdevreportnetcounters.h"
#include "reports/net/wdevreportnetdhcp.h"
#include "reports/net/wdevreportnetdns.h"

#include <QTabWidget>

namespace {

enum { NetReset = 1 };

WReportPoll::Params netWindowParams(quint8 code, WReportPoll::Source source)
{
    WReportPoll::Params p;
    p.code = code;
    p.source = source;
    // For the controller, what is not set here keeps the defaults of Params.
    if (source == WReportPoll::Terminal) {
        p.interval = 100;
        p.dropEmpty = false;
        p.growth = WReportPoll::GrowNone;
    }
    return p;
}

} // namespace

TReportView *newNetPage(quint8 command, QWidget *tabs, int mode)
{
    // Command 1 is missing because it is the reset, not a record.
    switch (command) {
    case 0: return new WDevReportNetStat(tabs, mode);
    case 2: return new WDevReportNetMac(tabs, mode);
    case 3: return new WDevReportNetArp(tabs, mode);
    case 4: return new WDevReportNetIp(tabs, mode);
    case 5: return new WDevReportNetSocketUdp(tabs, mode);
    case 6: return new WDevReportNetSocketTcp(tabs, mode);
    case 7: return new WDevReportNetDhcp(tabs, mode);
    case 8: return new WDevReportNetDns(tabs, mode);
    default: return nullptr;
    }
}

WDevReportNet::WDevReportNet(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code,
                             const QVector<quint8> &pollCommands, Source source)
    : WReportPoll(parent, winId, link, mode, netWindowParams(code, source))
{
    QVector<TReportRequest> polls;
    // The third field, a channel or decoder index in other windows, is 0 here.
    for (quint8 command : pollCommands)
        polls.append({code, command, 0, {}});
    setPollList(polls);
    setResetList({{code, NetReset, 0, {}}});
}

TReportView *WDevReportNet::newPage(quint32 key)
{
    // The range check must precede the narrowing cast: key 0x102 would otherwise become 2 and get
    // the MAC page.
    return key <= 0xFF ? newNetPage(quint8(key), tabWidget(), accessMode()) : nullptr;
}
