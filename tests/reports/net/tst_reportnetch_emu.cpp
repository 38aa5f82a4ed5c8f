// The channel, decoder and terminal-link statistics windows end to end:
// window -> link object -> remote link thread -> TCP on loopback -> the
// controller emulator; and the terminal-link windows on the local link
// (serial driver on a pseudo-terminal, the in-program stack answering).
#include "tests/reports/reporttest.h"
#include "tests/harness/statsemu.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/ptyhelper.h"

#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "reports/net/wdevreportdecch.h"
#include "reports/net/wdevreportdecjbuf.h"
#include "reports/net/wdevreportenetch.h"
#include "reports/net/wdevreporthnetch.h"
#include "reports/net/wdevreportnetcounters.h"
#include "reports/net/wdevreportnetlcp.h"
#include "reports/net/wdevreportnetrtp.h"
#include "reports/net/wdevreportnettcp.h"
#include "reports/net/wlinkreporthnet.h"
#include "reports/net/wlinkreporthnetch.h"
#include "source/accessmode.h"
#include "source/math/fields.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

const QStringList ChTabs = {"LCP RAD", "TCP RAD", "TCP XNL", "TCP SERV", "AUD", "ARS", "TMS", "LOC", "TEL", "MON"};

using harness::tabTitles;

// The controller windows tick every 200 ms here instead of every second:
// what is tested is what each tick asks and what comes back, not the
// interval.
WReportPoll *newWindow(int kind, int index, TLinkPort *link)
{
    const int id = kind | (index << 16);
    WReportPoll *w = nullptr;
    switch (kind) {
    case 22: w = new WDevReportENetCh(nullptr, id, link, ModeService); break;
    case 24: w = new WDevReportHNetCh(nullptr, id, link, ModeService); break;
    case 25: w = new WDevReportDecCh(nullptr, id, link, ModeService); break;
    case 31: return new WLinkReportHNet(nullptr, id, link, ModeService);
    default: return new WLinkReportHNetCh(nullptr, id, link, ModeService);
    }
    w->setPollInterval(200);
    return w;
}

// The value texts of a connection or decoder page on tab `title`.
QStringList pageValues(WReportPoll *w, const QString &title)
{
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        if (w->tabWidget()->tabText(i) == title)
            if (auto *p = qobject_cast<WDevReportNetConn *>(w->tabWidget()->widget(i)))
                return p->values();
    return QStringList();
}

QString valueAt(WReportPoll *w, const QString &title, int i)
{
    return pageValues(w, title).value(i);
}

} // namespace

class TstReportNetChEmu : public harness::StatsEmuTest
{
    Q_OBJECT

private slots:
    void windowsShowTheControllersValues_data();
    void windowsShowTheControllersValues();
    void requestSequence_data();
    void requestSequence();
    void channelsGetTheirOwnReplies();
    void faultyReplies_data();
    void faultyReplies();
    void terminalWindowsStayEmptyOnRemoteLink();
    void terminalWindowsOnLocalLink();
};

void TstReportNetChEmu::windowsShowTheControllersValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("page");  // whose counter must move
    QTest::addColumn<int>("counter");   // value index of that counter
    QTest::newRow("IP 3") << 22 << 2 << ChTabs << "TCP RAD" << 5;
    QTest::newRow("IP Hdlc") << 24 << 0 << QStringList({"TCP SERV", "MON"}) << "MON" << 8;
    QTest::newRow("Декодер 5") << 25 << 4 << QStringList({"Буфер"}) << "Буфер" << 3;
}

void TstReportNetChEmu::windowsShowTheControllersValues()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QStringList, tabs);
    QFETCH(QString, page);
    QFETCH(int, counter);
    QVERIFY(connectLink());
    QScopedPointer<WReportPoll> w(newWindow(kind, index, link));
    QVERIFY(w->startButton()->isEnabled());
    w->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(w.data()), tabs, StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(valueAt(w.data(), page, counter) != QStringLiteral("-"), StateWaitMs);
    const quint64 first = valueAt(w.data(), page, counter).toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(valueAt(w.data(), page, counter).toULongLong() > first, StateWaitMs);
    if (kind == 22) {
        QCOMPARE(valueAt(w.data(), "LCP RAD", 0), QStringLiteral("192.168.1.3 [5002]"));
        QCOMPARE(valueAt(w.data(), "TCP XNL", 0), QStringLiteral("192.168.1.3 [4002]"));
    }
    if (kind == 24)
        QCOMPARE(valueAt(w.data(), "TCP SERV", 1), QStringLiteral("172.16.0.2 [49154]"));
    if (kind == 25)
        QCOMPARE(valueAt(w.data(), page, 1), QStringLiteral("60.00"));
    w->detach();
}

void TstReportNetChEmu::requestSequence_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("poll");
    QTest::addColumn<QStringList>("reset");
    QStringList poll, reset;
    for (const auto &p : {qMakePair(9, 0), qMakePair(11, 0), qMakePair(11, 1), qMakePair(11, 2), qMakePair(13, 0),
                          qMakePair(13, 1), qMakePair(13, 2), qMakePair(13, 3), qMakePair(13, 4), qMakePair(13, 5)}) {
        poll << QStringLiteral("stats 17 %1 5 0%2").arg(p.first).arg(p.second);
        reset << QStringLiteral("stats 17 %1 5 0%2").arg(p.first + 1).arg(p.second);
    }
    QTest::newRow("IP 6") << 22 << 5 << poll << reset;
    QTest::newRow("IP Hdlc") << 24 << 0 << QStringList({"stats 18 11 0 02", "stats 18 13 0 05"})
                             << QStringList({"stats 18 12 0 02", "stats 18 14 0 05"});
    QTest::newRow("Декодер 8") << 25 << 7 << QStringList({"stats 24 1 7"}) << QStringList({"stats 24 0 7"});
}

void TstReportNetChEmu::requestSequence()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(QStringList, poll);
    QFETCH(QStringList, reset);
    QVERIFY(connectLink());
    QScopedPointer<WReportPoll> w(newWindow(kind, index, link));
    w->resetButton()->click(); // stopped: nothing
    w->startButton()->click();
    QCOMPARE(nextRequests(poll.size()), poll); // at once
    QCOMPARE(nextRequests(poll.size()), poll); // next tick
    w->resetButton()->click();
    // Whole polls until the reset, then the resets and a whole poll.
    QStringList seen;
    while (!seen.contains(reset.first())) {
        const QStringList more = nextRequests(1);
        QVERIFY(!more.isEmpty());
        seen << more;
    }
    QCOMPARE(seen.last(), reset.first());
    for (int i = 0; i + 1 < seen.size(); ++i)
        QCOMPARE(seen.at(i), poll.at(i % poll.size()));
    QCOMPARE((seen.size() - 1) % poll.size(), 0);
    QCOMPARE(nextRequests(reset.size() - 1), reset.mid(1));
    QCOMPARE(nextRequests(poll.size()), poll);
    w->detach();
}

// Two windows of the same kind for different IP channels: the link routes
// by index, so each shows its own channel's peer.
void TstReportNetChEmu::channelsGetTheirOwnReplies()
{
    QVERIFY(connectLink());
    QScopedPointer<WReportPoll> a(newWindow(22, 0, link));
    QScopedPointer<WReportPoll> b(newWindow(22, 9, link));
    a->startButton()->click();
    b->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(valueAt(a.data(), "LCP RAD", 1), QStringLiteral("192.168.1.20 [5000]"), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(valueAt(b.data(), "LCP RAD", 1), QStringLiteral("192.168.1.29 [5000]"), StateWaitMs);
    QTest::qWait(800); // several more polls of both
    QCOMPARE(valueAt(a.data(), "LCP RAD", 1), QStringLiteral("192.168.1.20 [5000]"));
    QCOMPARE(valueAt(b.data(), "LCP RAD", 1), QStringLiteral("192.168.1.29 [5000]"));
    a->detach();
    b->detach();
}

void TstReportNetChEmu::faultyReplies_data()
{
    QTest::addColumn<QStringList>("knobs");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("shown");
    QTest::newRow("IP: one byte short") << QStringList({"--short-on", "stats-ch", "--short", "1"}) << 22 << ChTabs
                                        << false;
    QTest::newRow("IP: reply length above payload")
        << QStringList({"--reply-len-on", "stats-ch", "--reply-len", "1"}) << 22 << QStringList() << false;
    // Kinds 9, 11, 13 land on 10, 12, 14: no pages.
    QTest::newRow("IP: wrong kind") << QStringList({"--wrong-kind", "stats-ch"}) << 22 << QStringList() << false;
    QTest::newRow("IP: wrong index") << QStringList({"--wrong-index", "stats-ch"}) << 22 << QStringList() << false;
    QTest::newRow("IP: no reply") << QStringList({"--silent", "stats-ch"}) << 22 << QStringList() << false;
    QTest::newRow("IP: decoder knob") << QStringList({"--silent", "stats-dec"}) << 22 << ChTabs << true;
    QTest::newRow("Декодер: one byte short") << QStringList({"--short-on", "stats-dec", "--short", "1"}) << 25
                                             << QStringList({"Буфер"}) << false;
    QTest::newRow("Декодер: no reply") << QStringList({"--silent", "stats-dec"}) << 25 << QStringList() << false;
}

void TstReportNetChEmu::faultyReplies()
{
    QFETCH(QStringList, knobs);
    QFETCH(int, kind);
    QFETCH(QStringList, tabs);
    QFETCH(bool, shown);
    QVERIFY(connectLink(ModeService, knobs));
    QScopedPointer<WReportPoll> w(newWindow(kind, 0, link));
    w->startButton()->click();
    // Two whole polls have been answered (or not) by the time a third is asked.
    const int perPoll = kind == 22 ? 10 : 1;
    QCOMPARE(nextRequests(3 * perPoll).size(), 3 * perPoll);
    // The pages those replies make are there, and no more come.
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(w.data()), tabs, StateWaitMs);
    QTest::qWait(200);
    QCOMPARE(tabTitles(w.data()), tabs);
    const QString title = kind == 22 ? QStringLiteral("TCP RAD") : QStringLiteral("Буфер");
    const QString first = valueAt(w.data(), title, 0);
    QCOMPARE(!first.isEmpty() && first != QStringLiteral("-"), shown);
    w->detach();
}

// A remote link has no stack of its own: every link request fails, the
// windows poll and stay empty.
void TstReportNetChEmu::terminalWindowsStayEmptyOnRemoteLink()
{
    QVERIFY(connectLink());
    RequestLog log(link);
    QScopedPointer<WReportPoll> net(newWindow(31, 0, &log));
    QScopedPointer<WReportPoll> ch(newWindow(32, 0, &log));
    QVERIFY(net->startButton()->isEnabled());
    net->startButton()->click();
    ch->startButton()->click();
    // Several 100 ms ticks of both windows.
    QTRY_VERIFY_WITH_TIMEOUT(log.lines.size() >= 5 * 7, StateWaitMs);
    QTest::qWait(200);
    QCOMPARE(net->tabWidget()->count(), 0);
    QCOMPARE(ch->tabWidget()->count(), 0);
    // None of them reached the controller.
    QString line;
    QVERIFY(!emu.waitLine(QStringLiteral("stats "), 300, &line));
    net->detach();
    ch->detach();
}

// The local link on a pseudo-terminal with nobody at the other end: the
// in-program stack answers the terminal-link windows with its own counters
// and its control session and stream channel records.
void TstReportNetChEmu::terminalWindowsOnLocalLink()
{
    TestPty pty;
    QVERIFY(pty.isOpen());
    QVERIFY(pty.slavePath.toUtf8().size() < 32);
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindLocal;
    strToField(pty.slavePath, cfg.portName, sizeof cfg.portName);
    QScopedPointer<TLink> local(new TLink(nullptr, ModeService, &cfg));
    QVERIFY(local->isOpen());
    QVERIFY(!local->isConnected());

    QScopedPointer<WReportPoll> net(newWindow(31, 0, local.data()));
    QScopedPointer<WReportPoll> ch(newWindow(32, 0, local.data()));
    // Start follows the link thread, not the controller connection.
    QVERIFY(net->startButton()->isEnabled());
    QVERIFY(ch->startButton()->isEnabled());
    net->startButton()->click();
    ch->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(net.data()), QStringList({"TCP", "UDP", "IP", "ARP", "MAC"}), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(ch.data()), QStringList({"TCP SERV", "MON"}), StateWaitMs);

    // The stack's own counters: its attempts to reach the controller go out
    // on the line, so frames sent grow.
    auto *mac = net->findChild<WDevReportNetMac *>();
    QVERIFY(mac);
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0).toULongLong() > 0, StateWaitMs);
    const quint64 sent = mac->valueOf(0).toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0).toULongLong() > sent, StateWaitMs);
    // The control session towards the controller, and the stream channel.
    QTRY_VERIFY_WITH_TIMEOUT(valueAt(ch.data(), "TCP SERV", 1) != QStringLiteral("-"), StateWaitMs);
    QVERIFY2(valueAt(ch.data(), "TCP SERV", 1).startsWith(QStringLiteral("192.168.1.3 [")),
             qPrintable(pageValues(ch.data(), "TCP SERV").join(" | ")));
    QVERIFY2(valueAt(ch.data(), "TCP SERV", 0).startsWith(QStringLiteral("192.168.1.2 [")),
             qPrintable(pageValues(ch.data(), "TCP SERV").join(" | ")));
    QVERIFY(valueAt(ch.data(), "MON", 0) != QStringLiteral("-"));

    // Closing the link stops and disables Start; reopening enables it
    // without starting.
    local->close();
    QTRY_VERIFY_WITH_TIMEOUT(!net->startButton()->isEnabled(), StateWaitMs);
    QVERIFY(!net->isPolling());
    QVERIFY(!ch->isPolling());
    QCOMPARE(net->startButton()->text(), QStringLiteral("Cтарт"));
    QCOMPARE(net->tabWidget()->count(), 5);
    local->open(cfg);
    QTRY_VERIFY_WITH_TIMEOUT(ch->startButton()->isEnabled(), StateWaitMs);
    QVERIFY(!ch->isPolling());

    net->detach();
    ch->detach();
    local.reset();
}

QTEST_MAIN(TstReportNetChEmu)
#include "tst_reportnetch_emu.moc"
