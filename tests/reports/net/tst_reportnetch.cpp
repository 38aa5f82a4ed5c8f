// The channel, terminal-link and decoder statistics windows and the
// connection and decoder pages: request lists (also of the controller's
// network windows), keys and tabs, and each page against hand-made records.
#include "tests/reports/reporttest.h"

#include "reports/net/treportnetch.h"
#include "reports/net/wdevreportdecch.h"
#include "reports/net/wdevreportdecjbuf.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreportenetch.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreporthnetch.h"
#include "reports/net/wdevreportnetlcp.h"
#include "reports/net/wdevreportnetrtp.h"
#include "reports/net/wdevreportnettcp.h"
#include "reports/net/wlinkreporthnet.h"
#include "reports/net/wlinkreporthnetch.h"
#include "source/accessmode.h"

#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>

namespace {

// Little-endian record builder.
class Rec
{
public:
    // Takes 32 bits so that u32 can pass its halves directly; anything above bit 15 is dropped.
    // Returning the builder itself allows the calls to be chained in record order.
    Rec &u16(quint32 v)
    {
        b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        return *this;
    }
    // Low half first, which together with u16 makes the whole value little-endian: 0x00018000 is
    // stored as 00 80 01 00.
    Rec &u32(quint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Holds just what was appended. No alignment is added, so a record with padding must write it
    // as a field.
    QByteArray b;
};

// The caller owns the window returned. Without a link the window can still be fed through
// readData, which is how the page tests use it. Any kind not listed gets the window of kind 32.
WReportPoll *newWindow(int kind, int index, int mode, TLinkPort *link = nullptr)
{
    // The window id carries the kind in its low 16 bits and the index above them: kind 25 with
    // index 3 gives 0x30019, and that window then asks for index 3.
    const int id = kind | (index << 16);
    switch (kind) {
    case 21: return new WDevReportENet(nullptr, id, link, mode);
    case 23: return new WDevReportHNet(nullptr, id, link, mode);
    case 22: return new WDevReportENetCh(nullptr, id, link, mode);
    case 24: return new WDevReportHNetCh(nullptr, id, link, mode);
    case 25: return new WDevReportDecCh(nullptr, id, link, mode);
    case 31: return new WLinkReportHNet(nullptr, id, link, mode);
    default: return new WLinkReportHNetCh(nullptr, id, link, mode);
    }
}

QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

// A channel reply: the connection byte, then the record.
QByteArray chReply(int module, int kind, int connection, const QByteArray &record)
{
    // The windows choose the page by reply kind and this byte together, and the page receives only
    // what follows it. An empty record therefore still names a page.
    return replyMsg(module, kind, QByteArray(1, char(connection)) + record);
}

// Builds 72 bytes: two addresses, five 16-bit fields with a filler, and thirteen 32-bit fields.
// The filler 0xEEEE keeps the later fields aligned and is in no expected text, so a page reading
// it by mistake would be noticed.
QByteArray lcpRecord(quint32 local, quint32 peer, quint16 lport, quint16 pport, quint16 state, quint16 size,
                     quint16 used, quint32 delay, quint32 timer)
{
    Rec r;
    r.u32(local).u32(peer).u16(lport).u16(pport).u16(state).u16(size).u16(used).u16(0xEEEE);
    // The running numbers identify each counter on the page. 103 lies between the two packet and
    // byte pairs in the record but is shown after both, so the order here is not the display
    // order.
    r.u32(7).u32(delay).u32(101).u32(102).u32(103).u32(timer).u32(104).u32(105);
    r.u32(106).u32(107).u32(108).u32(0xFFFFFFFFu).u32(110);
    return r.b;
}

// Builds 60 bytes: two addresses, the delay, eight 16-bit fields and eight counters. The send
// buffer is fixed at 100 used of 300, so its bar reads 33 in every row while the receive buffer
// varies.
QByteArray tcpRecord(quint16 state, quint16 rxSize, quint16 rxUsed, quint32 delay, quint16 timer)
{
    Rec r;
    r.u32(0x0A000005u).u32(0xC0A8010Au).u32(delay).u16(timer).u16(4001).u16(65535).u16(state);
    r.u16(rxSize).u16(rxUsed).u16(300).u16(100);
    r.u32(2).u32(1500).u32(3).u32(2900).u32(4).u32(5).u32(6).u32(0xFFFFFFFFu);
    return r.b;
}

// 26 fields of 32 bits, 104 bytes in all. The sent stream comes first here, whereas the page lists
// the received stream first. Small distinct numbers such as 11 and 21 show which group a displayed
// value came from.
QByteArray rtpRecord(quint32 rrLost, quint32 lsr, quint32 dlsr, quint32 rxJitter, quint32 ssrc)
{
    Rec r;
    // Sent stream.
    r.u32(0xC0A80114u).u32(70000).u32(0xDEADBEEFu).u32(97).u32(11).u32(12).u32(13);
    // Received stream.
    r.u32(0xC0A8010Au).u32(30100).u32(ssrc).u32(96).u32(21).u32(22).u32(23).u32(rxJitter).u32(24);
    // Receiver report block.
    r.u32(rrLost).u32(31).u32(0x00018000u).u32(lsr).u32(dlsr);
    // Sender information.
    r.u32(0x83AB03A1u).u32(0x80000000u).u32(0x00020000u).u32(41).u32(42);
    return r.b;
}

// Five 32-bit fields, 20 bytes. The loss percentage on the page is not among them; it is worked
// out from the last two.
QByteArray decRecord(quint32 jitter, quint32 size, quint32 load, quint32 decoded, quint32 lost)
{
    return Rec().u32(jitter).u32(size).u32(load).u32(decoded).u32(lost).b;
}

} // namespace

class TstReportNetCh : public QObject
{
    Q_OBJECT

private slots:
    void windowRequests_data();
    void windowRequests();
    void windowTabs_data();
    void windowTabs();
    void channelWindowFitsNewPages();
    void lcpPage_data();
    void lcpPage();
    void tcpPage_data();
    void tcpPage();
    void tcpPageTitles();
    void rtpPage_data();
    void rtpPage();
    void rtpPageBeforeFirstRecord();
    void decPage_data();
    void decPage();
    void ntpText_data();
    void ntpText();
    void pagesTakeAnyBytes();
};

// An expected request is written as module, kind and index, followed on channel windows by a colon
// and the connection byte. The rows for kinds 31 and 32 also end in L. "17.9@11:00" is module 17,
// kind 9, index 11, connection 0. The lists are compared whole, so order counts as much as
// content.
void TstReportNetCh::windowRequests_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QStringList>("reset");
    const QStringList e = {"17.0@0", "17.8@0", "17.7@0", "17.6@0", "17.5@0", "17.4@0", "17.3@0", "17.2@0"};
    const QStringList h = {"18.6@0", "18.5@0", "18.4@0", "18.3@0", "18.2@0"};
    QTest::newRow("Сеть user") << 21 << 0 << int(ModeUser) << e << QStringList({"17.1@0"});
    QTest::newRow("Сеть firmware") << 21 << 0 << int(ModeFirmware) << e << QStringList({"17.1@0"});
    QTest::newRow("Сеть service") << 21 << 0 << int(ModeService) << e << QStringList({"17.1@0"});
    QTest::newRow("HDLC user") << 23 << 0 << int(ModeUser) << h << QStringList({"18.1@0"});
    QTest::newRow("HDLC service") << 23 << 0 << int(ModeService) << h << QStringList({"18.1@0"});
    QStringList eTick, eReset;
    // Each pair is a reply kind and a connection. The matching reset is always the next kind, so
    // (9, 0) gives 17.9 for the tick and 17.10 for the reset.
    for (const auto &p : {qMakePair(9, 0), qMakePair(11, 0), qMakePair(11, 1), qMakePair(11, 2), qMakePair(13, 0),
                          qMakePair(13, 1), qMakePair(13, 2), qMakePair(13, 3), qMakePair(13, 4), qMakePair(13, 5)}) {
        eTick << QStringLiteral("17.%1@11:0%2").arg(p.first).arg(p.second);
        eReset << QStringLiteral("17.%1@11:0%2").arg(p.first + 1).arg(p.second);
    }
    QTest::newRow("IP 12 (service 4)") << 22 << 11 << int(ModeService) << eTick << eReset;
    // replaceInStrings edits the lists in place, so this row has to follow the one for index 11,
    // which already holds its own copies. The pattern includes the @ sign so that kind 11 stays:
    // 17.11@11:00 turns into 17.11@0:00.
    QTest::newRow("IP 1") << 22 << 0 << int(ModeService) << eTick.replaceInStrings("@11", "@0")
                          << eReset.replaceInStrings("@11", "@0");
    QTest::newRow("IP Hdlc") << 24 << 0 << int(ModeService) << QStringList({"18.11@0:02", "18.13@0:05"})
                             << QStringList({"18.12@0:02", "18.14@0:05"});
    // The decoder pair runs the other way from the channel pairs: kind 1 reads and kind 0 resets.
    QTest::newRow("Декодер 4") << 25 << 3 << int(ModeService) << QStringList({"24.1@3"}) << QStringList({"24.0@3"});
    QTest::newRow("TZ700 link Сеть") << 31 << 0 << int(ModeService)
                                     << QStringList({"18.6@0L", "18.5@0L", "18.4@0L", "18.3@0L", "18.2@0L"})
                                     << QStringList({"18.1@0L"});
    QTest::newRow("TZ700 link IP канал") << 32 << 0 << int(ModeService)
                                         << QStringList({"18.11@0:02L", "18.13@0:05L"})
                                         << QStringList({"18.12@0:02L", "18.14@0:05L"});
}

void TstReportNetCh::windowRequests()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, mode);
    QFETCH(QStringList, tick);
    QFETCH(QStringList, reset);
    // Declared before the window that holds its address, so it is destroyed after it.
    RequestLog log;
    QScopedPointer<WReportPoll> w(newWindow(kind, index, mode, &log));
    // Without a link Start stays disabled; stopped, Reset sends nothing.
    QVERIFY(!w->startButton()->isEnabled());
    w->resetButton()->click();
    QCOMPARE(log.take(), QStringList());
    // The button is disabled without a link and click() does nothing on a disabled button, so the
    // checked state is set directly. The first poll must go out at once, without waiting for a
    // timer tick.
    w->startButton()->setChecked(true);
    QCOMPARE(log.take(), tick);
    w->resetButton()->click();
    // Reset during polling sends every reset request first and then a complete poll, so the pages
    // show the cleared counters without waiting for the next tick.
    QCOMPARE(log.take(), reset + tick);
    w->detach();
    QVERIFY(!w->isPolling());
    // After detach, Reset must behave as it does on a stopped window and send nothing.
    w->resetButton()->click();
    QCOMPARE(log.take(), QStringList());
}

void TstReportNetCh::windowTabs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<QStringList>("titles");
    // With the connection byte in front, 120 bytes are more than the longest page record, the
    // 104-byte RTP one.
    const QByteArray rec(120, '\1');
    // Four of the eleven replies make a tab. Connections 3 of kind 11 and 1 of kind 9 have no
    // page, kinds 10 and 12 answer resets, module 18 belongs to another window, and a reply length
    // of 0 leaves no connection byte. The repeated last key reuses the MON page instead of adding
    // a second one.
    QTest::newRow("IP: arrival order, unknown keys dropped")
        << 22
        << QList<QByteArray>{chReply(17, 13, 5, rec), chReply(17, 13, 0, rec), chReply(17, 11, 3, rec),
                             chReply(17, 9, 1, rec), chReply(17, 9, 0, rec), chReply(17, 10, 0, rec),
                             chReply(17, 11, 1, rec), chReply(18, 11, 0, rec), chReply(17, 12, 0, QByteArray()),
                             replyMsg(17, 11, 0, 0, QByteArray(61, '\0')), chReply(17, 13, 5, rec)}
        << QStringList({"MON", "AUD", "LCP RAD", "TCP XNL"});
    QTest::newRow("IP: every page in poll order")
        << 22
        << QList<QByteArray>{chReply(17, 9, 0, rec), chReply(17, 11, 0, rec), chReply(17, 11, 1, rec),
                             chReply(17, 11, 2, rec), chReply(17, 13, 0, rec), chReply(17, 13, 1, rec),
                             chReply(17, 13, 2, rec), chReply(17, 13, 3, rec), chReply(17, 13, 4, rec),
                             chReply(17, 13, 5, rec)}
        << QStringList({"LCP RAD", "TCP RAD", "TCP XNL", "TCP SERV", "AUD", "ARS", "TMS", "LOC", "TEL", "MON"});
    // Only the connection byte: the page is made and keeps its first values.
    QTest::newRow("IP Hdlc: connection byte alone")
        << 24 << QList<QByteArray>{chReply(18, 11, 2, QByteArray()), chReply(17, 13, 5, rec), chReply(18, 13, 5, rec)}
        << QStringList({"TCP SERV", "MON"});
    // The first reply announces no bytes at all, so there is no connection to choose a page by and
    // nothing is made. This differs from the network window below, whose pages need only the kind.
    QTest::newRow("link IP канал")
        << 32 << QList<QByteArray>{replyMsg(18, 13, 0, 0, QByteArray()), chReply(18, 13, 5, rec),
                                   replyMsg(18, 11, 0, 61, QByteArray(61, '\2'), 0), chReply(18, 11, 2, rec)}
        << QStringList({"MON", "TCP SERV"});
    // An empty answer still makes its page; status 0 makes nothing.
    QTest::newRow("link Сеть")
        << 31 << QList<QByteArray>{replyMsg(18, 6, QByteArray()), replyMsg(18, 1, QByteArray()),
                                   replyMsg(18, 2, 0, 28, QByteArray(28, '\0'), 0), replyMsg(18, 9, QByteArray(4, '\0')),
                                   replyMsg(18, 3, QByteArray(1, '\0')), replyMsg(17, 4, QByteArray(24, '\0'))}
        << QStringList({"TCP", "ARP"});
    // Command 0 (reset) makes no page; an empty buffer reply makes "Буфер";
    // another decoder's reply is taken (only the module is checked).
    QTest::newRow("Декодер")
        << 25 << QList<QByteArray>{replyMsg(24, 0, QByteArray(20, '\0')), replyMsg(24, 1, QByteArray()),
                                   replyMsg(24, 1, 5, 20, decRecord(0, 8, 0, 3, 1))}
        << QStringList({"Буфер"});
}

void TstReportNetCh::windowTabs()
{
    QFETCH(int, kind);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QStringList, titles);
    QScopedPointer<WReportPoll> w(newWindow(kind, 0, ModeUser));
    // Copying each reply gives readData an array it may change and leaves the fetched list as it
    // was.
    for (QByteArray m : replies)
        w->readData(m);
    QCOMPARE(tabTitles(w.data()), titles);
    if (kind == 24) {
        auto *tcp = qobject_cast<WDevReportNetTcp *>(w->tabWidget()->widget(0));
        QVERIFY(tcp);
        QCOMPARE(tcp->values().at(0), QStringLiteral("-"));
    }
    // The last reply says 3 decoded and 1 lost, so 33.3333 proves that the second reply reached
    // the page which the empty one had made.
    if (kind == 25) {
        auto *page = qobject_cast<WDevReportDecJBuf *>(w->tabWidget()->widget(0));
        QVERIFY(page);
        QCOMPARE(page->values().last(), QStringLiteral("33.3333"));
    }
    w->detach();
    // detach takes away the tabs and also the window's own list of pages, so the two counts must
    // fall to 0 together.
    QCOMPARE(w->tabWidget()->count(), 0);
    QCOMPARE(w->pageCount(), 0);
}

// Either channel window, the controller's and the terminal link's, takes
// the size its new page asks for (never below its own) and keeps it for
// later replies of the same key; the page is never cut.
void TstReportNetCh::channelWindowFitsNewPages()
{
    WDevReportENetCh w(nullptr, 22, nullptr, ModeUser);
    QByteArray m = chReply(17, 13, 0, rtpRecord(0, 0, 0, 0, 1));
    w.readData(m);
    // Layout work is normally done when the event loop runs, which it does not here. Activating
    // the layout by hand settles the sizes before they are compared.
    w.layout()->activate();
    const QSize fitted = w.size();
    // 410 x 385 is the lower limit in each direction separately: the layout's hint replaces only
    // the dimension in which it is larger.
    QCOMPARE(fitted, w.layout()->totalSizeHint().expandedTo(QSize(410, 385)));
    QVERIFY(fitted.width() >= 410 && fitted.height() >= 385);
    // Same key, other values: the page already exists, so the window must not resize again.
    m = chReply(17, 13, 0, rtpRecord(5, 0, 0, 0, 2));
    w.readData(m);
    QCOMPARE(w.size(), fitted);
    w.detach();

    WLinkReportHNetCh l(nullptr, 32, nullptr, ModeService);
    m = chReply(18, 13, 5, rtpRecord(0, 0, 0, 0, 1));
    l.readData(m);
    QCOMPARE(l.tabWidget()->count(), 1);
    l.layout()->activate();
    const QSize grown = l.size();
    QCOMPARE(grown, l.layout()->totalSizeHint().expandedTo(QSize(410, 385)));
    // The tab widget has to be at least as wide as the page's minimum, or the page would be
    // clipped even though the window has the expected size.
    QVERIFY(l.tabWidget()->width() >= l.tabWidget()->widget(0)->minimumWidth());
    m = chReply(18, 13, 5, rtpRecord(5, 0, 0, 0, 2));
    l.readData(m);
    QCOMPARE(l.size(), grown);
    l.detach();
}

// The delay is 16.16 fixed point in seconds, so 0x00018000 is 1.500, and 0xFFFFFFFF rounds up to
// 65536.000. The timer is in milliseconds. The bar is the used share in whole percent, cut down
// and not rounded: 100 of 300 gives 33, 2 of 3 gives 66.
void TstReportNetCh::lcpPage_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("head");   // addresses, state, connections, delay
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("timer");
    const quint32 addr = 0xC0A8010Au;
    QTest::newRow("connected, a third used")
        << lcpRecord(addr, 0x0A000001u, 5000, 65535, 2, 300, 100, 0x00018000u, 1500)
        << QStringList({"192.168.1.10 [5000]", "10.0.0.1 [65535]", "Connected", "7", "1.500"}) << 33 << "1.500";
    QTest::newRow("listening, two thirds")
        << lcpRecord(0, 0, 0, 0, 0, 3, 2, 1, 1) << QStringList({"0.0.0.0 [0]", "0.0.0.0 [0]", "Listen", "7", "0.000"})
        << 66 << "0.001";
    // A buffer size of 0 must give an empty bar without dividing by it, even with 10 bytes
    // reported as used.
    QTest::newRow("request sent, size 0")
        << lcpRecord(addr, addr, 1, 2, 1, 0, 10, 0xFFFFFFFFu, 0)
        << QStringList({"192.168.1.10 [1]", "192.168.1.10 [2]", "SynSent", "7", "65536.000"}) << 0 << "0.000";
    // 11 of 10 would be 110 percent, so the bar is held at 100. State 3 is the first value past
    // the three named ones and reads "Error", as does 65535 in the next row.
    QTest::newRow("state 3, overfull buffer")
        << lcpRecord(addr, addr, 1, 2, 3, 10, 11, 0, 0)
        << QStringList({"192.168.1.10 [1]", "192.168.1.10 [2]", "Error", "7", "0.000"}) << 100 << "0.000";
    QTest::newRow("state 65535")
        << lcpRecord(addr, addr, 1, 2, 65535, 10, 5, 0, 0)
        << QStringList({"192.168.1.10 [1]", "192.168.1.10 [2]", "Error", "7", "0.000"}) << 50 << "0.000";
}

void TstReportNetCh::lcpPage()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, head);
    QFETCH(int, bar);
    QFETCH(QString, timer);
    QTabWidget tabs;
    tabs.resize(400, 300);
    WDevReportNetLcp p(&tabs, ModeUser, QStringLiteral("LCP RAD"));
    QCOMPARE(p.objectName(), QStringLiteral("LCP RAD"));
    QCOMPARE(p.values(), QStringList(QVector<QString>(16, QStringLiteral("-")).toList()));
    QCOMPARE(p.sendBar()->value(), 0);

    // One byte below the 72 needed. The page must leave its values alone and also leave the bytes
    // in the array, which the size check afterwards confirms.
    QByteArray shortOne = record.left(71);
    p.setReport(shortOne);
    QCOMPARE(p.values().first(), QStringLiteral("-"));
    QCOMPARE(shortOne.size(), 71);

    // A longer payload: the record is taken off its front.
    QByteArray payload = record + QByteArray(28, '\7');
    p.setReport(payload);
    QCOMPARE(payload, QByteArray(28, '\7'));
    const QStringList v = p.values();
    QCOMPARE(v.mid(0, 5), head);
    QCOMPARE(p.sendBar()->value(), bar);
    // Packets before bytes in each pair; the timer in seconds.
    QCOMPARE(v.mid(5, 4), QStringList({"101", "102", "104", "105"}));
    QCOMPARE(v.at(9), QStringLiteral("103"));
    QCOMPARE(v.at(10), timer);
    QCOMPARE(v.mid(11), QStringList({"106", "107", "108", "4294967295", "110"}));
}

// The rows sample the state table at 0, 2, 4 and 9 and then step past its end with 10. They also
// cover the receive bar's cases: plain, cut down (2 of 3 is 66), zero size and overfull. The timer
// has 16 bits of milliseconds, so 65.535 is the most it can show.
void TstReportNetCh::tcpPage_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("rxBar");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QString>("timer");
    QTest::newRow("listen, half") << tcpRecord(0, 1024, 512, 0x00008000u, 65535) << "Listen" << 50 << "0.500"
                                  << "65.535";
    QTest::newRow("mac bound, two thirds") << tcpRecord(2, 3, 2, 0, 1) << "MacBound" << 66 << "0.000" << "0.001";
    QTest::newRow("connected, size 0") << tcpRecord(4, 0, 9, 0x00018000u, 0) << "Connected" << 0 << "1.500" << "0.000";
    QTest::newRow("close, overfull") << tcpRecord(9, 10, 20, 0, 0) << "Close" << 100 << "0.000" << "0.000";
    QTest::newRow("state 10") << tcpRecord(10, 10, 1, 0, 0) << "Error" << 10 << "0.000" << "0.000";
}

void TstReportNetCh::tcpPage()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, state);
    QFETCH(int, rxBar);
    QFETCH(QString, delay);
    QFETCH(QString, timer);
    QTabWidget tabs;
    tabs.resize(400, 300);
    WDevReportNetTcp p(&tabs, ModeUser, QString());
    QCOMPARE(p.values(), QStringList(QVector<QString>(13, QStringLiteral("-")).toList()));
    QByteArray shortOne = record.left(59);
    p.setReport(shortOne);
    QCOMPARE(p.values().first(), QStringLiteral("-"));

    // The page removes its 60 bytes from the front, so only the four filler bytes may be left.
    QByteArray payload = record + QByteArray(4, '\7');
    p.setReport(payload);
    QCOMPARE(payload.size(), 4);
    const QStringList v = p.values();
    QCOMPARE(v.mid(0, 5), QStringList({"10.0.0.5 [4001]", "192.168.1.10 [65535]", state, "2", delay}));
    QCOMPARE(p.receiveBar()->value(), rxBar);
    QCOMPARE(p.sendBar()->value(), 33);
    // Sent: 3 packets, 1500 bytes (the bytes come first in the record).
    QCOMPARE(v.mid(5, 4), QStringList({"3", "1500", "4", "2900"}));
    // The timer comes right after the delay in the record but is the last value on the page,
    // behind the three remaining counters.
    QCOMPARE(v.mid(9), QStringList({"5", "6", "4294967295", timer}));
}

// An empty title falls back to "TCP". A page made by the channel window gets its title from the
// connection, so connection 1 becomes "TCP XNL".
void TstReportNetCh::tcpPageTitles()
{
    QTabWidget tabs;
    WDevReportNetTcp port(&tabs, ModeUser, QString());
    QCOMPARE(port.objectName(), QStringLiteral("TCP"));
    WDevReportENetCh w(nullptr, 22, nullptr, ModeUser);
    QByteArray m = chReply(17, 11, 1, tcpRecord(4, 1, 1, 0, 0));
    w.readData(m);
    QCOMPARE(tabTitles(&w), QStringList({"TCP XNL"}));
    w.detach();
}

void TstReportNetCh::rtpPage_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("rr"); // RR highest, lost, fraction, jitter, LSR, DLSR
    QTest::addColumn<QString>("rxJitter");
    // The first report field packs two values: the top byte is the lost fraction in 256ths and the
    // low 24 bits the count, so 0x80000005 reads 50.00 and 5. The LSR holds seconds above bit 16
    // and their fraction below: 60 and 0x8000 are one minute and a half second after 1900. An SSRC
    // of 43 is printed in hex as 0x2b.
    QTest::newRow("half lost") << rtpRecord(0x80000005u, (60u << 16) | 0x8000u, 0x00018000u, 1, 43)
                               << QStringList({"192.168.1.10 [30100]", "192.168.1.20 [70000]", "0x2b [96]",
                                               "0xdeadbeef [97]"})
                               << QStringList({"31", "5", "50.00", "1.5000", "1900:0:0:0:1:0,5000", "1.5000"})
                               << "0.0000";
    // The largest fraction byte is 255, and 255/256 is 99.61, so the display does not reach 100.
    // The jitter is 16.16 fixed point, and with all bits set it rounds up to 65536.0000.
    QTest::newRow("all lost") << rtpRecord(0xFF000000u, 0, 0, 0xFFFFFFFFu, 0)
                              << QStringList({"192.168.1.10 [30100]", "192.168.1.20 [70000]", "0x0 [96]",
                                              "0xdeadbeef [97]"})
                              << QStringList({"31", "0", "99.61", "1.5000", "1900:0:0:0:0:0,0", "0.0000"})
                              << "65536.0000";
}

void TstReportNetCh::rtpPage()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, head);
    QFETCH(QStringList, rr);
    QFETCH(QString, rxJitter);
    QTabWidget tabs;
    tabs.resize(400, 300);
    WDevReportNetRtp p(&tabs, ModeUser, QStringLiteral("AUD"));
    QCOMPARE(p.objectName(), QStringLiteral("AUD"));
    const QStringList before = p.values();
    QByteArray shortOne = record.left(103);
    p.setReport(shortOne);
    // Compared with the earlier values and not with dashes, because one row holds a time stamp
    // before any record arrives.
    QCOMPARE(p.values(), before);

    QByteArray payload = record + QByteArray(6, '\7');
    p.setReport(payload);
    QCOMPARE(payload.size(), 6);
    const QStringList v = p.values();
    QCOMPARE(v.mid(0, 4), head);
    // Quad rows: RX seq | SR NTP, RX jitter | SR RTP, RX packets | SR packets,
    // RX bytes | SR octets, RX lost, TX seq | RR highest, TX packets | RR lost,
    // TX bytes | RR fraction, RR jitter, RR LSR, RR DLSR.
    QCOMPARE(v.mid(4, 9), QStringList({"21", "1970:0:0:10:34:21,5000", rxJitter, "2.0000", "22", "41", "24", "42", "23"}));
    // From here the transmit counters and the receiver report alternate in the value list, so the
    // odd positions are checked one by one and the report's values are gathered from between them.
    QCOMPARE(v.at(13), QStringLiteral("11"));
    QCOMPARE(v.at(15), QStringLiteral("12"));
    QCOMPARE(v.at(17), QStringLiteral("13"));
    QCOMPARE(QStringList({v.at(14), v.at(16), v.at(18), v.at(19), v.at(20), v.at(21)}), rr);
}

void TstReportNetCh::rtpPageBeforeFirstRecord()
{
    QTabWidget tabs;
    WDevReportNetRtp p(&tabs, ModeUser, QString());
    QCOMPARE(p.objectName(), QStringLiteral("RTP"));
    // 22 values in all. Position 5, the sender report's time, starts with a sample stamp, the same
    // text that ntpText gives in its "example" row.
    QStringList expected(QVector<QString>(22, QStringLiteral("-")).toList());
    expected[5] = QStringLiteral("1970:0:0:10:34:21,9179");
    QCOMPARE(p.values(), expected);
}

void TstReportNetCh::decPage_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("values");
    const QStringList none(QVector<QString>(6, QStringLiteral("-")).toList());
    // The jitter is 16.16 seconds shown in milliseconds: 0x00018000 is 1.5 s, so 1500.00. Size and
    // load are divided by 8: 480 gives 60.00 and 2 gives 0.25. The percentage is lost over
    // decoded, 1 of 3, not over the sum of both.
    QTest::newRow("one and a half seconds") << decRecord(0x00018000u, 480, 2, 3, 1)
                                            << QStringList({"1500.00", "60.00", "0.25", "3", "1", "33.3333"});
    // 327 * 1000 / 65536 is 4.9896, shown as 4.99. With nothing decoded the percentage must be
    // 0.0000 despite 5 lost, as there is nothing to divide by.
    QTest::newRow("327 is 4.99 ms") << decRecord(327, 0, 0, 0, 5)
                                    << QStringList({"4.99", "0.00", "0.00", "0", "5", "0.0000"});
    // 1 / 8 is 0.125 and rounds up to 0.13. Equal counts with all bits set must still be 100
    // percent, which a signed reading or an overflowing product would spoil.
    QTest::newRow("all bits") << decRecord(0, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFFu)
                              << QStringList({"0.00", "0.13", "0.13", "4294967295", "4294967295", "100.0000"});
    // One byte short of the 20 needed, so all six values keep their dashes; the next row has four
    // extra bytes, which are ignored.
    QTest::newRow("19 bytes") << decRecord(1, 1, 1, 1, 1).left(19) << none;
    QTest::newRow("24 bytes") << decRecord(0, 8, 16, 10, 1) + QByteArray(4, '\xFF')
                              << QStringList({"0.00", "1.00", "2.00", "10", "1", "10.0000"});
}

void TstReportNetCh::decPage()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, values);
    QTabWidget tabs;
    WDevReportDecJBuf p(&tabs, ModeUser, QStringLiteral("Буфер"));
    QCOMPARE(p.objectName(), QStringLiteral("Буфер"));
    p.setReport(payload);
    QCOMPARE(p.values(), values);
    // Without a title the page calls itself "Audio", while the decoder window names it "Буфер".
    WDevReportDecJBuf untitled(&tabs, ModeUser, QString());
    QCOMPARE(untitled.objectName(), QStringLiteral("Audio"));
}

// The text is year, month, day, hour, minute and second counted from 1900, then ten-thousandths of
// a second. Months and days start at 0, so zero seconds give 1900:0:0:0:0:0. With all bits set the
// fraction prints as 10000 and does not carry into the seconds.
void TstReportNetCh::ntpText_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<quint32>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << 0x83AB03A1u << 0xEB020B3Au << "1970:0:0:10:34:21,9179";
    QTest::newRow("zero") << 0u << 0u << "1900:0:0:0:0:0,0";
    QTest::newRow("all bits") << 0xFFFFFFFFu << 0xFFFFFFFFu << "2036:1:6:21:26:56,10000";
    // A month is a fixed 2629743 seconds here, not a calendar month. One month, one day of 86400
    // and 3661 seconds, which is 1:01:01, therefore put a 1 in each field, and 0x40000000 is a
    // quarter second.
    QTest::newRow("a month and a day") << 2629743u + 86400u + 3661u << 0x40000000u << "1900:1:1:1:1:1,2500";
}

void TstReportNetCh::ntpText()
{
    QFETCH(quint32, seconds);
    QFETCH(quint32, fraction);
    QFETCH(QString, text);
    // The leading :: is needed because the test slot has the same name and would otherwise hide
    // the function under test.
    QCOMPARE(::ntpText(seconds, fraction), text);
}

// Random replies of every length through every window: nothing reads
// outside the payload (checked by the sanitizer builds).
void TstReportNetCh::pagesTakeAnyBytes()
{
    QRandomGenerator rng(741);
    QList<WReportPoll *> windows;
    for (int kind : {22, 24, 25, 31, 32})
        windows << newWindow(kind, 0, ModeService);
    for (int round = 0; round < 2000; ++round) {
        // Up to 129 bytes, so payloads fall on both sides of the longest record, 104 bytes plus
        // the connection byte.
        const int size = int(rng.bounded(130));
        QByteArray payload(size, '\0');
        for (int i = 0; i < size; ++i)
            payload[i] = char(rng.bounded(256));
        // A random first byte would seldom be a known connection. Limiting it to 0 to 6 makes most
        // replies reach a page and still includes values that have none.
        if (size > 0)
            payload[0] = char(rng.bounded(7));
        const int kind = int(rng.bounded(15));
        const int replyLen = rng.bounded(4) == 0 ? int(rng.bounded(200)) : size;
        for (WReportPoll *w : windows) {
            for (int module : {17, 18, 24}) {
                // Built anew for each window and module, because a page takes its record off the
                // array it is given and the next window must see the whole reply.
                QByteArray m = replyMsg(module, kind, 0, replyLen, payload);
                w->readData(m);
            }
        }
    }
    // Enough rounds are run for every key to turn up: the IP channel window ends with all ten
    // pages and the decoder window with its single one. Without these counts the test could pass
    // with no page ever reached.
    QCOMPARE(windows.at(0)->tabWidget()->count(), 10);
    QCOMPARE(windows.at(2)->tabWidget()->count(), 1);
    // The list holds plain pointers to windows without a parent, so each must be deleted here,
    // after it has been detached.
    for (WReportPoll *w : windows) {
        w->detach();
        delete w;
    }
}

// Supplies a main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TstReportNetCh)
#include "tst_reportnetch.moc"
