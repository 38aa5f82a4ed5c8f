// The general statistics windows end to end: window 19 and the port's USB,
// XNL and XCMP pages against the controller emulator over loopback; window
// 30 on the terminal's own serial link (a pseudo-terminal) and on the
// remote link.
#include "tests/harness/statsemu.h"
#include "tests/harness/patience.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/ptyhelper.h"

#include "app/wwinsub.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "reports/common/treportreply.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/general/wdevreportgeneralpage.h"
#include "reports/general/wdevreportgeneraltask.h"
#include "reports/general/wlinkreportgeneral.h"
#include "reports/usb/wdevreportportusb.h"
#include "reports/usb/wdevreportportxnl.h"
#include "source/accessmode.h"
#include "source/math/fields.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The controller window ticks every 200 ms here instead of every second:
// what is tested is what each tick asks and what comes back, not the
// interval.
constexpr int TickMs = 200;

using harness::tabTitles;

QString pollLine(int module, int kind, int index = 0)
{
    return QStringLiteral("stats %1 %2 %3").arg(module).arg(kind).arg(index);
}

WDevReportGeneralPage *pageOf(WReportPoll *w, const QString &title)
{
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        if (w->tabWidget()->tabText(i) == title)
            return qobject_cast<WDevReportGeneralPage *>(w->tabWidget()->widget(i));
    return nullptr;
}

// Stands in for the port window: asks for the port records and hands each
// reply to the page of its record.
class PortProbe : public WWinData
{
public:
    PortProbe(TLink *link, int winId) : link(link), winId(winId) { link->addReceiver(winId, this); }
    ~PortProbe() { link->removeReceiver(winId); }
    void ask(quint8 module, quint8 kind, quint8 index)
    {
        link->request(winId, module, kind, index, 0, 0, nullptr, true);
    }
    void readData(QByteArray &msg) override
    {
        TReportReply r;
        if (!takeReportReply(msg, r))
            return;
        const quint32 key = r.header.module | (r.header.kind << 8);
        if (!pages.contains(key))
            pages.insert(key, newPortUsbPage(quint8(r.header.module), r.header.kind, &tabs, ModeService));
        if (TReportView *page = pages.value(key)) {
            page->setReport(r.payload);
            ++replies[key];
        }
    }
    template <class Page>
    Page *page(int module, int kind)
    {
        TReportView *v = pages.value(quint32(module | (kind << 8)));
        return v ? static_cast<Page *>(v->widget()) : nullptr;
    }
    int count(int module, int kind) const { return replies.value(quint32(module | (kind << 8))); }

    TLink *link;
    int winId;
    QTabWidget tabs;
    QMap<quint32, TReportView *> pages;
    QMap<quint32, int> replies;
};

} // namespace

class TstReportGeneralEmu : public harness::StatsEmuTest
{
    Q_OBJECT

private slots:
    void generalWindowShowsTheController_data();
    void generalWindowShowsTheController();
    void requestSequence_data();
    void requestSequence();
    void oversizeCounts();
    void portPagesFromTheController();
    void linkWindowOnTheLocalLink();
    void linkWindowOnTheRemoteLink();
};

void TstReportGeneralEmu::generalWindowShowsTheController_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("service") << int(ModeService)
                             << QStringList({"Система", "RTOS", "Датчики", "HDLC", "Ethernet", "PHY"});
    QTest::newRow("user") << int(ModeUser) << QStringList({"Система", "Датчики", "HDLC", "Ethernet", "PHY"});
}

void TstReportGeneralEmu::generalWindowShowsTheController()
{
    QFETCH(int, mode);
    QFETCH(QStringList, tabs);
    QVERIFY(el.start(mode));
    WDevReportGeneral w(nullptr, 19, el.link, mode);
    w.setPollInterval(TickMs);
    QVERIFY(w.startButton()->isEnabled());
    w.startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), tabs, StateWaitMs);

    WDevReportGeneralPage *sys = pageOf(&w, "Система");
    QTRY_COMPARE_WITH_TIMEOUT(sys->valueText(0), QStringLiteral("480.00"), StateWaitMs);
    const int load = sys->valueText(3).toInt();
    QVERIFY2(load >= 20 && load <= 60, qPrintable(sys->valueText(3)));
    QVERIFY(sys->valueText(2).endsWith(QStringLiteral("сек.")));
    QCOMPARE(sys->valueText(sys->valueRows() - 1), QStringLiteral("111"));

    WDevReportGeneralPage *dev = pageOf(&w, "Датчики");
    const int first = mode == ModeService ? 1 : 0;
    QTRY_VERIFY_WITH_TIMEOUT(dev->valueText(first) != QStringLiteral("-"), StateWaitMs);
    QVERIFY2(qAbs(dev->valueText(first).toDouble() - 5.0) < 0.05, qPrintable(dev->valueText(first)));
    QCOMPARE(pageOf(&w, "Ethernet")->valueText(1), QStringLiteral("100BASE-TX"));

    // Counters move from poll to poll.
    WDevReportGeneralPage *hdlc = pageOf(&w, "HDLC");
    const quint64 sent = hdlc->valueText(0).toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(hdlc->valueText(0).toULongLong() > sent, StateWaitMs);

    // The controller starts more tasks: the table grows.
    if (mode == ModeService) {
        auto *task = w.findChild<WDevReportGeneralTask *>();
        QVERIFY(task);
        const int rows = task->rowCount();
        QVERIFY(rows >= 6);
        QCOMPARE(task->nameText(0), QStringLiteral("main"));
        QTRY_VERIFY_WITH_TIMEOUT(task->rowCount() > rows, StateWaitMs);
    }
    w.detach();
}

void TstReportGeneralEmu::requestSequence_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("poll");
    QTest::newRow("user") << int(ModeUser)
                          << QStringList({pollLine(2, 3), pollLine(2, 5), pollLine(2, 6), pollLine(2, 8),
                                          pollLine(2, 10)});
    QTest::newRow("service") << int(ModeService)
                             << QStringList({pollLine(2, 3), pollLine(2, 4), pollLine(2, 5), pollLine(2, 6),
                                             pollLine(2, 8), pollLine(2, 10)});
}

void TstReportGeneralEmu::requestSequence()
{
    QFETCH(int, mode);
    QFETCH(QStringList, poll);
    QVERIFY(el.start(mode));
    WDevReportGeneral w(nullptr, 19, el.link, mode);
    w.setPollInterval(TickMs);
    w.resetButton()->click(); // stopped: nothing
    w.startButton()->click();
    QCOMPARE(nextRequests(poll.size()), poll);
    QCOMPARE(nextRequests(poll.size()), poll);
    w.resetButton()->click();
    QStringList seen;
    while (!seen.contains(pollLine(2, 7))) {
        const QStringList more = nextRequests(1);
        QVERIFY(!more.isEmpty());
        seen << more;
    }
    QCOMPARE(seen.size() % poll.size(), 1);
    QCOMPARE(nextRequests(2), QStringList({pollLine(2, 9), pollLine(2, 11)}));
    QCOMPARE(nextRequests(poll.size()), poll);
    w.detach();
}

// Announced counts above what a record holds: the pages show what is there.
void TstReportGeneralEmu::oversizeCounts()
{
    QVERIFY(el.start(ModeService, {"--task-count", "65535", "--xcmp-count", "4294967295"}));
    WDevReportGeneral w(nullptr, 19, el.link, ModeService);
    w.setPollInterval(TickMs);
    w.startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<WDevReportGeneralTask *>(), StateWaitMs);
    auto *task = w.findChild<WDevReportGeneralTask *>();
    QTRY_VERIFY_WITH_TIMEOUT(task->rowCount() >= 6, StateWaitMs);
    QVERIFY(task->rowCount() <= 14);

    PortProbe probe(el.link, 20);
    probe.ask(21, 3, 0);
    QTRY_COMPARE_WITH_TIMEOUT(probe.count(21, 3), 1, StateWaitMs);
    QCOMPARE(probe.page<WDevReportPortUsbXcmp>(21, 3)->shownCount(), 16);
    w.detach();
}

// The port's USB, XNL and XCMP pages read the controller's records; the
// XCMP table follows the entry count from poll to poll.
void TstReportGeneralEmu::portPagesFromTheController()
{
    QVERIFY(el.start(ModeService));
    PortProbe probe(el.link, 20 | (1 << 16));
    QList<int> counts;
    for (int poll = 1; poll <= 4; ++poll) {
        probe.ask(21, 3, 1);
        probe.ask(21, 2, 1);
        for (int kind : {3, 2, 1})
            probe.ask(22, quint8(kind), 1);
        QTRY_COMPARE_WITH_TIMEOUT(probe.count(22, 1), poll, StateWaitMs);
        QCOMPARE(probe.count(21, 3), poll);
        counts << probe.page<WDevReportPortUsbXcmp>(21, 3)->shownCount();
    }
    QCOMPARE(counts, QList<int>({3, 5, 5, 8}));

    auto *xcmp = probe.page<WDevReportPortUsbXcmp>(21, 3);
    QCOMPARE(xcmp->stateText(), QStringLiteral("Работа"));
    QCOMPARE(xcmp->versionText(), QStringLiteral("1.2.3.5"));
    QCOMPARE(xcmp->numberText(7), QStringLiteral("17"));
    auto *xnl = probe.page<WDevReportPortUsbXnl>(21, 2);
    QCOMPARE(xnl->valueOf(WDevReportPortUsbXnl::State), QStringLiteral("Прием адреса"));
    QCOMPARE(xnl->valueOf(WDevReportPortUsbXnl::Address), QStringLiteral("0x00AC"));
    QCOMPARE(xnl->valueOf(WDevReportPortUsbXnl::Version), QStringLiteral("1.2"));
    auto *rndis = probe.page<WDevReportPortUsbRndis>(22, 3);
    QCOMPARE(rndis->valueOf(WDevReportPortUsbRndis::State), QStringLiteral("READY"));
    QCOMPARE(rndis->valueOf(WDevReportPortUsbRndis::Mac), QStringLiteral("00:1A:2B:3C:4D:5F"));
    QCOMPARE(rndis->valueOf(WDevReportPortUsbRndis::Speed), QStringLiteral("100000000"));
    // Each read adds 1 to 3 outgoing control transactions.
    auto *cdc = probe.page<WDevReportPortUsbCdc>(22, 2);
    QVERIFY(cdc->valueOf(0).toULongLong() >= 4);
    auto *otg = probe.page<WDevReportPortUsbOtg>(22, 1);
    QVERIFY(otg->counterText(0, 1).toULongLong() >= 4);

    // The driver's reset zeroes its counters: one read's worth follows.
    probe.ask(22, 0, 1);
    probe.ask(22, 2, 1);
    QTRY_COMPARE_WITH_TIMEOUT(probe.count(22, 2), 5, StateWaitMs);
    QVERIFY(cdc->valueOf(0).toULongLong() <= 3);
}

// Window 30 on the serial link: the link thread's framing counters, moving
// as bytes cross the line, and its reset.
void TstReportGeneralEmu::linkWindowOnTheLocalLink()
{
    TestPty pty;
    QVERIFY(pty.isOpen());
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindLocal;
    strToField(pty.slavePath, cfg.portName, sizeof cfg.portName);
    TLink link(nullptr, ModeService, &cfg);
    QVERIFY(link.isOpen());

    WLinkReportGeneral w(nullptr, 30, &link, ModeService);
    QVERIFY(w.startButton()->isEnabled());
    w.startButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(tabTitles(&w), QStringList({"HDLC"}), StateWaitMs);
    WDevReportGeneralPage *hdlc = pageOf(&w, "HDLC");
    QTRY_VERIFY_WITH_TIMEOUT(hdlc->valueText(3) != QStringLiteral("-"), StateWaitMs);
    // The driver holds the port open once it has sent something (the stack
    // asks for the controller as soon as the line is up; the counts start at
    // nought with every opening). Bytes written before that would be
    // flushed as the port opens, and were never the link's to count.
    QTRY_VERIFY_WITH_TIMEOUT(hdlc->valueText(0).toULongLong() > 0, StateWaitMs);

    // Bytes from the controller's side: the received count moves.
    const quint64 received = hdlc->valueText(3).toULongLong();
    QVERIFY(pty.write(QByteArray(64, '\x55')));
    QTRY_VERIFY_WITH_TIMEOUT(hdlc->valueText(3).toULongLong() >= received + 64, StateWaitMs);

    // Reset: the counters start again.
    w.resetButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(hdlc->valueText(3).toULongLong() < 64, StateWaitMs);

    // The link closes: Start is disabled and polling stops; the page stays.
    link.close();
    QTRY_VERIFY_WITH_TIMEOUT(!w.startButton()->isEnabled(), StateWaitMs);
    QVERIFY(!w.isPolling());
    QCOMPARE(w.tabWidget()->count(), 1);
    w.detach();
}

void TstReportGeneralEmu::linkWindowOnTheRemoteLink()
{
    QVERIFY(el.start(ModeService));
    WLinkReportGeneral w(nullptr, 30, el.link, ModeService);
    QVERIFY(w.startButton()->isEnabled());
    w.startButton()->click();
    QVERIFY(w.isPolling());
    // Ten polls' worth of answers, all failures: no tab.
    QTest::qWait(1000);
    QCOMPARE(w.tabWidget()->count(), 0);
    w.detach();
}

QTEST_MAIN(TstReportGeneralEmu)
#include "tst_reportgeneral_emu.moc"
