// The network statistics windows end to end: window -> link object ->
// remote link thread -> TCP on loopback -> the controller emulator, in the
// full service mode.
#include "tests/harness/statsemu.h"
#include "tests/harness/windowharness.h"

#include "link/tlink.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreportnetcounters.h"
#include "reports/net/wdevreportnetdns.h"
#include "source/accessmode.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The windows tick every 200 ms here instead of every second: what is
// tested is what each tick asks and what comes back, not the interval.
constexpr int TickMs = 200;

const QStringList NetTabs = {"Приложения", "DNS", "DHCP", "TCP", "UDP", "IP", "ARP", "MAC"};

using harness::tabTitles;

QString pollLine(int module, int kind)
{
    return QStringLiteral("stats %1 %2 0").arg(module).arg(kind);
}

} // namespace

class TstReportNetEmu : public harness::StatsEmuTest
{
    Q_OBJECT

private slots:
    void windowsShowTheControllersValues_data();
    void windowsShowTheControllersValues();
    void requestSequence();
    void faultyReplies_data();
    void faultyReplies();
    void linkLossAndReturn();
};

void TstReportNetEmu::windowsShowTheControllersValues_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("Сеть") << 21 << NetTabs;
    QTest::newRow("HDLC") << 23 << QStringList({"TCP", "UDP", "IP", "ARP", "MAC"});
}

void TstReportNetEmu::windowsShowTheControllersValues()
{
    QFETCH(int, kind);
    QFETCH(QStringList, tabs);
    QVERIFY(connectLink());
    QScopedPointer<WReportPoll> w(kind == 21 ? static_cast<WReportPoll *>(new WDevReportENet(nullptr, kind, link, ModeService))
                                             : new WDevReportHNet(nullptr, kind, link, ModeService));
    w->setPollInterval(TickMs);
    // Opened on a connected link: Start is enabled and still reads the
    // first, all-Cyrillic text.
    QVERIFY(w->startButton()->isEnabled());
    QCOMPARE(w->startButton()->text(), QStringLiteral("Старт"));
    w->startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(w.data()), tabs, StateWaitMs);

    // Counters move from poll to poll.
    auto *mac = qobject_cast<WDevReportNetCounters *>(w->tabWidget()->widget(tabs.indexOf("MAC")));
    QVERIFY(mac);
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0) != QStringLiteral("-"), StateWaitMs);
    const quint64 first = mac->valueOf(0).toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0).toULongLong() > first, StateWaitMs);
    if (kind == 21) {
        auto *dns = qobject_cast<WDevReportNetDns *>(w->tabWidget()->widget(tabs.indexOf("DNS")));
        QCOMPARE(dns->serverText(), QStringLiteral("192.168.1.3"));
    }
    w->detach();
}

void TstReportNetEmu::requestSequence()
{
    QVERIFY(connectLink());
    WDevReportENet w(nullptr, 21, link, ModeService);
    w.setPollInterval(TickMs);
    const QStringList poll = {pollLine(17, 0), pollLine(17, 8), pollLine(17, 7), pollLine(17, 6),
                              pollLine(17, 5), pollLine(17, 4), pollLine(17, 3), pollLine(17, 2)};
    w.resetButton()->click(); // stopped: nothing
    w.startButton()->click();
    QCOMPARE(nextRequests(8), poll); // at once
    QCOMPARE(nextRequests(8), poll); // next tick
    w.resetButton()->click();
    // Whole polls until the reset, then the reset and a whole poll.
    QStringList seen;
    while (!seen.contains(pollLine(17, 1))) {
        const QStringList more = nextRequests(1);
        QVERIFY(!more.isEmpty());
        seen << more;
    }
    QCOMPARE(seen.size() % 8, 1);
    QCOMPARE(nextRequests(8), poll);
    w.startButton()->click(); // stop
    // At most one more whole poll (a tick before the stop), then silence:
    // the loop ends once no request has come for four ticks.
    QStringList after;
    QString line;
    while (emu.waitLine(QStringLiteral("stats "), 4 * TickMs, &line))
        after << line;
    QVERIFY(after.isEmpty() || after == poll);
    w.detach();
}

void TstReportNetEmu::faultyReplies_data()
{
    QTest::addColumn<QStringList>("knobs");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("macShown");
    QTest::newRow("one byte short") << QStringList({"--short-on", "stats-net", "--short", "1"}) << NetTabs << false;
    QTest::newRow("replyLen above payload") << QStringList({"--reply-len-on", "stats-net", "--reply-len", "1"})
                                            << QStringList() << false;
    QTest::newRow("replyLen below payload") << QStringList({"--reply-len-on", "stats-net", "--reply-len", "-1"})
                                            << NetTabs << false;
    // Each reply lands one kind further on: 8 -> 9 and 0 -> 1 make no page,
    // the others reach the page of the next command, which finds the wrong
    // record (too short) or reads it as its own.
    QTest::newRow("wrong kind") << QStringList({"--wrong-kind", "stats-net"})
                                << QStringList({"DNS", "DHCP", "TCP", "UDP", "IP", "ARP"}) << false;
    // The link routes replies by module, index and kind: another index
    // reaches no window.
    QTest::newRow("wrong index") << QStringList({"--wrong-index", "stats-net"}) << QStringList() << false;
    QTest::newRow("no reply") << QStringList({"--silent", "stats-net"}) << QStringList() << false;
}

// The window drops what the emulator's knobs spoil; pages ignore records
// that are too short.
void TstReportNetEmu::faultyReplies()
{
    QFETCH(QStringList, knobs);
    QFETCH(QStringList, tabs);
    QFETCH(bool, macShown);
    QVERIFY(connectLink(ModeService, knobs));
    WDevReportENet w(nullptr, 21, link, ModeService);
    w.setPollInterval(TickMs);
    w.startButton()->click();
    // Two whole polls have been answered (or not) by the time a third is asked.
    QCOMPARE(nextRequests(24).size(), 24);
    // The pages those replies make are there, and no more come.
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), tabs, StateWaitMs);
    QTest::qWait(200);
    QCOMPARE(tabTitles(&w), tabs);
    auto *mac = w.tabWidget()->count() ? w.findChild<WDevReportNetMac *>() : nullptr;
    if (mac)
        QCOMPARE(mac->valueOf(0) != QStringLiteral("-"), macShown);
    else
        QVERIFY(!macShown);
    w.detach();
}

void TstReportNetEmu::linkLossAndReturn()
{
    QVERIFY(connectLink(ModeService, {"--arp-count", "255", "--dns-count", "200"}));
    WDevReportHNet w(nullptr, 23, link, ModeService);
    w.setPollInterval(TickMs);
    w.startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.tabWidget()->count(), 5, StateWaitMs);
    QVERIFY(emu.command(QStringLiteral("close")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.startButton()->isEnabled(), StateWaitMs);
    QVERIFY(!w.startButton()->isChecked());
    QVERIFY(!w.isPolling());
    QCOMPARE(w.startButton()->text(), QStringLiteral("Cтарт"));
    QCOMPARE(w.tabWidget()->count(), 5); // pages stay

    // The link comes back by itself: Start is enabled, polling waits for the user.
    QTRY_VERIFY_WITH_TIMEOUT(w.startButton()->isEnabled(), StateWaitMs);
    QVERIFY(!w.isPolling());
    auto *mac = w.findChild<WDevReportNetMac *>();
    QVERIFY(mac);
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0) != QStringLiteral("-"), StateWaitMs);
    const QString before = mac->valueOf(0);
    w.startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(mac->valueOf(0) != before, StateWaitMs);
    w.detach();
}

QTEST_MAIN(TstReportNetEmu)
#include "tst_reportnet_emu.moc"
