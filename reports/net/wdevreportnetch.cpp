/*
 * Polls single connections of one IP channel and sorts the replies onto a page per connection. The
 * constructor turns the poll and reset lists into requests that carry the connection in the
 * payload. For a reply, replyKey moves the connection byte from the payload into the key, and
 * newPage splits that key again to choose the page. Packing and unpacking must therefore change
 * together.
 */
#include "reports/net/wdevreportnetch.h"

#include "reports/net/wdevreportnetlcp.h"
#include "reports/net/wdevreportnetrtp.h"
#include "reports/net/wdevreportnettcp.h"

#include <QTabWidget>

namespace {

enum { ChCmdLcp = 9, ChCmdTcp = 11, ChCmdRtp = 13 };

WReportPoll::Params chWindowParams(quint8 code, WReportPoll::Source source)
{
    WReportPoll::Params p;
    p.code = code;
    p.source = source;
    // A reply must carry at least its connection byte.
    p.dropEmpty = true;
    if (source == WReportPoll::Terminal) {
        p.interval = 100;
        p.growth = WReportPoll::GrowNone;
    } else {
        p.interval = 1000;
        p.growth = WReportPoll::FitOnNewPage;
    }
    return p;
}

// For channel 4 the pair {11, 2} becomes command 11 with index 4 and the single payload byte 0x02.
QVector<TReportRequest> chRequests(quint8 code, quint8 channel, const QVector<TNetChPoll> &list)
{
    QVector<TReportRequest> out;
    for (const TNetChPoll &p : list)
        out.append({code, p.command, channel, QByteArray(1, char(p.connection))});
    return out;
}

} // namespace

TReportView *newNetChPage(quint8 command, quint8 connection, QWidget *tabs, int mode)
{
    // Both title tables are indexed by connection, so the limits 3 and 6 below must follow their
    // lengths.
    static const char *const tcpTitles[] = {"TCP RAD", "TCP XNL", "TCP SERV"};
    static const char *const rtpTitles[] = {"AUD", "ARS", "TMS", "LOC", "TEL", "MON"};
    switch (command) {
    case ChCmdLcp:
        return connection == 0 ? new WDevReportNetLcp(tabs, mode, QStringLiteral("LCP RAD")) : nullptr;
    case ChCmdTcp:
        return connection < 3 ? new WDevReportNetTcp(tabs, mode, QLatin1String(tcpTitles[connection])) : nullptr;
    case ChCmdRtp:
        return connection < 6 ? new WDevReportNetRtp(tabs, mode, QLatin1String(rtpTitles[connection])) : nullptr;
    default:
        return nullptr;
    }
}

WDevReportNetCh::WDevReportNetCh(QWidget *parent, int winId, TLinkPort *link, int mode, quint8 code, Source source,
                                 const QVector<TNetChPoll> &polls, const QVector<TNetChPoll> &resets)
    : WReportPoll(parent, winId, link, mode, chWindowParams(code, source))
{
    setPollList(chRequests(code, windowIndex(), polls));
    setResetList(chRequests(code, windowIndex(), resets));
}

bool WDevReportNetCh::replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key)
{
    if (payload.isEmpty())
        return false;
    // Connection 2 with command 11 gives 0x20B. The quint8 cast keeps a byte above 127 from being
    // sign-extended over the upper bits of the key.
    key = (quint32(quint8(payload.at(0))) << 8) | header.kind;
    // Taken off only after it is in the key; the record then starts at offset 0, where the page's
    // reader expects it.
    payload.remove(0, 1);
    return true;
}

TReportView *WDevReportNetCh::newPage(quint32 key)
{
    // Key 0x50D gives command 13 and connection 5, the "MON" page.
    return newNetChPage(quint8(key & 0xFF), quint8((key >> 8) & 0xFF), tabWidget(), accessMode());
}
