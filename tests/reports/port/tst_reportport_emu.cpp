// The port statistics window end to end: window -> link object -> remote
// link thread -> TCP on loopback -> the controller emulator, whose port mode
// is switched while the window polls.
#include "tests/harness/porttest.h"
#include "tests/harness/statsemu.h"
#include "tests/harness/windowharness.h"

#include "link/tlink.h"
#include "reports/port/wdevreportport.h"
#include "source/accessmode.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QtTest>

namespace {

// The window ticks every 200 ms here instead of every second: what is
// tested is what each tick asks and what comes back, not the interval.
constexpr int TickMs = 200;

using harness::tabTitles;

QString firstPageClass(WReportPoll *w)
{
    return w->tabWidget()->count() ? QString::fromLatin1(w->tabWidget()->widget(0)->metaObject()->className())
                                   : QString();
}

} // namespace

class TstReportPortEmu : public harness::StatsEmuTest
{
    Q_OBJECT

private slots:
    void switchingTheModeRebuildsThePages();
    void requestsFollowTheMode();
    void secondPortAndUserMode();

private:
    // The requests up to and including `wanted` (false when it does not
    // come within a few whole polls).
    bool requestsUntil(const QString &wanted, QStringList *seen);
};

bool TstReportPortEmu::requestsUntil(const QString &wanted, QStringList *seen)
{
    seen->clear();
    QString line;
    while (seen->size() < 60 && emu.waitLine(QStringLiteral("stats "), 10000, &line)) {
        *seen << line;
        if (line == wanted)
            return true;
    }
    qWarning() << "requests seen:" << *seen;
    return false;
}

// The emulator's port 1 starts as a DM radio: its page and, in the full
// service mode, the pages of the port's network. Switched to a handset
// terminal, the window drops them all and shows the handset page; switched
// to an APX radio, the network pages come back.
void TstReportPortEmu::switchingTheModeRebuildsThePages()
{
    QVERIFY(connectLink());
    WDevReportPort w(nullptr, 20, link, ModeService);
    w.setPollInterval(TickMs);
    // Unregistered on every way out, before the link goes.
    auto detach = qScopeGuard([&w] { w.detach(); });
    QVERIFY(w.startButton()->isEnabled());
    w.startButton()->click();
    const QStringList radioTabs = {"Общая", "XCMP", "XNL", "TCP", "DHCP", "UDP", "IP", "ARP", "MAC", "RNDIS", "CDC", "OTG"};
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), radioTabs, StateWaitMs);
    QCOMPARE(firstPageClass(&w), QStringLiteral("WDevReportPortDm"));
    QCOMPARE(w.modeWord(), quint16(0x0002));

    // Head values arrive and move.
    QWidget *page = w.tabWidget()->widget(0);
    QWidget *timer = portCell(page, "Таймер синхронизации, мсек:");
    QTRY_VERIFY_WITH_TIMEOUT(portShown(timer) != QStringLiteral("-"), StateWaitMs);
    const double first = portShown(timer).toDouble();
    QTRY_VERIFY_WITH_TIMEOUT(portShown(timer).toDouble() > first, StateWaitMs);
    const QString bat = portShown(portCell(page, "Линия BAT [напряжение, В]:", 2));
    QVERIFY2(bat.startsWith("  [ 13.") && bat.endsWith(" ]"), qPrintable(bat));

    QPointer<QWidget> dm = page;
    QVERIFY(emu.command("set port1-mode 5"));
    QTRY_COMPARE_WITH_TIMEOUT(firstPageClass(&w), QStringLiteral("WDevReportPortMic"), StateWaitMs);
    QVERIFY(!dm);
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), QStringList({"Общая"}), StateWaitMs);

    QVERIFY(emu.command("set port1-mode 0"));
    QTRY_COMPARE_WITH_TIMEOUT(firstPageClass(&w), QStringLiteral("WDevReportPortApx"), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), radioTabs, StateWaitMs);

    // A new model alone makes new pages.
    QPointer<QWidget> apx = w.tabWidget()->widget(0);
    QVERIFY(emu.command("set port1-model 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!apx, StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.modeWord(), quint16(0x0100), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(firstPageClass(&w), QStringLiteral("WDevReportPortApx"), StateWaitMs);
    detach.dismiss();
    w.detach();
    QCOMPARE(w.tabWidget()->count(), 0);
}

// What the emulator is asked, tick by tick: the port record alone until a
// record tells a radio port, then the whole list; the reset requests.
void TstReportPortEmu::requestsFollowTheMode()
{
    QVERIFY(connectLink(ModeService, {"--port1-mode", "6"}));
    WDevReportPort w(nullptr, 20, link, ModeService);
    w.setPollInterval(TickMs);
    // Unregistered on every way out, before the link goes.
    auto detach = qScopeGuard([&w] { w.detach(); });
    w.startButton()->click();
    QCOMPARE(nextRequests(2), QStringList({"stats 21 1 0", "stats 21 1 0"}));
    QCOMPARE(firstPageClass(&w), QStringLiteral("WDevReportPortRep"));

    QVERIFY(emu.command("set port1-mode 2"));
    // Port records only until one reports the DM radio; then whole lists.
    const QStringList full = {"stats 21 1 0",    "stats 21 3 0",    "stats 21 2 0",    "stats 19 11 0 01",
                              "stats 19 7 0 00", "stats 19 5 0 00", "stats 19 4 0 00", "stats 19 3 0 00",
                              "stats 19 2 0 00", "stats 22 3 0",    "stats 22 2 0",    "stats 22 1 0"};
    QStringList seen;
    QVERIFY(requestsUntil("stats 21 3 0", &seen));
    for (int i = 0; i < seen.size() - 2; ++i)
        QCOMPARE(seen.at(i), QStringLiteral("stats 21 1 0"));
    QCOMPARE(nextRequests(full.size() - 2), full.mid(2));
    QCOMPARE(nextRequests(full.size()), full);

    w.resetButton()->click();
    QVERIFY(requestsUntil("stats 21 0 0", &seen));
    QCOMPARE(nextRequests(3), QStringList({"stats 22 0 0", "stats 19 1 0 00", "stats 19 12 0 01"}));
    QCOMPARE(nextRequests(full.size()), full);
}

// The second port's window asks with index 1 and the network code 20; in
// the user mode a radio port is asked for its record only.
void TstReportPortEmu::secondPortAndUserMode()
{
    QVERIFY(connectLink(ModeUser, {"--port2-mode", "4", "--port2-model", "0"}));
    WDevReportPort w(nullptr, 20 | (1 << 16), link, ModeUser);
    w.setPollInterval(TickMs);
    // Unregistered on every way out, before the link goes.
    auto detach = qScopeGuard([&w] { w.detach(); });
    w.startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(firstPageClass(&w), QStringLiteral("WDevReportPortGmr"), StateWaitMs);
    QCOMPARE(nextRequests(2), QStringList({"stats 21 1 1", "stats 21 1 1"}));
    QWidget *page = w.tabWidget()->widget(0);
    QTRY_VERIFY_WITH_TIMEOUT(portShown(portCell(page, "Cоединение с радиостанцией:", 2)) != QStringLiteral("-"),
                             StateWaitMs);
    QVERIFY(emu.command("set port2-mode 0"));
    QTRY_COMPARE_WITH_TIMEOUT(firstPageClass(&w), QStringLiteral("WDevReportPortApx"), StateWaitMs);
    QCOMPARE(tabTitles(&w), QStringList({"Общая"}));
    w.resetButton()->click();
    QStringList seen;
    QVERIFY(requestsUntil("stats 21 0 1", &seen));
    QCOMPARE(nextRequests(4), QStringList({"stats 22 0 1", "stats 20 1 0 00", "stats 20 12 0 01", "stats 21 1 1"}));
}

QTEST_MAIN(TstReportPortEmu)
#include "tst_reportport_emu.moc"
