// The polling statistics window base: Start/Stop and Reset, request lists,
// the checks on each reply, lazily made tabs, growth and detach.
#include "tests/harness/patience.h"
#include "tests/reports/reporttest.h"

#include "reports/common/wdevreportpage.h"
#include "reports/common/wreportpoll.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/general/wlinkreportgeneral.h"
#include "reports/net/wdevreportdecch.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreportenetch.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreporthnetch.h"
#include "reports/net/wlinkreporthnet.h"
#include "reports/net/wlinkreporthnetch.h"
#include "reports/port/wdevreportport.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// A page that keeps what it was given; `rows` labels make it taller.
class ProbePage : public WDevReportPage
{
public:
    ProbePage(QWidget *tabs, int mode, const QString &title, int rows) : WDevReportPage(tabs, mode)
    {
        QWidget *grid = createGrid({0.5, 0.5});
        for (int i = 0; i < rows; ++i)
            addRow(grid, QStringLiteral("row"), valueLabel(grid));
        addSection(grid);
        // The window must take the tab title from the object name: a probe page gives its title
        // nowhere else, and the tests read P5 and the like back from the tab bar.
        setObjectName(title);
    }
    // Payloads are kept in order of arrival, so a test can tell one delivery from two and see
    // exactly which bytes are left after the window has cut or stripped them.
    void setReport(QByteArray &payload) override { got << payload; }
    QList<QByteArray> got;
};

// Pages for commands 0, 2 and 5 (key = command); command 1 resets.
class ProbeWin : public WReportPoll
{
public:
    // The second base argument packs two numbers: the kind in the low 16 bits and the window index
    // above them. 21 | (3 << 16) is 196629; shifted right by 16 it gives the 3 that
    // frameAndButtons reads from windowIndex().
    ProbeWin(TLinkPort *link, int mode, const Params &p, int rows = 2)
        : WReportPoll(nullptr, 21 | (3 << 16), link, mode, p), rows(rows)
    {
        // The commands stand out of numeric order, so the request log shows that the window sends
        // them in list order and does not sort them.
        setPollList({{17, 0, 0, {}}, {17, 5, 0, {}}, {17, 2, 0, {}}});
        setResetList({{17, 1, 0, {}}});
    }
    // The cast is unchecked. It holds because newPage() below creates nothing but ProbePage, so a
    // test must ask for a key whose reply has already made a page.
    ProbePage *probe(quint32 key) const { return static_cast<ProbePage *>(pageAt(key)); }
    using WReportPoll::request;

protected:
    TReportView *newPage(quint32 key) override
    {
        // A null return refuses the key: no tab and no page appear. The rows "reset command" (1)
        // and "unknown command" (9) of replyAcceptance end here.
        if (key != 0 && key != 2 && key != 5)
            return nullptr;
        return new ProbePage(tabWidget(), accessMode(), QStringLiteral("P%1").arg(key), rows);
    }

private:
    int rows;
};

// Key = connection << 8 | command, the connection byte taken off the payload.
class ChannelWin : public WReportPoll
{
public:
    explicit ChannelWin(const Params &p, TLinkPort *link = nullptr)
        : WReportPoll(nullptr, 22 | (4 << 16), link, ModeUser, p)
    {
        // windowIndex() can be used already, since the base constructor has run. It puts 4 in the
        // request, and QByteArray(1, 2) is one byte of value 2; the log shows both as 17.11@4:02.
        setPollList({{17, 11, windowIndex(), QByteArray(1, 2)}});
    }

protected:
    bool replyKey(const TLinkHeader &h, QByteArray &payload, quint32 &key) override
    {
        // Byte 0 is read without a check, so the payload must not be empty. The quint8 cast keeps
        // a byte of 0x80 or more from turning negative before the shift. Connection 2 with command
        // 11 gives 2 * 256 + 11 = 523.
        key = (quint8(payload.at(0)) << 8) | h.kind;
        // The page must not see the connection byte: the 8 bytes "\x02payload" reach it as the 7
        // bytes "payload".
        payload.remove(0, 1);
        return true;
    }
    TReportView *newPage(quint32 key) override
    {
        if (key != ((2 << 8) | 11))
            return nullptr;
        return new ProbePage(tabWidget(), accessMode(), QStringLiteral("TCP SERV"), 12);
    }
};

// The source stays at its default, which sends requests without the L mark, as the ChannelWin part
// of requestsOfWindows shows. Tests that need another source or growth change their own copy.
WReportPoll::Params controllerParams()
{
    WReportPoll::Params p;
    p.code = 17;
    return p;
}

// Titles come out in tab order, so comparing the list checks the order in which tabs were made as
// well as their number.
QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

} // namespace

class TstReportPoll : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in the order declared here. A slot ending in _data is not a
    // test: it fills the table for the slot of the same name, which then runs once for each row.
    void frameAndButtons();
    void startDisabledWithoutLink_data();
    void startDisabledWithoutLink();
    void startStopReset();
    void requestsOfWindows_data();
    void requestsOfWindows();
    void replyAcceptance_data();
    void replyAcceptance();
    void tabsFollowArrival();
    void growOnReply();
    void fitOnNewPage();
    void detachClearsAndStops();
    void pollIntervals_data();
    void pollIntervals();
};

void TstReportPoll::frameAndButtons()
{
    ProbeWin w(nullptr, ModeUser, controllerParams());
    // Without a link the window stops at once: the Latin-C text of a stop.
    QCOMPARE(w.startButton()->text(), QStringLiteral("Cтарт"));
    // A Cyrillic letter of the same shape looks identical on screen but is another character. This
    // line still fails if both the button and the literal above were retyped with it, where the
    // plain comparison would pass.
    QVERIFY(w.startButton()->text().at(0) == QLatin1Char('C'));
    QCOMPARE(w.resetButton()->text(), QStringLiteral("Сброс"));
    QCOMPARE(w.closeButton()->text(), QStringLiteral("Закрыть"));
    QVERIFY(w.startButton()->isCheckable());
    QCOMPARE(w.startButton()->size(), QSize(75, 23));
    QCOMPARE(w.tabWidget()->count(), 0);
    QCOMPARE(w.tabWidget()->tabShape(), QTabWidget::Triangular);
    QVERIFY(w.tabWidget()->documentMode());
    // The bar and the least height of the tabs share 333 pixels, so a taller bar takes its extra
    // from the tabs: a bar of 33 would leave them 300.
    QCOMPARE(w.tabWidget()->minimumHeight(), 333 - w.buttonBar()->height());
    // The bar keeps its height; its width follows the window's, with the
    // buttons in the middle, down to the three buttons side by side.
    QCOMPARE(w.buttonBar()->minimumHeight(), w.buttonBar()->maximumHeight());
    QCOMPARE(w.buttonBar()->minimumHeight(), w.buttonBar()->sizeHint().height());
    QVERIFY(w.buttonBar()->minimumWidth() >= 3 * 75);
    QVERIFY(w.buttonBar()->minimumWidth() < w.buttonBar()->sizeHint().width());
    QCOMPARE(w.windowIndex(), quint8(3));
    // Built at its own size; no least size the area must give it: smaller,
    // its tab widget scrolls inside it, the bar in view.
    QCOMPARE(w.size(), QSize(410, 385));
    QVERIFY(w.layout()->totalMinimumSize().height() < 385);
    // The bar gets its new width when the layout runs, which needs a shown window and a turn of
    // the event loop. That is why the checks below retry instead of comparing once.
    w.show();
    w.resize(700, w.height());
    QTRY_COMPARE(w.buttonBar()->width(), w.contentsRect().width() - 14);
    // The middle of the three buttons (the text room may have widened one).
    auto middle = [&w] {
        return (w.startButton()->geometry().left() + w.closeButton()->geometry().right()) / 2;
    };
    // The tolerance of 1 covers rounding: QRect::right() is left + width - 1 and both halves are
    // cut to integers. In a bar of 686 with buttons from 200 to 485 the middle is 342, while half
    // the bar is 343.
    QTRY_VERIFY2(qAbs(middle() - w.buttonBar()->width() / 2) <= 1, qPrintable(QString::number(middle())));
}

void TstReportPoll::startDisabledWithoutLink_data()
{
    // The enum travels as an int, a type QtTest can store in a column without registration; the
    // test casts it back to Source.
    QTest::addColumn<int>("source");
    QTest::newRow("controller") << int(WReportPoll::Controller);
    QTest::newRow("terminal") << int(WReportPoll::Terminal);
}

void TstReportPoll::startDisabledWithoutLink()
{
    QFETCH(int, source);
    WReportPoll::Params p = controllerParams();
    p.source = WReportPoll::Source(source);
    ProbeWin w(nullptr, ModeUser, p);
    QVERIFY(!w.startButton()->isEnabled());
    QVERIFY(!w.isPolling());
}

// The button is disabled without a link; checking it from code still runs
// the machinery, which is what these tests drive.
void TstReportPoll::startStopReset()
{
    // The log stands in for the link and is declared first, so it is destroyed after the window
    // that holds its address.
    RequestLog log;
    ProbeWin w(&log, ModeUser, controllerParams());

    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList());

    // setChecked() is used because click() does nothing on a disabled button. Polling begins at
    // once: the whole list is in the log before any tick could have passed.
    w.startButton()->setChecked(true);
    QCOMPARE(w.startButton()->text(), QStringLiteral("Cтоп"));
    QVERIFY(w.startButton()->text().at(0) == QLatin1Char('C'));
    QVERIFY(w.isPolling());
    QCOMPARE(log.take(), QStringList({"17.0@0", "17.5@0", "17.2@0"}));

    // While polling, Reset sends the reset list and then the full poll list straight away, 1 + 3 =
    // 4 requests, so the pages need not wait for the next tick to show the cleared counters.
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList({"17.1@0", "17.0@0", "17.5@0", "17.2@0"}));

    // A tick sends the list again.
    QTRY_VERIFY_WITH_TIMEOUT(log.lines.size() >= 3, StateWaitMs);
    // More than one tick may have passed by now, so just the first three lines are compared.
    QCOMPARE(log.take().mid(0, 3), QStringList({"17.0@0", "17.5@0", "17.2@0"}));

    w.startButton()->setChecked(false);
    QCOMPARE(w.startButton()->text(), QStringLiteral("Cтарт"));
    QVERIFY(!w.isPolling());
    // Drops what ticks logged before the stop; otherwise those lines would be taken for requests
    // of the Reset click below.
    log.take();
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList());
}

void TstReportPoll::requestsOfWindows_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QStringList>("start");
    QTest::newRow("controller") << int(WReportPoll::Controller)
                                << QStringList({"17.0@0", "17.5@0", "17.2@0"});
    // Code, command and index are the same as for the controller; the L in the log is what marks a
    // request as meant for the terminal's own link.
    QTest::newRow("terminal") << int(WReportPoll::Terminal)
                              << QStringList({"17.0@0L", "17.5@0L", "17.2@0L"});
}

void TstReportPoll::requestsOfWindows()
{
    QFETCH(int, source);
    QFETCH(QStringList, start);
    RequestLog log;
    WReportPoll::Params p = controllerParams();
    p.source = WReportPoll::Source(source);
    ProbeWin w(&log, ModeService, p);
    w.startButton()->setChecked(true);
    QCOMPARE(log.take(), start);

    ChannelWin ch(controllerParams(), &log);
    ch.startButton()->setChecked(true);
    // The first window still polls into the same log. The take follows the start with no turn of
    // the event loop between them, so no tick of that window can add lines here.
    QCOMPARE(log.take(), QStringList({"17.11@4:02"}));
}

void TstReportPoll::replyAcceptance_data()
{
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QByteArray>("seen"); // payload the page got, empty: none

    // The payload is 24 distinct letters, so a cut shows where it fell: a stated length of 20 must
    // leave "abcdefghijklmnopqrst".
    const QByteArray p24 = QByteArray("abcdefghijklmnopqrstuvwx");
    QTest::newRow("accepted") << replyMsg(17, 5, p24) << QStringList({"P5"}) << p24;
    QTest::newRow("other index accepted") << replyMsg(17, 5, 7, 24, p24) << QStringList({"P5"}) << p24;
    QTest::newRow("status 0") << replyMsg(17, 5, 0, 24, p24, 0) << QStringList() << QByteArray();
    QTest::newRow("status 2") << replyMsg(17, 5, 0, 24, p24, 2) << QStringList() << QByteArray();
    QTest::newRow("empty message") << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("status only") << QByteArray(1, 1) << QStringList() << QByteArray();
    QTest::newRow("7 header bytes") << replyMsg(17, 5, QByteArray()).left(8) << QStringList() << QByteArray();
    // The stated length may be at most what really arrived. 25 against 24 bytes is refused whole,
    // while 20 against 24 is accepted and the last 4 bytes are dropped.
    QTest::newRow("replyLen above payload") << replyMsg(17, 5, 0, 25, p24) << QStringList() << QByteArray();
    QTest::newRow("replyLen below payload") << replyMsg(17, 5, 0, 20, p24) << QStringList({"P5"}) << p24.left(20);
    QTest::newRow("replyLen 0") << replyMsg(17, 5, 0, 0, p24) << QStringList() << QByteArray();
    QTest::newRow("foreign code") << replyMsg(18, 5, p24) << QStringList() << QByteArray();
    // 17 + 256 is 273, whose low byte is 17 again. The row fails if the code is compared as a
    // single byte instead of in full.
    QTest::newRow("code in high byte") << replyMsg(17 + 256, 5, p24) << QStringList() << QByteArray();
    QTest::newRow("empty payload") << replyMsg(17, 5, QByteArray()) << QStringList() << QByteArray();
    QTest::newRow("reset command") << replyMsg(17, 1, p24) << QStringList() << QByteArray();
    QTest::newRow("unknown command") << replyMsg(17, 9, p24) << QStringList() << QByteArray();
}

void TstReportPoll::replyAcceptance()
{
    QFETCH(QByteArray, msg);
    QFETCH(QStringList, tabs);
    QFETCH(QByteArray, seen);
    ProbeWin w(nullptr, ModeUser, controllerParams());
    // Taken before the reply, so that a refused message can be shown to leave the least height of
    // the window as it was, besides making no page.
    const int minHeight = w.minimumHeight();
    // Polling was never started here: whether a reply is accepted depends on the message, not on
    // the state of the Start button.
    w.readData(msg);
    QCOMPARE(tabTitles(&w), tabs);
    if (seen.isEmpty()) {
        QCOMPARE(w.pageCount(), 0);
        QCOMPARE(w.minimumHeight(), minHeight);
    } else {
        QCOMPARE(w.probe(5)->got, QList<QByteArray>({seen}));
    }
}

void TstReportPoll::tabsFollowArrival()
{
    ProbeWin w(nullptr, ModeUser, controllerParams());
    const QByteArray p("xy");
    QByteArray m = replyMsg(17, 2, p);
    w.readData(m);
    m = replyMsg(17, 0, p);
    w.readData(m);
    m = replyMsg(17, 2, QByteArray("zz"));
    w.readData(m);
    // Tabs stand in order of arrival, 2 before 0, although the poll list asks for 0 first. The
    // second reply to command 2 found its page by key and made no new tab.
    QCOMPARE(tabTitles(&w), QStringList({"P2", "P0"}));
    QCOMPARE(w.probe(2)->got, QList<QByteArray>({"xy", "zz"}));

    // Stop and start again: tabs stay as they were; a reply after Stop still arrives.
    w.startButton()->setChecked(true);
    w.startButton()->setChecked(false);
    m = replyMsg(17, 5, p);
    w.readData(m);
    QCOMPARE(tabTitles(&w), QStringList({"P2", "P0", "P5"}));
}

void TstReportPoll::growOnReply()
{
    // Forty rows make the page taller than the 385 pixels the window starts with; the one-row
    // window below is the opposite case.
    ProbeWin w(nullptr, ModeUser, controllerParams(), 40);
    w.resize(410, 385);
    QByteArray m = replyMsg(17, 0, QByteArray("a"));
    w.readData(m);
    // The window takes the height its page asks for (outside a document
    // area nothing bounds it); its least size stays its own.
    w.layout()->activate();
    const int needed = w.layout()->totalSizeHint().height();
    // Guards the next comparison: if the page fitted into 385 anyway, equal heights would say
    // nothing about growth.
    QVERIFY(needed > 385);
    QCOMPARE(w.height(), needed);
    QVERIFY(w.minimumHeight() < 385);

    // A small page leaves the height alone.
    ProbeWin small(nullptr, ModeUser, controllerParams(), 1);
    m = replyMsg(17, 0, QByteArray("a"));
    small.readData(m);
    QCOMPARE(small.height(), 385);
}

void TstReportPoll::fitOnNewPage()
{
    WReportPoll::Params p = controllerParams();
    // In this mode a new page also raises the window's least size, whereas in growOnReply the
    // least height stays below 385 and just the current height grows.
    p.growth = WReportPoll::FitOnNewPage;
    ChannelWin w(p);
    QByteArray m = replyMsg(17, 11, QByteArray("\x02payload", 8));
    w.readData(m);
    QCOMPARE(tabTitles(&w), QStringList({"TCP SERV"}));
    const QSize fitted = w.minimumSize();
    QVERIFY(fitted.height() >= w.sizeHint().height());
    // Connection 3 has no page.
    m = replyMsg(17, 11, QByteArray("\x03payload", 8));
    w.readData(m);
    // Key 3 * 256 + 11 = 779 is refused by newPage(), so the count stays at the one page of
    // connection 2.
    QCOMPARE(w.pageCount(), 1);
    // The same key again does not resize.
    m = replyMsg(17, 11, QByteArray("\x02more", 5));
    w.readData(m);
    QCOMPARE(w.minimumSize(), fitted);
    // Only the connection byte: the page gets an empty payload.
    m = replyMsg(17, 11, QByteArray("\x02", 1));
    w.readData(m);
    QCOMPARE(w.pageCount(), 1);
}

void TstReportPoll::detachClearsAndStops()
{
    RequestLog log;
    ProbeWin w(&log, ModeUser, controllerParams());
    w.startButton()->setChecked(true);
    QByteArray m = replyMsg(17, 0, QByteArray("a"));
    w.readData(m);
    QCOMPARE(w.pageCount(), 1);
    // Taking a page out of a QTabWidget does not delete it. The QPointer turns null when the
    // widget is really destroyed, so the check below shows that detach() has deleted the page by
    // the time it returns.
    QPointer<QWidget> page = w.tabWidget()->widget(0);
    w.detach();
    QVERIFY(!w.isPolling());
    QVERIFY(!w.startButton()->isChecked());
    QCOMPARE(w.tabWidget()->count(), 0);
    QCOMPARE(w.pageCount(), 0);
    QVERIFY(page.isNull());
    // Empties the log of the requests sent by Start, so anything found after the click would come
    // from the detached window.
    log.take();
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList());
}

void TstReportPoll::pollIntervals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("interval");
    // Once a second towards the controller, ten times towards the
    // terminal's own link.
    for (int kind : {19, 20, 21, 22, 23, 24, 25})
        QTest::newRow(qPrintable(QString::number(kind))) << kind << 1000;
    for (int kind : {30, 31, 32})
        QTest::newRow(qPrintable(QString::number(kind))) << kind << 100;
}

void TstReportPoll::pollIntervals()
{
    QFETCH(int, kind);
    QFETCH(int, interval);
    QScopedPointer<WReportPoll> w;
    // Each kind needs its own constructor, hence the switch; 32 falls to the default. The kind is
    // passed with nothing in its upper bits, which leaves the window index at 0.
    switch (kind) {
    case 19: w.reset(new WDevReportGeneral(nullptr, kind, nullptr, ModeService)); break;
    case 20: w.reset(new WDevReportPort(nullptr, kind, nullptr, ModeService)); break;
    case 21: w.reset(new WDevReportENet(nullptr, kind, nullptr, ModeService)); break;
    case 22: w.reset(new WDevReportENetCh(nullptr, kind, nullptr, ModeService)); break;
    case 23: w.reset(new WDevReportHNet(nullptr, kind, nullptr, ModeService)); break;
    case 24: w.reset(new WDevReportHNetCh(nullptr, kind, nullptr, ModeService)); break;
    case 25: w.reset(new WDevReportDecCh(nullptr, kind, nullptr, ModeService)); break;
    case 30: w.reset(new WLinkReportGeneral(nullptr, kind, nullptr, ModeService)); break;
    case 31: w.reset(new WLinkReportHNet(nullptr, kind, nullptr, ModeService)); break;
    default: w.reset(new WLinkReportHNetCh(nullptr, kind, nullptr, ModeService)); break;
    }
    QCOMPARE(w->pollInterval(), interval);
    w->detach();
}

// Supplies main() with the application object that widgets need. The class with Q_OBJECT lives in
// this .cpp, so its moc output has to be included after it or the link fails.
QTEST_MAIN(TstReportPoll)
#include "tst_reportpoll.moc"
