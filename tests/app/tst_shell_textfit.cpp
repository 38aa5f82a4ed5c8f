// Every window and dialog of the terminal as the user sees it: with the
// application's own style, font and Qt translations, each text must be
// readable whole in the room its window gives it.

#include "shellhelpers.h"
#include "tests/harness/windowharness.h"
#include "textfit.h"
#include "tests/harness/gapcheck.h"

#include "app/appsetup.h"
#include "app/cdevtree.h"
#include "app/clogedit.h"
#include "app/winkind.h"
#include "app/wservice.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "reports/common/wreportpoll.h"
#include "reports/port/treportport.h"
#include "tests/reports/reporttest.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "app/wlinkconnect.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTabWidget>

#include <memory>
#include <QTemporaryDir>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidgetItemIterator>

#include <cmath>

#include <cstring>

namespace {
// A window widened beyond the width it was built with keeps its button row
// and separators across it: what follows its width (button rows,
// separators) is as much wider, a row's buttons in the middle of it.
QStringList followProblems(QWidget *top)
{
    QStringList out;
    // A settings window's button row ("Сброс", "Сохранить", "Закрыть")
    // keeps its buttons about the middle of the window (its layout may put
    // them a few pixels off), and its separator spans the window but for a
    // margin, however wide the window grew.
    const QRect area = textfit::visibleArea(top);
    for (QPushButton *quit : top->findChildren<QPushButton *>()) {
        QWidget *row = quit->parentWidget();
        if (quit->text() != QStringLiteral("Закрыть") || !quit->isVisibleTo(top)
            || !harness::button(row, QStringLiteral("Сохранить")))
            continue;
        int left = top->width(), right = 0;
        for (QPushButton *b : row->findChildren<QPushButton *>()) {
            if (!b->isVisibleTo(top))
                continue;
            const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
            left = qMin(left, r.left() - area.left());
            right = qMax(right, r.right() + 1 - area.left());
        }
        if (qAbs(left - (area.width() - right)) > 20)
            out << QStringLiteral("%1: buttons off the middle, %2 px to the left, %3 px to the right")
                       .arg(textfit::who(row)).arg(left).arg(area.width() - right);
        for (QFrame *line : row->findChildren<QFrame *>()) {
            if (line->frameShape() == QFrame::HLine && line->isVisibleTo(top) && line->width() < area.width() - 44)
                out << QStringLiteral("%1: separator %2 px wide in %3 px").arg(textfit::who(line))
                           .arg(line->width()).arg(area.width());
        }
    }
    const int built = top->property("z740BuiltWidth").toInt();
    if (built <= 0)
        return out;
    const int grown = qMax(0, top->width() - built);
    for (QWidget *f : top->findChildren<QWidget *>()) {
        const QVariant base = f->property("z740FollowsWidth");
        if (!base.isValid() || !f->isVisibleTo(top))
            continue;
        // Inside a scrolling part, no wider than the part's view.
        int wide = base.toInt() + grown;
        for (QWidget *p = f->parentWidget(); p && p != top; p = p->parentWidget())
            if (QAbstractScrollArea *view = qobject_cast<QAbstractScrollArea *>(p->parentWidget()))
                if (view->viewport() == p)
                    wide = qMax(base.toInt(), qMin(wide, p->width()));
        if (f->width() != wide)
            out << QStringLiteral("%1: %2 px wide; built %3 px, the window grew by %4 px")
                       .arg(textfit::who(f)).arg(f->width()).arg(base.toInt()).arg(grown);
        int left = f->width(), right = 0;
        for (QPushButton *b : f->findChildren<QPushButton *>()) {
            if (!b->isVisibleTo(top))
                continue;
            left = qMin(left, b->x());
            right = qMax(right, b->geometry().right() + 1);
        }
        if (right > 0 && qAbs(left - (f->width() - right)) > 1)
            out << QStringLiteral("%1: buttons off the middle, %2 px to the left, %3 px to the right")
                       .arg(textfit::who(f)).arg(left).arg(f->width() - right);
    }
    return out;
}

// Whether the windows looked at now are held to leaving a character between
// what stands side by side and keeping off their edges (gapcheck.h): every
// child window and dialog of the terminal is; a message box is Qt's own.
bool gapsChecked = false;

// Shows a window, lets its layout run and returns what does not fit.
QStringList shownProblems(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
    if (w->layout())
        w->layout()->activate();
    QCoreApplication::processEvents();
    // On X a top-level window takes its size when the server confirms it,
    // which a busy server does late: give it that time (a window that never
    // gets the room its layout needs still fails below).
    if (w->isWindow() && w->layout()) {
        // The result is not needed: the checks below report a window that
        // never got its room.
        (void)QTest::qWaitFor([w] {
            const QSize need = w->layout()->totalMinimumSize();
            return w->width() >= need.width() && w->height() >= need.height();
        }, 2000);
        w->layout()->activate();
        QCoreApplication::processEvents();
    }
    QStringList out = textFitProblems(w) + followProblems(w);
    if (gapsChecked && !qobject_cast<QMessageBox *>(w))
        out << gapProblems(w);
    return out;
}

void addNew(QStringList &out, const QStringList &found, const QString &state = QString())
{
    for (const QString &p : found) {
        const QString line = state.isEmpty() ? p : state + ": " + p;
        if (!out.contains(line))
            out << line;
    }
}

// The same for every page of every tab widget of a window, each shown in
// turn as the user clicks through them; the page shown first is shown again.
QStringList everyPageProblems(QWidget *w)
{
    QStringList out = shownProblems(w);
    for (QTabWidget *tabs : w->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(w))
            continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            tabs->setCurrentIndex(i);
            addNew(out, shownProblems(w));
        }
        tabs->setCurrentIndex(shown);
    }
    return out;
}

// What a window holds now: every widget under it by class, and every tab
// title. A choice that changes it brings rows, pages or tabs of its own.
QStringList contentsOf(QWidget *w)
{
    QStringList out;
    for (QWidget *c : w->findChildren<QWidget *>())
        out << QString::fromLatin1(c->metaObject()->className()) + (c->isVisibleTo(w) ? "+" : "-");
    for (QTabWidget *tabs : w->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
    return out;
}

// Chooses item `i` of a combo box as the user does.
void choose(QComboBox *combo, int i)
{
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    QCoreApplication::processEvents();
}

// Every page of a window, then every choice of every combo box it shows, one
// after the other, the others as they are; where a choice changes what the
// window holds (a port mode with its model list and pages), the combo boxes
// of that state are gone through as well, down to `depth` choices deep.
void exploreChoices(QWidget *w, QStringList &out, const QString &state, int depth,
                    const QSet<QComboBox *> &chosen = {})
{
    addNew(out, everyPageProblems(w), state);
    if (depth == 0)
        return;
    QList<QPointer<QComboBox>> combos;
    for (QComboBox *combo : w->findChildren<QComboBox *>())
        if (combo->isVisibleTo(w) && combo->isEnabled() && !chosen.contains(combo))
            combos << combo;
    for (const QPointer<QComboBox> &combo : combos) {
        if (!combo || !combo->isVisibleTo(w) || !combo->isEnabled())
            continue;
        const int was = combo->currentIndex();
        const QStringList before = contentsOf(w);
        for (int i = 0; i < combo->count() && combo; ++i) {
            if (i == was)
                continue;
            const QString text = combo->itemText(i);
            choose(combo, i);
            const QString here = state.isEmpty() ? text : state + " > " + text;
            if (depth > 1 && contentsOf(w) != before)
                exploreChoices(w, out, here, depth - 1, QSet<QComboBox *>(chosen) << combo.data());
            else
                addNew(out, everyPageProblems(w), here);
        }
        if (combo && combo->currentIndex() != was)
            choose(combo, was);
    }
}
} // namespace

class TstShellTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void helperFindsCutTexts();
    void qtTextsAreRussian();
    void fontIsInstalled();
    void everyWindowKind_data();
    void everyWindowKind();
    void mainWindowPanels_data();
    void mainWindowPanels();
    void statisticsWindows_data();
    void statisticsWindows();
    void codecButtonsAtTheFoot();
    void roomyWindowsKeepTheirSize();
    void connectionDialog();
    void serviceDialog();
    void questionBoxes();

private:
    // Records the texts of every box the main window shows, after showing it.
    void watchBoxes();
    QStringList boxProblems;
    QStringList boxTexts;
    QTemporaryDir dir;

    // The main window that the rows of one walk share in one access mode:
    // building it anew for every window kind would cost more than the walk
    // of most kinds. A row that fails drops it, so that what it left open
    // cannot reach the next row.
    struct Shared {
        RequestLog log;
        TZ740 w;
    };
    std::unique_ptr<Shared> shared;
    QByteArray sharedFor; // the test function and the mode it was made for
    TZ740 &mainFor(int mode, bool withLog);
    void dropShared();
};

void TstShellTextFit::initTestCase()
{
    shellInitApp();
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    QVERIFY(dir.isValid());
    QFile fw(dir.filePath("fw.bin"));
    QVERIFY(fw.open(QIODevice::WriteOnly));
    fw.write(QByteArray(300, '\x5A'));
}

void TstShellTextFit::init()
{
    if (shared && !sharedFor.startsWith(QByteArray(QTest::currentTestFunction()) + ' '))
        dropShared();
    QSettings().clear();
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tz740-1z10.ini");
    boxProblems.clear();
    boxTexts.clear();
    watchBoxes();
}

void TstShellTextFit::cleanup()
{
    if (QTest::currentTestFailed())
        dropShared();
}

void TstShellTextFit::cleanupTestCase()
{
    dropShared();
}

void TstShellTextFit::watchBoxes()
{
    setMainBoxHook([this](QMessageBox *box) -> QAbstractButton * {
        boxTexts << box->text();
        const QStringList cut = shownProblems(box);
        for (const QString &c : cut)
            boxProblems << box->text() + ": " + c;
        box->hide();
        return nullptr;
    });
}

void TstShellTextFit::helperFindsCutTexts()
{
    // Each kind of text the check looks at, once with too little room and
    // once with enough.
    for (int room : {40, 400}) {
        QWidget top;
        top.setFixedSize(480, 300);
        QLabel label(QStringLiteral("Пользовательские настройки"), &top);
        label.setGeometry(0, 0, room, 20);
        QPushButton button(QStringLiteral("&Записать конфигурацию"), &top);
        button.setGeometry(0, 30, room, 23);
        QComboBox combo(&top);
        combo.addItem(QStringLiteral("Вручную (Статический)"));
        combo.setGeometry(0, 60, room, 20);
        QTreeWidget tree(&top);
        tree.setHeaderHidden(true);
        QTreeWidgetItem *group = new QTreeWidgetItem(&tree, QStringList("Аудио"));
        new QTreeWidgetItem(group, QStringList("Декодеры аудио"));
        tree.setGeometry(0, 90, room + 60, 100);
        const QStringList cut = shownProblems(&top);
        if (room == 400) {
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        } else {
            QCOMPARE(cut.size(), 4);
            QVERIFY(cut.at(0).contains("Пользовательские настройки"));
            QVERIFY(cut.at(1).contains("Записать конфигурацию"));
            QVERIFY(cut.at(2).contains("Вручную (Статический)"));
            QVERIFY(cut.at(3).contains("Декодеры аудио"));
        }
    }
}

void TstShellTextFit::qtTextsAreRussian()
{
    // Qt's own buttons and dialogs speak the interface's language whatever
    // the machine's locale is.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QString("Отмена"));
}

void TstShellTextFit::fontIsInstalled()
{
    // The application font resolves to an installed face of the same metrics
    // as the one the windows were laid out for.
    const QFontInfo info(QApplication::font());
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    QCOMPARE(QApplication::font().stretch(), 75);
}

namespace {
// The statistics windows: they show what the controller or the link reports,
// and are checked filled with their widest values on their own.
bool isStatistics(int kind)
{
    return (kind >= 19 && kind <= 25) || (kind >= 30 && kind <= 32);
}

// Every window the tree offers (every index and group), and every kind once
// more at index 0.
QList<int> windowIds(TZ740 &w)
{
    QSet<int> ids;
    for (int kind = 1; kind <= 32; ++kind) {
        ids.insert(TZ740::makeId(kind));
        for (int group = 0; group < 4; ++group)
            for (int index = 0; index < 16; ++index)
                if (w.itemOf(TZ740::makeId(kind, index, group)))
                    ids.insert(TZ740::makeId(kind, index, group));
    }
    QList<int> sorted = ids.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void settleClosed()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window shown with a new configuration, in access mode `mode`,
// large enough that its windows show whole: in a smaller area their
// contents scroll, which the window fit tests look at.
void startIn(TZ740 &w, int mode)
{
    w.resize(w.size().expandedTo(QSize(1100, 800)));
    w.show();
    w.newConfig();
    if (mode != ModeUser)
        w.setMode(mode);
}

// Files what was found in window `id` and closes it.
void closeWindow(TZ740 &w, int id, const QStringList &cut, QStringList &problems)
{
    for (const QString &c : cut)
        problems << QStringLiteral("window 0x%1: %2").arg(id, 0, 16).arg(c);
    w.slWinClose(id);
    settleClosed();
}

// A failure message is cut short: every fault is named on a line of its
// own as well.
QString listed(const QStringList &problems)
{
    for (const QString &p : problems)
        qWarning("%s", qPrintable(p));
    return problems.join('\n');
}
} // namespace

TZ740 &TstShellTextFit::mainFor(int mode, bool withLog)
{
    const QByteArray key = QByteArray(QTest::currentTestFunction()) + ' ' + QByteArray::number(mode);
    if (!shared || sharedFor != key) {
        dropShared();
        shared = std::make_unique<Shared>();
        if (withLog)
            shared->w.setLinkPort(&shared->log);
        startIn(shared->w, mode);
        sharedFor = key;
    }
    return shared->w;
}

void TstShellTextFit::dropShared()
{
    shared.reset();
    sharedFor.clear();
    settleClosed();
}

namespace {
const struct {
    const char *name;
    int mode;
} Modes[] = {{"defaults", ModeDefaults}, {"user", ModeUser}, {"firmware", ModeFirmware}, {"service", ModeService}};

// A row for every access mode and window kind, and for every index of the
// kinds whose windows are long to walk (the network channels, the radio
// ports): the walk through a window's pages and choices is a test of its
// own, so that no single test function runs for a large part of the tree.
// Index -1 takes every window of the kind.
void addModeKindRows(bool statistics)
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    for (const auto &m : Modes)
        for (int kind = 1; kind <= 32; ++kind) {
            if (isStatistics(kind) != statistics)
                continue;
            const int indexes = kind == KindNetCh ? 12 : kind == KindPort || kind == KindReportPort ? 2 : 0;
            if (indexes == 0)
                QTest::addRow("%s, kind %d", m.name, kind) << m.mode << kind << -1;
            for (int index = 0; index < indexes; ++index)
                QTest::addRow("%s, kind %d, index %d", m.name, kind, index) << m.mode << kind << index;
        }
}

// Window `id` belongs to the row of `kind` and `index`.
bool inRow(int id, int kind, int index)
{
    return (id & 0xFFFF) == kind && (index < 0 || ((id >> 16) & 0xFF) == index);
}
} // namespace

void TstShellTextFit::everyWindowKind_data()
{
    addModeKindRows(false);
}

void TstShellTextFit::everyWindowKind()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(int, index);
    TZ740 &w = mainFor(mode, false);
    QCOMPARE(w.mode(), mode);

    bool opened = false;
    QStringList problems;
    for (int id : windowIds(w)) {
        if (!inRow(id, kind, index))
            continue;
        if (kind == 3)
            WDevTaskFw::setTestFile(dir.filePath("fw.bin"));
        w.slWinOpen(id);
        WWinSub *sub = w.window(id);
        if (!sub)
            continue;
        opened = true;
        w.documentArea()->setActiveSubWindow(sub);
        gapsChecked = true;
        // Every page, every choice of every combo box and what those choices
        // bring (a port mode's model list, a model's pages).
        QStringList cut;
        exploreChoices(sub, cut, QString(), 3);
        // Fields read anew: after "Сброс", and after "Сохранить" when the
        // window is opened again.
        if (harness::click(sub, QStringLiteral("Сброс")))
            addNew(cut, everyPageProblems(sub), QStringLiteral("after Сброс"));
        if (harness::click(sub, QStringLiteral("Сохранить"))) {
            settleClosed();
            if (!w.window(id))
                w.slWinOpen(id);
            if (WWinSub *again = w.window(id)) {
                w.documentArea()->setActiveSubWindow(again);
                addNew(cut, everyPageProblems(again), QStringLiteral("after Сохранить"));
            }
        }
        gapsChecked = false;
        closeWindow(w, id, cut, problems);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(listed(problems)));
    QVERIFY2(boxProblems.isEmpty(), qPrintable(boxProblems.join('\n')));

    if (mode == ModeDefaults)
        return; // the defaults mode builds windows to store their defaults only
    // Nothing is left out unnoticed: every kind makes a window (at index 0
    // at least) except the reset, which is a question box (checked through
    // the box hook).
    if (kind == KindReset)
        QVERIFY(boxTexts.contains("Выполнить сброс контроллера ?"));
    else if (index <= 0)
        QVERIFY2(opened, qPrintable(QStringLiteral("window kind %1 did not open").arg(kind)));
}


void TstShellTextFit::mainWindowPanels_data()
{
    QTest::addColumn<int>("mode");
    for (const auto &m : Modes)
        QTest::newRow(m.name) << m.mode;
}

void TstShellTextFit::mainWindowPanels()
{
    // As the main window comes up (and once more after its layout and
    // scroll bars have settled): every item of the controller tree, all
    // opened, reads whole; the log panel shows whole lines, none cut at its
    // foot, with a few lines of the log in it.
    QFETCH(int, mode);
    TZ740 w;
    startIn(w, mode);
    QCOMPARE(w.mode(), mode);

    // The main window itself: the device tree in its panel.
    QVERIFY(w.controllerDock()->isVisible());
    QVERIFY(w.tree()->topLevelItemCount() > 1);
    const QStringList treeCut = shownProblems(&w);
    QVERIFY2(treeCut.isEmpty(), qPrintable(treeCut.join('\n')));

    for (int i = 0; i < 12; ++i)
        w.slLog(QStringLiteral("строка %1").arg(i));
    w.tree()->expandAll();
    QCoreApplication::processEvents();
    QVERIFY(QTest::qWaitFor([&w] { return w.tree()->isVisible() && w.logPanel()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    // Also in a window low enough for the tree to scroll; every text keeps
    // a character's room before the tree's edge.
    for (int height : {0, 360}) {
        if (height) {
            w.resize(w.width(), height);
            QCoreApplication::processEvents();
            QVERIFY(w.tree()->verticalScrollBar()->isVisible());
        }
        QStringList bad;
        textfit::checkTree(bad, w.tree());
        bad << treeEndProblems(w.tree());
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    }

    CLogEdit *log = w.logPanel();
    const QTextBlock first = log->document()->firstBlock();
    QVERIFY(first.layout() && first.layout()->lineCount() > 0);
    const qreal line = first.layout()->lineAt(0).height();
    // As it comes up, and at any height the user drags it to.
    for (int height : {0, 137, 151, 200}) {
        if (height) {
            w.resizeDocks({w.logDock()}, {height}, Qt::Vertical);
            QCoreApplication::processEvents();
        }
        const qreal room = log->viewport()->height() - 2 * log->document()->documentMargin();
        const qreal lines = room / line;
        QVERIFY2(lines >= 3, qPrintable(QString::number(lines)));
        // A part of a line a pixel high is no line cut in half.
        QVERIFY2(room - std::floor(lines) * line <= 1.0,
                 qPrintable(QStringLiteral("%1 px show %2 lines of %3 px").arg(room).arg(lines).arg(line)));
    }
}

namespace {
// Answers every request a statistics window sends with a record of `fill`
// bytes as long as a reply may be, the port record led by `head` (the port
// mode and model), and lets the window poll again: the pages its first
// replies bring ask for records of their own. The window was given `log` as
// its link.
void fillStatistics(RequestLog &log, WReportPoll *w, quint8 fill, const QByteArray &head)
{
    for (int round = 0; round < 3; ++round) {
        log.takeRequests();
        QMetaObject::invokeMethod(w, "slTmr");
        const QList<TReportRequest> now = log.takeRequests();
        for (const TReportRequest &r : now) {
            QByteArray payload(LinkMaxPayload, char(fill));
            if (r.code == 21 && r.command == 1)
                payload.replace(0, head.size(), head);
            QByteArray msg = replyMsg(r.code, r.command, r.index, payload.size(), payload);
            w->readData(msg);
        }
        QCoreApplication::processEvents();
    }
}
} // namespace

void TstShellTextFit::statisticsWindows_data()
{
    addModeKindRows(true);
}

void TstShellTextFit::statisticsWindows()
{
    // Every statistics window the tree offers, its pages filled with the
    // widest values a record can carry (all bits set; the high bit alone in
    // every byte, the widest signed values), the port window once for every
    // port mode: every page, as the user clicks through them, shows them
    // whole.
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(int, index);
    TZ740 &w = mainFor(mode, true);
    RequestLog &log = shared->log;
    QStringList problems;
    for (int id : windowIds(w)) {
        if (!inRow(id, kind, index))
            continue;
        QList<QByteArray> heads = {QByteArray()};
        if (kind == 20) {
            heads.clear();
            for (quint8 m : {PortRecordMode::Apx, PortRecordMode::Audio, PortRecordMode::Dm,
                             PortRecordMode::GmPanel, PortRecordMode::GmRadio, PortRecordMode::Handset,
                             PortRecordMode::Repeater, PortRecordMode::RadioIo, PortRecordMode::Off})
                heads << QByteArray(1, char(m)) + QByteArray(1, '\0');
        }
        for (const QByteArray &head : heads) {
            for (quint8 fill : {quint8(0xFF), quint8(0x88)}) {
                w.slWinOpen(id);
                WReportPoll *sub = qobject_cast<WReportPoll *>(w.window(id));
                if (!sub)
                    continue;
                w.documentArea()->setActiveSubWindow(sub);
                sub->startButton()->setChecked(true);
                fillStatistics(log, sub, fill, head);
                const QString state = QStringLiteral("fill %1%2").arg(fill, 2, 16, QLatin1Char('0'))
                                          .arg(head.isEmpty() ? QString() : QStringLiteral(", port mode %1").arg(int(quint8(head.at(0)))));
                QStringList cut;
                gapsChecked = true;
                addNew(cut, everyPageProblems(sub), state);
                gapsChecked = false;
                // Every tab reachable with one click: none behind arrows.
                addNew(cut, tabsOutOfView(sub), state);
                closeWindow(w, id, cut, problems);
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(listed(problems)));
}

void TstShellTextFit::codecButtonsAtTheFoot()
{
    // The codec, encoder, decoder and recorder windows keep their rows at
    // the top and their buttons at the foot, however little their rows
    // fill: nothing floats in the middle of the window.
    TZ740 w;
    startIn(w, ModeService);
    for (int id : {TZ740::makeId(11), TZ740::makeId(13), TZ740::makeId(14), TZ740::makeId(15), TZ740::makeId(16),
                   TZ740::makeId(17, 3), TZ740::makeId(18)}) {
        w.slWinOpen(id);
        WWinSub *sub = w.window(id);
        QVERIFY(sub);
        shownProblems(sub);
        const QRect area = textfit::visibleArea(sub);
        QAbstractButton *quit = harness::button(sub, QStringLiteral("Закрыть"));
        QVERIFY(quit);
        const QRect row(quit->parentWidget()->mapTo(sub, QPoint(0, 0)), quit->parentWidget()->size());
        const QString where = QStringLiteral("window 0x%1: buttons end %2 px above the foot")
                                  .arg(id, 0, 16).arg(area.bottom() - row.bottom());
        QVERIFY2(area.bottom() - row.bottom() <= 12, qPrintable(where));
        int top = area.height();
        for (QWidget *c : sub->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(sub) && !c->isWindow())
                top = qMin(top, c->y() - area.top());
        QVERIFY2(top <= 12, qPrintable(QStringLiteral("window 0x%1: rows start %2 px down").arg(id, 0, 16).arg(top)));
        w.slWinClose(id);
        settleClosed();
    }
}

void TstShellTextFit::roomyWindowsKeepTheirSize()
{
    // The room a window leaves between what it shows costs it no size its
    // content does not need: the trace window and the board window (without
    // the hash and the programming stamp of the firmware and service modes)
    // keep the size they are built with.
    TZ740 w;
    startIn(w, ModeUser);
    for (int kind : {int(KindTrace), int(KindBoard)}) {
        const int id = TZ740::makeId(kind);
        w.slWinOpen(id);
        WWinSub *sub = w.window(id);
        QVERIFY(sub);
        w.documentArea()->setActiveSubWindow(sub);
        const QStringList bad = shownProblems(sub);
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        QCOMPARE(sub->size(), QSize(410, 385));
        w.slWinClose(id);
        settleClosed();
    }
}

void TstShellTextFit::connectionDialog()
{
    TLinkCfg cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    TLink::setDefaults(cfg);
    TZ740 w;
    WLinkConnect dialog(&w, &cfg);
    QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
    QVERIFY(!combos.isEmpty());
    // Every choice of every combo box, one after the other: each page the
    // dialog switches to must fit as well, and keep its room.
    gapsChecked = true;
    QStringList cut;
    for (QComboBox *combo : combos) {
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            addNew(cut, shownProblems(&dialog), combo->itemText(i));
        }
    }
    gapsChecked = false;
    QVERIFY2(cut.isEmpty(), qPrintable(listed(cut)));
}

void TstShellTextFit::serviceDialog()
{
    TZ740 w;
    int level = 0;
    WService *dialog = new WService(&w, &level);
    gapsChecked = true;
    const QStringList cut = shownProblems(dialog);
    gapsChecked = false;
    dialog->close();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstShellTextFit::questionBoxes()
{
    TZ740 w;
    w.show();
    w.newConfig();
    w.slCreate();            // replace the configuration?
    w.slShut();              // drop the configuration?
    w.openFile(dir.filePath("missing.mcd")); // file warning
    QVERIFY(boxTexts.size() >= 3);
    QVERIFY2(boxProblems.isEmpty(), qPrintable(boxProblems.join('\n')));
}

QTEST_MAIN(TstShellTextFit)
#include "tst_shell_textfit.moc"
