// What the user does to a document-area window stands against the window's
// own fit: a maximised window fills the area whatever it is told; a size the
// user gave (a drag, tiling, cascading) is never taken back by the fit, which
// only grows the window as far as its contents need and the area allows; in
// a small document area the windows stay inside it, their tab bars scrolling;
// a polling statistics page is painted across its whole width.

#include "tests/harness/fitarea.h"
#include "tests/harness/wholecheck.h"
#include "tests/harness/windowharness.h"
#include "tests/reports/reporttest.h"

#include "app/appsetup.h"
#include "app/textroom.h"
#include "app/tz740.h"
#include "app/wwinsub.h"
#include "reports/common/wreportpoll.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/wdevport.h"
#include "settings/ports/wdevportmode.h"

#include <QComboBox>
#include <QLayout>
#include <QScreen>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

using fitarea::choose;
using fitarea::dragCorner;
using fitarea::MainArea;
using fitarea::ones;
using fitarea::openStats;
using fitarea::rectText;
using fitarea::reply;
using fitarea::zeros;
using fitarea::settle;
using fitarea::sizeText;

// Whether `s` is at least `least` in both directions.
bool atLeast(const QSize &s, const QSize &least)
{
    return s.width() >= least.width() && s.height() >= least.height();
}

} // namespace

class TstWindowUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void maximisedFillsArea_data();
    void maximisedFillsArea();
    void enlargedStatsKeepSize_data();
    void enlargedStatsKeepSize();
    void arrangedStatsKeepSize_data();
    void arrangedStatsKeepSize();
    void userSizeOverModeRoundTrip();
    void restoredAfterModeChange();
    void smallAreaHoldsWindows_data();
    void smallAreaHoldsWindows();
    void pageAreaPainted_data();
    void pageAreaPainted();
};

void TstWindowUser::initTestCase()
{
    harness::initApp();
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TstWindowUser::maximisedFillsArea_data()
{
    QTest::addColumn<int>("id");
    for (int kind = KindNetArp; kind <= KindLast; ++kind)
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << winIdPack(kind);
    QTest::newRow("channel 9") << winIdPack(KindNetCh, 8, 2);
    QTest::newRow("port 2") << winIdPack(KindPort, 1);
}

// Every window kind, maximised, fills the document area, and keeps filling
// it through what makes it fit itself (a reply, a change of its texts);
// restored, it has its size from before.
void TstWindowUser::maximisedFillsArea()
{
    QFETCH(int, id);
    MainArea m(ModeService);
    QPointer<WWinSub> w = m.open(id);
    if (!w)
        QSKIP("no window of this kind opens from the tree");
    WReportPoll *stats = qobject_cast<WReportPoll *>(w.data());
    if (stats) {
        stats->setProperty("z740TestId", id);
        // The first reply of a port window tells the mode; the next ones
        // bring the pages of that mode.
        reply(m, stats, zeros());
        reply(m, stats, zeros());
    }
    const QSize before = w->size();
    const QRect room = m.room();
    // Maximised, told what it was told before, then restored.
    w->showMaximized();
    settle();
    QVERIFY(w->isMaximized());
    QVERIFY2(w->geometry() == room, qPrintable(QStringLiteral("maximised: %1, area %2")
                                                   .arg(rectText(w->geometry()), rectText(room))));
    // What spans the window (a button row, a separator) spans it maximised.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        const QVariant base = c->property("z740FollowsWidth");
        if (!base.isValid() || !c->isVisibleTo(w))
            continue;
        const int wide = base.toInt() + w->width() - w->property("z740BuiltWidth").toInt();
        QVERIFY2(c->width() == wide, qPrintable(QStringLiteral("%1 is %2 wide in the maximised window, not %3")
                                                    .arg(c->metaObject()->className()).arg(c->width()).arg(wide)));
    }
    for (int round = 0; round < 3; ++round) {
        if (stats)
            reply(m, stats, zeros());
        refitTextRoom(w);
        settle();
        QVERIFY(w);
        QVERIFY2(w->geometry() == room, qPrintable(QStringLiteral("round %1: %2, area %3")
                                                       .arg(round).arg(rectText(w->geometry()), rectText(room))));
    }
    w->showNormal();
    settle();
    QVERIFY2(w->size() == before,
             qPrintable(QStringLiteral("restored: %1, before %2").arg(sizeText(w->size()), sizeText(before))));
    // Maximised again, with longer tables.
    w->showMaximized();
    settle();
    if (stats)
        reply(m, stats, ones());
    refitTextRoom(w);
    settle();
    QVERIFY2(w->geometry() == room, qPrintable(QStringLiteral("maximised again: %1, area %2")
                                                   .arg(rectText(w->geometry()), rectText(room))));
}

void TstWindowUser::enlargedStatsKeepSize_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    QTest::addColumn<QPoint>("drag");
    // Larger within the area: a size past it is cut to the area.
    const QPoint larger(150, 80);
    QTest::newRow("general") << winIdPack(KindReportGeneral) << 0 << larger;
    QTest::newRow("link") << winIdPack(KindLinkReportGeneral) << 0 << larger;
    QTest::newRow("port, mode 2") << winIdPack(KindReportPort) << 2 << larger;
    QTest::newRow("network channel") << winIdPack(KindReportENetCh) << 0 << larger;
    // Smaller than fitted, not below the least size (every tab in view).
    QTest::newRow("general, smaller") << winIdPack(KindReportGeneral) << 0 << QPoint(-8, -20);
    QTest::newRow("port, mode 2, lower") << winIdPack(KindReportPort) << 2 << QPoint(0, -30);
}

// A statistics window the user resized keeps that size over replies. Where
// its tables come to need more than when the user resized it, it grows by
// as much as its twin left alone in another main window does (within the
// area), and never below the user's size.
void TstWindowUser::enlargedStatsKeepSize()
{
    QFETCH(int, id);
    QFETCH(int, portMode);
    QFETCH(QPoint, drag);
    MainArea m(ModeService);
    MainArea other(ModeService);
    WReportPoll *w = openStats(m, id);
    WReportPoll *twin = openStats(other, id);
    QVERIFY(w && twin);
    const quint8 pm = quint8(portMode);
    auto replyBoth = [&](const QByteArray &record) {
        reply(m, w, record, pm);
        reply(other, twin, record, pm);
    };
    replyBoth(zeros());
    replyBoth(zeros());
    const QSize fitted = w->size();
    QCOMPARE(twin->size(), fitted);
    dragCorner(w, drag);
    const QSize user = w->size();
    QVERIFY2(user == fitted + QSize(drag.x(), drag.y()),
             qPrintable(QStringLiteral("dragged: %1 from %2").arg(sizeText(user), sizeText(fitted))));
    for (int round = 0; round < 4; ++round) {
        replyBoth(zeros());
        QVERIFY2(w->size() == user, qPrintable(QStringLiteral("reply %1: %2, the user's %3, fitted before %4")
                                                   .arg(round).arg(sizeText(w->size()), sizeText(user),
                                                                   sizeText(fitted))));
    }
    const QSize shortOf = (fitted - user).expandedTo(QSize(0, 0));
    for (const QByteArray &record : {ones(), zeros()}) {
        replyBoth(record);
        const QString what = record == ones() ? QStringLiteral("long tables") : QStringLiteral("empty again");
        const QSize grown = user.expandedTo(twin->size() - shortOf);
        // Enlarged, the window is as large as the user made it or as its
        // twin, whichever is larger. Made smaller, it grows at least by what
        // its twin grew (its page may need the room of a scroll bar more),
        // within the area.
        const bool ok = shortOf.isNull() ? w->size() == grown
                                         : atLeast(w->size(), grown) && atLeast(m.room().size(), w->size());
        QVERIFY2(ok,
                 qPrintable(QStringLiteral("%1: %2, the user's %3, the twin left alone %4, fitted at first %5")
                                .arg(what, sizeText(w->size()), sizeText(user), sizeText(twin->size()),
                                     sizeText(fitted))));
    }
}

void TstWindowUser::arrangedStatsKeepSize_data()
{
    QTest::addColumn<bool>("tile");
    QTest::newRow("Разместить все") << true;
    QTest::newRow("Каскадом") << false;
}

// Two statistics windows arranged by the area keep the geometry it gave
// them while they poll.
void TstWindowUser::arrangedStatsKeepSize()
{
    QFETCH(bool, tile);
    MainArea m(ModeService);
    QList<WReportPoll *> wins;
    for (int id : {winIdPack(KindReportGeneral), winIdPack(KindReportENetCh, 3)}) {
        WReportPoll *w = openStats(m, id);
        QVERIFY(w);
        reply(m, w, zeros());
        wins << w;
    }
    // As the user does: the main window's "Окно" menu.
    QVERIFY(fitarea::arrange(m, tile ? "tileAct" : "cascadeAct"));
    QList<QRect> given;
    for (WReportPoll *w : wins)
        given << w->geometry();
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < wins.size(); ++i) {
            reply(m, wins[i], zeros());
            for (int j = 0; j < wins.size(); ++j)
                QVERIFY2(wins[j]->geometry() == given[j],
                         qPrintable(QStringLiteral("round %1, window %2: %3, arranged %4")
                                        .arg(round).arg(j).arg(rectText(wins[j]->geometry()), rectText(given[j]))));
        }
    }
}

// A settings window the user enlarged, taken to each mode and back: back in
// the first mode it has the user's size again, and in no mode less.
void TstWindowUser::userSizeOverModeRoundTrip()
{
    MainArea m(ModeService);
    WDevPort *w = qobject_cast<WDevPort *>(m.open(winIdPack(KindPort)));
    QVERIFY(w);
    QComboBox *modes = w->modePage()->modeBox;
    choose(modes, 0);
    const QSize fitted = w->size();
    dragCorner(w, QPoint(60, 40));
    const QSize user = w->size();
    QVERIFY2(user == fitted + QSize(60, 40),
             qPrintable(QStringLiteral("dragged: %1 from %2").arg(sizeText(user), sizeText(fitted))));
    for (int i = 1; i < modes->count(); ++i) {
        choose(modes, i);
        QVERIFY2(atLeast(w->size(), user), qPrintable(QStringLiteral("mode \"%1\": %2, the user's %3")
                                                          .arg(modes->itemText(i), sizeText(w->size()),
                                                               sizeText(user))));
        choose(modes, 0);
        QVERIFY2(w->size() == user, qPrintable(QStringLiteral("back from \"%1\": %2, the user's %3")
                                                   .arg(modes->itemText(i), sizeText(w->size()), sizeText(user))));
    }
}

// A settings window taken to another mode while maximised has, restored,
// the size it has in that mode.
void TstWindowUser::restoredAfterModeChange()
{
    MainArea m(ModeService);
    WDevPort *w = qobject_cast<WDevPort *>(m.open(winIdPack(KindPort)));
    QVERIFY(w);
    QComboBox *modes = w->modePage()->modeBox;
    const int last = modes->count() - 1;
    choose(modes, last);
    const QSize inLast = w->size();
    choose(modes, 0);
    QVERIFY(w->size() != inLast);
    w->showMaximized();
    settle();
    choose(modes, last);
    QCOMPARE(w->geometry(), m.room());
    w->showNormal();
    settle();
    QVERIFY2(w->size() == inLast, qPrintable(QStringLiteral("restored in \"%1\": %2, in it before %3")
                                                 .arg(modes->itemText(last), sizeText(w->size()), sizeText(inLast))));
}

void TstWindowUser::smallAreaHoldsWindows_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    for (int pm = 0; pm <= 8; ++pm)
        QTest::newRow(qPrintable(QStringLiteral("port statistics, mode %1").arg(pm)))
            << winIdPack(KindReportPort) << pm;
    QTest::newRow("channel statistics") << winIdPack(KindReportENetCh) << 0;
    QTest::newRow("switch statistics") << winIdPack(KindReportHNetCh) << 0;
    // "MOTOROLA DM": eleven tabs.
    QTest::newRow("port settings, DM") << winIdPack(KindPort) << 5;
}

// With the main window at 800 x 600 the statistics windows lie inside the
// document area with every button in view (their pages scroll), the port
// settings window with its many tabs within the area's width; a tab bar
// wider than its window scrolls.
void TstWindowUser::smallAreaHoldsWindows()
{
    QFETCH(int, id);
    QFETCH(int, portMode);
    MainArea m(ModeService, QSize(800, 600));
    QPointer<WWinSub> w = m.open(id);
    QVERIFY(w);
    WReportPoll *stats = qobject_cast<WReportPoll *>(w.data());
    auto outside = [&]() {
        if (stats)
            return areaProblems(w);
        QStringList out;
        if (w->geometry().right() > m.room().right())
            out << QStringLiteral("the window (%1) is wider than the area").arg(rectText(w->geometry()));
        return out;
    };
    if (stats) {
        stats->setProperty("z740TestId", id);
        for (const QByteArray &record : {zeros(), zeros(), ones()})
            reply(m, stats, record, quint8(portMode));
    } else if (WDevPort *port = qobject_cast<WDevPort *>(w.data())) {
        choose(port->modePage()->modeBox, portMode);
    }
    QStringList problems;
    for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(w))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            for (const QString &p : outside())
                problems << QStringLiteral("page \"%1\": %2").arg(tabs->tabText(i), p);
            if (tabs->tabBar()->width() < tabs->tabBar()->sizeHint().width() && !tabs->usesScrollButtons())
                problems << QStringLiteral("page \"%1\": the tab bar (%2 of %3) cuts its tabs without scrolling")
                                .arg(tabs->tabText(i))
                                .arg(tabs->tabBar()->width())
                                .arg(tabs->tabBar()->sizeHint().width());
        }
        tabs->setCurrentIndex(shown);
        settle();
    }
    problems << outside();
    problems.removeDuplicates();
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("area %1\n").arg(rectText(m.room()))
                                            + problems.mid(0, 20).join('\n')));
}

void TstWindowUser::pageAreaPainted_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    QTest::newRow("port, mode 0") << winIdPack(KindReportPort) << 0;
    QTest::newRow("port, mode 2") << winIdPack(KindReportPort) << 2;
    QTest::newRow("network channel") << winIdPack(KindReportENetCh) << 0;
    QTest::newRow("switch channel") << winIdPack(KindReportHNetCh) << 0;
    QTest::newRow("link channel") << winIdPack(KindLinkReportHNetCh) << 0;
}

// A statistics window polling on its first page: what the screen shows of
// the page is painted from its left edge to its right one (its foot holds
// no rows, so it shows the page's background all along).
void TstWindowUser::pageAreaPainted()
{
    QFETCH(int, id);
    QFETCH(int, portMode);
    MainArea m(ModeService);
    WReportPoll *w = openStats(m, id);
    QVERIFY(w);
    for (int i = 0; i < 4; ++i) {
        reply(m, w, zeros(), quint8(portMode));
        // Painted and shown between the replies, as the poll timer leaves it.
        QCoreApplication::processEvents();
    }
    QTabWidget *tabs = w->tabWidget();
    QCOMPARE(tabs->currentIndex(), 0);
    QWidget *page = tabs->currentWidget();
    QVERIFY(page);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(m.main.winId()).toImage();
    QVERIFY(!shot.isNull());
    const qreal scale = shot.devicePixelRatio();
    const QRect r(page->mapTo(&m.main, QPoint(0, 0)), page->size());
    const int y = r.bottom() - 4;
    const QColor left = shot.pixelColor(QPoint(r.left() + 2, y) * scale);
    QStringList unlike;
    for (int x = r.left() + 2; x <= r.right() - 2; ++x) {
        const QColor c = shot.pixelColor(QPoint(x, y) * scale);
        if (c != left)
            unlike << QStringLiteral("%1: %2").arg(x - r.left()).arg(c.name());
    }
    QVERIFY2(unlike.isEmpty(), qPrintable(QStringLiteral("page %1, background %2 at its left, else at:\n%3")
                                              .arg(rectText(r), left.name(), unlike.mid(0, 8).join('\n'))));
}

QTEST_MAIN(TstWindowUser)
#include "tst_windowuser.moc"
