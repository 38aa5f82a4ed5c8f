// One rule for the size of the document-area windows, as a user meets it:
// a window changes size only when its contents come to need more room, when
// the user acts on it (a drag of its frame, maximise, minimise, restore,
// "Разместить все", "Каскадом"), or when the area becomes too small for it;
// restored, it is where it was; a user's size stays while the area has the
// room for it; every window that can lies inside the area with its buttons
// in view. Cases met by hand, then a seeded sequence of all these acts.

#include "tests/harness/fitarea.h"
#include "tests/harness/wholecheck.h"
#include "tests/harness/windowharness.h"
#include "tests/reports/reporttest.h"

#include "app/appsetup.h"
#include "app/tz740.h"
#include "app/winkind.h"
#include "app/wwinsub.h"
#include "reports/common/treportview.h"
#include "reports/common/wreportpoll.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/wdevport.h"
#include "settings/ports/wdevportmode.h"

#include <QComboBox>
#include <QMdiArea>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QtTest>

namespace {

using fitarea::arrange;
using fitarea::choose;
using fitarea::dragCorner;
using fitarea::MainArea;
using fitarea::ones;
using fitarea::openStats;
using fitarea::rectText;
using fitarea::reply;
using fitarea::settle;
using fitarea::sizeText;
using fitarea::zeros;

// A record whose counters all read `k` thousand and some: each reply with a
// larger `k` shows counters that grew, as a polling window's do.
QByteArray counting(int k)
{
    QByteArray r(1600, '\0');
    for (int i = 0; i + 4 <= r.size(); i += 4) {
        const quint32 v = quint32(1000 * k + i);
        for (int b = 0; b < 4; ++b)
            r[i + b] = char((v >> (8 * b)) & 0xFF);
    }
    return r;
}

// A record whose tables hold `rows` rows (an ARP table as many entries),
// its counters and values all made of that byte.
QByteArray rowsOf(int rows)
{
    return QByteArray(1600, char(rows));
}

// One poll of the network statistics window `w`: the page of command
// `shown` is told `shownRecord`, every other page `other`.
void replySplit(MainArea &m, WReportPoll *w, int shown, const QByteArray &shownRecord, const QByteArray &other)
{
    const int kind = winIdKind(w->property("z740TestId").toInt());
    for (const TReportRequest &r : pollTick(m.log, w))
        answerTick(w, kind, {r}, r.command == shown ? shownRecord : other, 0);
    settle();
}

// Shows the page of command `key` as the user does, by its tab.
bool showPage(WReportPoll *w, quint32 key)
{
    TReportView *page = w->pageAt(key);
    const int at = page ? w->tabWidget()->indexOf(page->widget()) : -1;
    if (at < 0)
        return false;
    w->tabWidget()->setCurrentIndex(at);
    settle();
    return true;
}

// The nine windows a user opened side by side: settings windows of the
// network, a channel, the driver, port 1 and its audio output, the codec,
// and the general, port 1 and "IP 1" statistics, started.
QList<int> nineWindows()
{
    return {winIdPack(KindNetDhcp),       winIdPack(KindNetCh, 0, 0),   winIdPack(KindPhy),
            winIdPack(KindPort),          winIdPack(KindCodecOut),      winIdPack(KindCodecReg),
            winIdPack(KindReportGeneral), winIdPack(KindReportPort),    winIdPack(KindReportENetCh)};
}

// The windows of `m` that lie over one another.
QStringList overlaps(MainArea &m)
{
    QStringList out;
    const QList<QMdiSubWindow *> wins = m.area()->subWindowList();
    for (int i = 0; i < wins.size(); ++i)
        for (int j = i + 1; j < wins.size(); ++j)
            if (wins[i]->isVisible() && wins[j]->isVisible() && !wins[i]->isMinimized() && !wins[j]->isMinimized()
                && wins[i]->geometry().intersects(wins[j]->geometry()))
                out << QStringLiteral("%1 (%2) lies over %3 (%4)")
                           .arg(wins[i]->windowTitle(), rectText(wins[i]->geometry()), wins[j]->windowTitle(),
                                rectText(wins[j]->geometry()));
    return out;
}

// Clicks the title bar button `button` of `w` (minimised or not) as the
// user does, pressing and releasing the mouse on it.
void clickTitleButton(QMdiSubWindow *w, QStyle::SubControl button)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(w);
    opt.titleBarFlags = w->windowFlags();
    opt.titleBarState = w->windowState();
    opt.subControls = QStyle::SC_All;
    opt.text = w->windowTitle();
    const int border = w->isMinimized() ? 0 : w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
    const int height = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, w);
    opt.rect = QRect(border, border, w->width() - 2 * border, height);
    const QPoint at = w->style()->subControlRect(QStyle::CC_TitleBar, &opt, button, w).center();
    // The pointer comes over the button first, which the window takes for
    // the control pressed.
    QMouseEvent over(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &over);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

// The lines of what is wrong with the windows of `m` as they lie now:
// a window (not maximised or minimised) past the area or with a button out
// of view, and the area's scroll bars while every window could lie inside.
// Unless `everyOne`, a window whose least size the area cannot hold is let
// be.
QStringList outOfArea(MainArea &m, bool everyOne = false)
{
    QStringList out;
    bool couldFit = true;
    // The area's room as it is with no scroll bar.
    QSize room = m.room().size();
    if (m.area()->verticalScrollBar()->isVisible())
        room.rwidth() += m.area()->verticalScrollBar()->width();
    if (m.area()->horizontalScrollBar()->isVisible())
        room.rheight() += m.area()->horizontalScrollBar()->height();
    for (QMdiSubWindow *s : m.area()->subWindowList()) {
        if (!s->isVisible() || s->isMaximized() || s->isMinimized())
            continue;
        const QSize least = s->minimumSizeHint().expandedTo(s->minimumSize());
        if (!everyOne && (least.width() > room.width() || least.height() > room.height())) {
            couldFit = false;
            continue;
        }
        for (const QString &p : areaProblems(s))
            out << s->windowTitle() + ": " + p;
    }
    if (couldFit && (m.area()->horizontalScrollBar()->isVisible() || m.area()->verticalScrollBar()->isVisible()))
        out << QStringLiteral("the area shows scroll bars");
    return out;
}

// A window that tells its size again and again: each answer is at least
// the last one in both directions.
struct Steady
{
    QPointer<QWidget> w;
    QList<QSize> seen;
    QString check()
    {
        if (!w)
            return QString();
        const QSize now = w->size();
        if (!seen.isEmpty() && (now.width() < seen.last().width() || now.height() < seen.last().height())) {
            QStringList all;
            for (const QSize &s : qAsConst(seen))
                all << sizeText(s);
            return QStringLiteral("%1: %2 after %3").arg(w->windowTitle(), sizeText(now), all.join(" -> "));
        }
        seen << now;
        return QString();
    }
};

} // namespace

class TstWindowRule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrangedPollingSteady_data();
    void arrangedPollingSteady();
    void restoredWhereItWas_data();
    void restoredWhereItWas();
    void userSizeInLargerArea();
    void shrunkAreaHoldsWindows();
    void tiledInsideArea_data();
    void tiledInsideArea();
    void smallMainHoldsEveryWindow_data();
    void smallMainHoldsEveryWindow();
    void seededSequence();
    void hiddenPagesMoveNothing_data();
    void hiddenPagesMoveNothing();
    void pollsNeverShrink();
    void nineTiledSideBySide_data();
    void nineTiledSideBySide();
    void userSizeThroughSmallArea_data();
    void userSizeThroughSmallArea();
};

void TstWindowRule::initTestCase()
{
    harness::initApp();
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TstWindowRule::arrangedPollingSteady_data()
{
    QTest::addColumn<QString>("act");
    QTest::newRow("Каскадом") << QStringLiteral("cascadeAct");
    QTest::newRow("Разместить все") << QStringLiteral("tileAct");
}

// The general, port and network statistics windows arranged by the user and
// polling with counters that grow: no window ever gets smaller (a size
// that went back and forth on every reply did).
void TstWindowRule::arrangedPollingSteady()
{
    QFETCH(QString, act);
    MainArea m(ModeService);
    QList<WReportPoll *> wins;
    for (int id : {winIdPack(KindReportGeneral), winIdPack(KindReportPort), winIdPack(KindReportENet)}) {
        WReportPoll *w = openStats(m, id);
        QVERIFY(w);
        reply(m, w, counting(1));
        reply(m, w, counting(2));
        wins << w;
    }
    QVERIFY(arrange(m, act.toLatin1().constData()));
    QList<Steady> steady;
    for (WReportPoll *w : qAsConst(wins)) {
        Steady s;
        s.w = w;
        steady << s;
    }
    QStringList problems;
    for (int k = 3; k < 12; ++k) {
        for (WReportPoll *w : qAsConst(wins))
            reply(m, w, counting(k));
        for (Steady &s : steady) {
            const QString p = s.check();
            if (!p.isEmpty())
                problems << QStringLiteral("reply %1, %2").arg(k).arg(p);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 8).join('\n')));
}

void TstWindowRule::restoredWhereItWas_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("general statistics, minimised") << winIdPack(KindReportGeneral) << true;
    QTest::newRow("general statistics, maximised") << winIdPack(KindReportGeneral) << false;
    QTest::newRow("port statistics, minimised") << winIdPack(KindReportPort) << true;
    QTest::newRow("port settings, minimised") << winIdPack(KindPort) << true;
    QTest::newRow("network channel, minimised") << winIdPack(KindNetCh) << true;
}

// Minimised or maximised and restored, twice, a window is where it was with
// the size it had, its contents as they were.
void TstWindowRule::restoredWhereItWas()
{
    QFETCH(int, id);
    QFETCH(bool, minimise);
    MainArea m(ModeService);
    QPointer<WWinSub> w = m.open(id);
    QVERIFY(w);
    WReportPoll *stats = qobject_cast<WReportPoll *>(w.data());
    if (stats) {
        stats->setProperty("z740TestId", id);
        reply(m, stats, zeros());
        reply(m, stats, zeros());
    }
    w->move(40, 30);
    settle();
    const QRect before = w->geometry();
    for (int round = 0; round < 2; ++round) {
        if (minimise)
            w->showMinimized();
        else
            w->showMaximized();
        settle();
        if (stats)
            reply(m, stats, zeros());
        w->showNormal();
        settle();
        QVERIFY2(w->geometry() == before, qPrintable(QStringLiteral("round %1, restored: %2, before %3")
                                                         .arg(round)
                                                         .arg(rectText(w->geometry()), rectText(before))));
        if (stats)
            reply(m, stats, zeros());
        QVERIFY2(w->geometry() == before, qPrintable(QStringLiteral("round %1, a reply later: %2, before %3")
                                                         .arg(round)
                                                         .arg(rectText(w->geometry()), rectText(before))));
    }
}

// Windows the user made smaller in a small main window keep that size when
// the main window is enlarged, their contents as they were.
void TstWindowRule::userSizeInLargerArea()
{
    MainArea m(ModeService, QSize(800, 600));
    QList<QPointer<WWinSub>> wins;
    for (int id : {winIdPack(KindReportPort), winIdPack(KindReportENetCh)}) {
        WReportPoll *w = openStats(m, id);
        QVERIFY(w);
        reply(m, w, zeros());
        reply(m, w, ones());
        wins << w;
    }
    WDevPort *port = qobject_cast<WDevPort *>(m.open(winIdPack(KindPort)));
    QVERIFY(port);
    // "MOTOROLA DM": eleven tabs, more than the area's width shows.
    choose(port->modePage()->modeBox, 5);
    wins << port;
    QList<QSize> user;
    for (const QPointer<WWinSub> &w : qAsConst(wins)) {
        m.area()->setActiveSubWindow(w);
        w->move(0, 0);
        dragCorner(w, QPoint(-30, -40));
        user << w->size();
    }
    for (const QSize &main : {QSize(1400, 900), QSize(1600, 1000)}) {
        m.main.resize(main);
        settle();
        // The same records again, and the tab shown once more: the contents
        // as they were.
        for (const QPointer<WWinSub> &w : qAsConst(wins))
            if (WReportPoll *stats = qobject_cast<WReportPoll *>(w.data()))
                reply(m, stats, ones());
        QTabWidget *tabs = port->findChild<QTabWidget *>();
        QVERIFY(tabs && tabs->count() > 1);
        const int shown = tabs->currentIndex();
        tabs->setCurrentIndex((shown + 1) % tabs->count());
        settle();
        tabs->setCurrentIndex(shown);
        settle();
        for (int i = 0; i < wins.size(); ++i)
            QVERIFY2(wins[i]->size() == user[i],
                     qPrintable(QStringLiteral("%1 in a main window of %2: %3, the user's %4")
                                    .arg(wins[i]->windowTitle(), sizeText(main), sizeText(wins[i]->size()),
                                         sizeText(user[i]))));
    }
}

// A statistics window far to the right and below, and the main window made
// small: every window lies inside the area at once, the area shows no
// scroll bars over their buttons.
void TstWindowRule::shrunkAreaHoldsWindows()
{
    MainArea m(ModeService, QSize(1400, 900));
    WReportPoll *general = openStats(m, winIdPack(KindReportGeneral));
    WReportPoll *net = openStats(m, winIdPack(KindReportENet));
    QVERIFY(general && net);
    for (WReportPoll *w : {general, net})
        reply(m, w, zeros());
    net->move(973, 426);
    settle();
    m.main.resize(800, 600);
    settle();
    const QStringList out = outOfArea(m);
    QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("area %1\n").arg(rectText(m.room())) + out.join('\n')));
}

void TstWindowRule::tiledInsideArea_data()
{
    QTest::addColumn<QSize>("main");
    QTest::newRow("1100 x 800") << QSize(1100, 800);
    QTest::newRow("800 x 600") << QSize(800, 600);
}

// "Разместить все" with the general, port 1 and "IP 1" statistics polling:
// every window inside the area, in its tile where its least size allows,
// and no window over another.
void TstWindowRule::tiledInsideArea()
{
    QFETCH(QSize, main);
    MainArea m(ModeService, main);
    QList<WReportPoll *> wins;
    for (int id : {winIdPack(KindReportGeneral), winIdPack(KindReportPort), winIdPack(KindReportENetCh)}) {
        WReportPoll *w = openStats(m, id);
        QVERIFY(w);
        reply(m, w, zeros());
        reply(m, w, ones());
        wins << w;
    }
    QVERIFY(arrange(m, "tileAct"));
    for (WReportPoll *w : qAsConst(wins))
        reply(m, w, ones());
    QStringList problems = outOfArea(m);
    bool leastFits = true;
    for (WReportPoll *w : qAsConst(wins))
        leastFits &= w->minimumSizeHint().width() <= m.room().width() / 2;
    for (int i = 0; leastFits && i < wins.size(); ++i)
        for (int j = i + 1; j < wins.size(); ++j)
            if (wins[i]->geometry().intersects(wins[j]->geometry()))
                problems << QStringLiteral("%1 (%2) lies over %3 (%4)")
                                .arg(wins[i]->windowTitle(), rectText(wins[i]->geometry()), wins[j]->windowTitle(),
                                     rectText(wins[j]->geometry()));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("area %1\n").arg(rectText(m.room())) + problems.join('\n')));
}

void TstWindowRule::smallMainHoldsEveryWindow_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    for (int kind = KindNetArp; kind <= KindLast; ++kind)
        if (kind != KindPort)
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << winIdPack(kind) << -1;
    QTest::newRow("IP 1") << winIdPack(KindNetCh, 0, 0) << -1;
    QTest::newRow("IP 9") << winIdPack(KindNetCh, 8, 2) << -1;
    for (int mode = 0; mode < 8; ++mode)
        QTest::newRow(qPrintable(QStringLiteral("port settings, mode %1").arg(mode))) << winIdPack(KindPort) << mode;
}

// With the main window at 800 x 600 every window lies inside the area with
// its buttons in view: where its contents are larger, they scroll inside
// the window. The port settings window in each of its modes too.
void TstWindowRule::smallMainHoldsEveryWindow()
{
    QFETCH(int, id);
    QFETCH(int, portMode);
    MainArea m(ModeService, QSize(800, 600));
    QPointer<WWinSub> w = m.open(id);
    if (!w)
        QSKIP("no window of this kind opens from the tree");
    if (WReportPoll *stats = qobject_cast<WReportPoll *>(w.data())) {
        stats->setProperty("z740TestId", id);
        for (const QByteArray &record : {zeros(), zeros(), ones()})
            reply(m, stats, record);
    }
    if (portMode >= 0) {
        WDevPort *port = qobject_cast<WDevPort *>(w.data());
        QVERIFY(port);
        QComboBox *modes = port->modePage()->modeBox;
        if (portMode >= modes->count())
            QSKIP("no such mode");
        choose(modes, portMode);
    }
    QVERIFY(w);
    const QStringList out = outOfArea(m, true);
    QVERIFY2(out.isEmpty(), qPrintable(QStringLiteral("area %1, window %2 at least %3\n")
                                           .arg(rectText(m.room()), rectText(w->geometry()),
                                                sizeText(w->minimumSizeHint()))
                                       + out.join('\n')));
}

// A few hundred acts of a user, chosen by a seeded generator, on the
// statistics and settings windows: drags, maximise, minimise, restore,
// tiling, cascading, main window sizes, port modes and replies whose
// counters grow. After every act each window is checked against the rule.
void TstWindowRule::seededSequence()
{
    const quint32 seed = qEnvironmentVariableIsSet("Z740_FIT_SEED") ? quint32(qEnvironmentVariableIntValue("Z740_FIT_SEED"))
                                                                      : 20261218u;
    QRandomGenerator rng(seed);
    MainArea m(ModeService);
    struct Win
    {
        QPointer<WWinSub> w;
        WReportPoll *stats = nullptr;
        WDevPort *port = nullptr;
        quint8 portMode = 0;
        QRect before;   // geometry before maximised or minimised
        bool kept = false; // nothing changed since then but the state
    };
    QList<Win> wins;
    for (int id : {winIdPack(KindReportGeneral), winIdPack(KindReportPort), winIdPack(KindReportENetCh),
                   winIdPack(KindPort), winIdPack(KindNetArp)}) {
        Win x;
        x.w = m.open(id);
        QVERIFY(x.w);
        x.stats = qobject_cast<WReportPoll *>(x.w.data());
        x.port = qobject_cast<WDevPort *>(x.w.data());
        if (x.stats) {
            x.stats->setProperty("z740TestId", id);
            reply(m, x.stats, counting(1));
            reply(m, x.stats, counting(1));
        }
        wins << x;
    }
    int count = 1;
    const int steps = 300;
    for (int step = 0; step < steps; ++step) {
        QList<QRect> was;
        QList<QSize> wasUser;
        QList<bool> wasNormal;
        for (const Win &x : qAsConst(wins)) {
            was << x.w->geometry();
            wasUser << x.w->userSize();
            wasNormal << (!x.w->isMaximized() && !x.w->isMinimized());
        }
        const QSize roomBefore = m.room().size();
        const int act = int(rng.bounded(9));
        const int i = int(rng.bounded(wins.size()));
        Win &x = wins[i];
        // Which windows may change size on this act, and how.
        QList<bool> mayChange;
        for (int j = 0; j < wins.size(); ++j)
            mayChange << false;
        QString what;
        switch (act) {
        case 0: {
            // Another window made active takes over a maximised one's state.
            bool anyMaximised = false;
            for (const Win &y : qAsConst(wins))
                anyMaximised |= y.w->isMaximized();
            if (anyMaximised || x.w->isMinimized()) {
                --step;
                continue;
            }
            const QPoint by(int(rng.bounded(121)) - 60, int(rng.bounded(121)) - 60);
            m.area()->setActiveSubWindow(x.w);
            dragCorner(x.w, by);
            mayChange[i] = true;
            what = QStringLiteral("drag %1 by %2,%3").arg(i).arg(by.x()).arg(by.y());
            break;
        }
        case 1:
        case 2:
            if (!x.w->isMaximized() && !x.w->isMinimized()) {
                x.before = x.w->geometry();
                x.kept = true;
            }
            if (act == 1)
                x.w->showMaximized();
            else
                x.w->showMinimized();
            settle();
            mayChange[i] = true;
            what = QStringLiteral("%1 %2").arg(act == 1 ? "maximise" : "minimise").arg(i);
            break;
        case 3: {
            const bool sized = x.w->isMaximized() || x.w->isMinimized();
            x.w->showNormal();
            settle();
            mayChange[i] = true;
            what = QStringLiteral("restore %1").arg(i);
            // With another window maximised, the area shows the one it
            // activates maximised as well.
            if (sized && x.kept && !x.w->isMaximized())
                QVERIFY2(x.w->geometry() == x.before,
                         qPrintable(QStringLiteral("seed %1, step %2, %3: %4, before %5")
                                        .arg(seed).arg(step).arg(what, rectText(x.w->geometry()),
                                                                 rectText(x.before))));
            x.kept = false;
            break;
        }
        case 4:
            QVERIFY(arrange(m, rng.bounded(2) ? "tileAct" : "cascadeAct"));
            for (int j = 0; j < wins.size(); ++j) {
                mayChange[j] = true;
                wins[j].kept = false;
            }
            what = QStringLiteral("arrange");
            break;
        case 5: {
            const QSize main(800 + int(rng.bounded(801)), 600 + int(rng.bounded(401)));
            m.main.resize(main);
            settle();
            for (int j = 0; j < wins.size(); ++j) {
                mayChange[j] = true;
                wins[j].kept = false;
            }
            what = QStringLiteral("main window %1").arg(sizeText(main));
            break;
        }
        case 6:
            if (x.port) {
                QComboBox *modes = x.port->modePage()->modeBox;
                const int mode = int(rng.bounded(modes->count()));
                choose(modes, mode);
                what = QStringLiteral("port settings mode %1").arg(mode);
            } else if (x.stats && winIdKind(x.stats->property("z740TestId").toInt()) == KindReportPort) {
                x.portMode = quint8(rng.bounded(9));
                reply(m, x.stats, counting(count), x.portMode);
                reply(m, x.stats, counting(count), x.portMode);
                what = QStringLiteral("port statistics mode %1").arg(x.portMode);
            } else {
                --step;
                continue;
            }
            mayChange[i] = true;
            x.kept = false;
            break;
        default: {
            ++count;
            for (int j = 0; j < wins.size(); ++j) {
                if (!wins[j].stats)
                    continue;
                reply(m, wins[j].stats, counting(count), wins[j].portMode);
                mayChange[j] = true;
                wins[j].kept = false;
            }
            what = QStringLiteral("replies %1").arg(count);
            // The same records again: the same sizes.
            QList<QSize> first;
            for (const Win &y : qAsConst(wins))
                first << y.w->size();
            for (int j = 0; j < wins.size(); ++j)
                if (wins[j].stats)
                    reply(m, wins[j].stats, counting(count), wins[j].portMode);
            for (int j = 0; j < wins.size(); ++j)
                QVERIFY2(wins[j].w->size() == first[j],
                         qPrintable(QStringLiteral("seed %1, step %2, %3: window %4 is %5 on the same records "
                                                   "again, %6 on them first")
                                        .arg(seed).arg(step).arg(what).arg(j)
                                        .arg(sizeText(wins[j].w->size()), sizeText(first[j]))));
            break;
        }
        }
        const QString at = QStringLiteral("seed %1, step %2, %3").arg(seed).arg(step).arg(what);
        const bool areaChanged = m.room().size() != roomBefore;
        QStringList problems;
        for (int j = 0; j < wins.size(); ++j) {
            WWinSub *w = wins[j].w;
            QVERIFY(w);
            // Maximising one window restores another: a change of state.
            const bool normal = !w->isMaximized() && !w->isMinimized() && wasNormal[j];
            const QSize now = w->size();
            const QSize then = was[j].size();
            if (normal && now != then && !areaChanged && !mayChange[j])
                problems << QStringLiteral("window %1 changed size without a cause: %2, was %3")
                                .arg(j).arg(sizeText(now), sizeText(then));
            // A user's size stays while the area has the room for it.
            const QSize user = w->userSize();
            if (normal && user.isValid() && user == wasUser[j] && !mayChange[j] && then == user
                && user.width() <= m.room().width() && user.height() <= m.room().height() && now != user)
                problems << QStringLiteral("window %1 left the user's size %2: %3")
                                .arg(j).arg(sizeText(user), sizeText(now));
            // Fitting the same contents again gives the same size.
            if (!w->isMaximized() && !w->isMinimized()) {
                w->fitToContents();
                if (w->size() != now)
                    problems << QStringLiteral("window %1 fitted again: %2, was %3")
                                    .arg(j).arg(sizeText(w->size()), sizeText(now));
            }
        }
        problems << outOfArea(m);
        if (!problems.isEmpty())
            for (QMdiSubWindow *s : m.area()->subWindowList())
                problems << QStringLiteral("%1 at %2").arg(s->windowTitle(), rectText(s->geometry()));
        QVERIFY2(problems.isEmpty(), qPrintable(at + QStringLiteral(", area %1\n").arg(sizeText(m.room().size()))
                                                + problems.join('\n')));
    }
}


void TstWindowRule::hiddenPagesMoveNothing_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("drag");
    QTest::newRow("Приложения, left alone") << 0 << false;
    QTest::newRow("Приложения, dragged") << 0 << true;
    QTest::newRow("ARP, left alone") << 3 << false;
    QTest::newRow("ARP, dragged") << 3 << true;
}

// The network statistics window polling, its shown page steady while the
// tables of its hidden pages gain and lose rows on every poll: the window
// keeps its size, left alone or sized by the user (a window whose height
// went back and forth with what it did not show did).
void TstWindowRule::hiddenPagesMoveNothing()
{
    QFETCH(int, shown);
    QFETCH(bool, drag);
    MainArea m(ModeService, QSize(1400, 900));
    WReportPoll *w = openStats(m, winIdPack(KindReportENet));
    QVERIFY(w);
    const QByteArray steady = rowsOf(5);
    replySplit(m, w, shown, steady, steady);
    QVERIFY(w->pageCount() > 2);
    QVERIFY(showPage(w, quint32(shown)));
    if (drag) {
        m.area()->setActiveSubWindow(w);
        dragCorner(w, QPoint(-60, -50));
    }
    const QSize before = w->size();
    QStringList problems;
    for (int rows : {1, 24, 3, 17, 0, 24, 2, 12, 1}) {
        replySplit(m, w, shown, steady, rowsOf(rows));
        if (w->size() != before)
            problems << QStringLiteral("hidden pages of %1 rows: %2, before %3")
                            .arg(rows).arg(sizeText(w->size()), sizeText(before));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// The page shown gains and loses rows from poll to poll (its table keeps
// the place of a row taken out), its hidden pages steady: the window grows
// to show a new row and never gets smaller on a poll (one whose height
// went down again with the rows did). The user's next act (another tab and
// back, "Сброс") fits it as it holds then.
void TstWindowRule::pollsNeverShrink()
{
    MainArea m(ModeService, QSize(1400, 900));
    WReportPoll *w = openStats(m, winIdPack(KindReportENet));
    QVERIFY(w);
    const int arp = 3;
    replySplit(m, w, arp, rowsOf(4), rowsOf(4));
    QVERIFY(showPage(w, arp));
    const QSize first = w->size();
    Steady steady;
    steady.w = w;
    steady.check();
    QStringList problems;
    for (int rows : {10, 2, 16, 1, 20, 3, 0}) {
        replySplit(m, w, arp, rowsOf(rows), rowsOf(4));
        const QString p = steady.check();
        if (!p.isEmpty())
            problems << QStringLiteral("%1 rows: %2").arg(rows).arg(p);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    const QSize most = w->size();
    QVERIFY2(most.height() > first.height(), qPrintable(sizeText(most) + " after " + sizeText(first)));
    // Another tab and back; then "Сброс" and its replies: each time the
    // window is as a fit anew of what it holds gives it.
    QVERIFY(showPage(w, 0));
    QVERIFY(showPage(w, arp));
    QSize now = w->size();
    w->fitToContents();
    QCOMPARE(w->size(), now);
    w->startButton()->setChecked(true);
    m.log.takeRequests();
    w->resetButton()->click();
    const QList<TReportRequest> requests = m.log.takeRequests();
    w->startButton()->setChecked(false);
    QVERIFY(!requests.isEmpty());
    for (const TReportRequest &r : requests)
        answerTick(w, KindReportENet, {r}, r.command == arp ? rowsOf(0) : rowsOf(4), 0);
    settle();
    now = w->size();
    w->fitToContents();
    QCOMPARE(w->size(), now);
}

void TstWindowRule::nineTiledSideBySide_data()
{
    QTest::addColumn<QSize>("main");
    QTest::newRow("1400 x 900") << QSize(1400, 900);
    QTest::newRow("800 x 600") << QSize(800, 600);
}

// Nine windows, the statistics among them polling, and "Разместить все":
// no window lies over another, every button row is in view inside the
// area, and so it stays while the statistics poll.
void TstWindowRule::nineTiledSideBySide()
{
    QFETCH(QSize, main);
    MainArea m(ModeService, main);
    QList<WReportPoll *> polling;
    for (int id : nineWindows()) {
        QPointer<WWinSub> w = m.open(id);
        QVERIFY2(w, qPrintable(QString::number(id)));
        if (WReportPoll *stats = qobject_cast<WReportPoll *>(w.data())) {
            stats->setProperty("z740TestId", id);
            reply(m, stats, counting(1));
            reply(m, stats, counting(1));
            polling << stats;
        }
    }
    QCOMPARE(m.area()->subWindowList().size(), 9);
    QVERIFY(arrange(m, "tileAct"));
    for (int k = 2; k < 5; ++k) {
        for (WReportPoll *w : qAsConst(polling))
            reply(m, w, counting(k));
        const QStringList problems = overlaps(m) + outOfArea(m, true);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("poll %1, area %2\n").arg(k).arg(rectText(m.room()))
                                                + problems.join('\n')));
    }
}

void TstWindowRule::userSizeThroughSmallArea_data()
{
    QTest::addColumn<QString>("act");
    QTest::newRow("minimised") << QStringLiteral("minimise");
    QTest::newRow("maximised") << QStringLiteral("maximise");
    QTest::newRow("left as it is") << QString();
}

// A statistics window the user made 700 x 500 in a main window of
// 1400 x 900, minimised (or maximised, or left be), the main window made
// 800 x 600 and the window restored there, then the main window 1400 x 900
// again: the window has the user's 700 x 500 again.
void TstWindowRule::userSizeThroughSmallArea()
{
    QFETCH(QString, act);
    MainArea m(ModeService, QSize(1400, 900));
    WReportPoll *w = openStats(m, winIdPack(KindReportGeneral));
    QVERIFY(w);
    reply(m, w, zeros());
    reply(m, w, zeros());
    w->move(0, 0);
    settle();
    m.area()->setActiveSubWindow(w);
    const QSize user(700, 500);
    dragCorner(w, QPoint(user.width() - w->width(), user.height() - w->height()));
    QCOMPARE(w->size(), user);
    if (act == QLatin1String("minimise"))
        w->showMinimized();
    else if (act == QLatin1String("maximise"))
        w->showMaximized();
    settle();
    reply(m, w, zeros());
    m.main.resize(800, 600);
    settle();
    // Restored by its title bar's button, or as the main window's menu
    // bar restores a maximised window.
    if (w->isMinimized())
        clickTitleButton(w, QStyle::SC_TitleBarNormalButton);
    else
        w->showNormal();
    QVERIFY(!w->isMinimized() && !w->isMaximized());
    reply(m, w, zeros());
    const QSize room = m.room().size();
    QVERIFY2(w->size() == user.boundedTo(room),
             qPrintable(QStringLiteral("restored in an area of %1: %2").arg(sizeText(room), sizeText(w->size()))));
    m.main.resize(1400, 900);
    settle();
    reply(m, w, zeros());
    QVERIFY2(w->size() == user, qPrintable(QStringLiteral("in the larger main window again: %1, the user's %2")
                                               .arg(sizeText(w->size()), sizeText(user))));
}

QTEST_MAIN(TstWindowRule)
#include "tst_windowrule.moc"
