// Main window: start-up state, window factory, close evaluation, device tree,
// modes, log panel, service-code dialog, about window, shutdown.

#include "shellhelpers.h"

#include "app/cdevtree.h"
#include "app/clogedit.h"
#include "app/tz740.h"
#include "app/winfo.h"
#include "app/wservice.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/tcfgimage.h"
#include "device/tdevdsc.h"
#include "device/wdevtask.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "link/tlinkmsg.h"
#include "tests/harness/taskport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cstring>

namespace {
// Shorthand for TZ740::makeId, so that most tests can name a window by kind alone: id(8) is kind
// 8, index 0, group 0. The index counts from zero while the captions count from one, so id(7, 2)
// is the window titled "IP 3".
int id(int kind, int index = 0, int group = 0)
{
    return TZ740::makeId(kind, index, group);
}

// Lists the direct children only, in tree order, so a comparison checks the order as well as the
// texts. The item must not be null.
QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

QStringList topTexts(QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

// Walks down the tree one caption at a time and returns the item for the last part. It gives null
// as soon as a part is not found, and also for an empty path. Of several siblings with the same
// caption the first is taken.
QTreeWidgetItem *findPath(QTreeWidget *tree, const QStringList &path)
{
    // A null cur stands for the invisible root: while it is null the candidates are the top-level
    // items, afterwards the children of the item found last.
    QTreeWidgetItem *cur = nullptr;
    for (const QString &part : path) {
        QTreeWidgetItem *next = nullptr;
        const int n = cur ? cur->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem *c = cur ? cur->child(i) : tree->topLevelItem(i);
            if (c->text(0) == part)
                next = c;
        }
        if (!next)
            return nullptr;
        cur = next;
    }
    return cur;
}

// Counts detach() calls and deletions of a child window.
class CountingWindow : public WWinSub
{
public:
    // The counter belongs to the test. The window keeps only the pointer, so the int has to stay
    // alive as long as detach() can still be called.
    CountingWindow(QWidget *parent, int winId, int *detached) : WWinSub(parent, winId, 410, 385), detached(detached) {}
    // Replaces the base method without calling it, so a call leaves no trace other than the count.
    void detach() override { ++*detached; }
    int id() const { return winId; }

private:
    int *detached;
};
} // namespace

// Each private slot is a test that QtTest runs in the order of declaration; a slot ending in _data
// supplies the rows for the slot of the same name. Nearly all tests build a TZ740 of their own and
// drive it through its slots and actions, so no window state passes from one to the next. What
// does outlast a single window is the global settings path, which init() sets again, and the
// message box hook, which a test that sets it has to clear.
class TstShellWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and again before each data row, unlike initTestCase(), which
    // runs once.
    void init();

    void startState();
    void panelToggle();

    void factoryOpenTwiceActivates();
    void factoryRefuses_data();
    void factoryRefuses();
    void factoryTitleAndIcon();
    void factoryResetAsks();
    void closeOnlyThroughMainWindow();
    void closeEvaluationNetName();
    void closeEvaluationServiceChannels();
    void serviceChannelsModeAtClose_data();
    void serviceChannelsModeAtClose();
    void serviceChannelsFollowUnnoticed_data();
    void serviceChannelsFollowUnnoticed();
    void closeEvaluationReadWithoutResult();
    void readResultTakenOnClose();
    void rebuildClosesTreeWindows();
    void taskWindowLifecycle();
    void endedTaskStaysUntilClosed();
    void runningWriteSurvivesRebuild();
    void readTakeOver_data();
    void readTakeOver();

    void treeShape_data();
    void treeShape();
    void tasksWithoutLink();
    void modeChangeWithoutConfig();

    void windowBaseCloseAndDetach();
    void windowBaseGrid();

    void logOrderAndFormat();
    void logClear();

    void serviceCodes_data();
    void serviceCodes();
    void serviceCodesMissingTable();
    void serviceDialogFixedSize();

    void aboutWindow();
    void aboutBuildDate_data();
    void aboutBuildDate();

    void connectionDialog();
    void shutdownWithDataWindowsOpen();
    void quitWithChangedConfig_data();
    void quitWithChangedConfig();
    void stopQuestionClosesWhenTaskEnds_data();
    void stopQuestionClosesWhenTaskEnds();
    void closeKeyWithChildFocused();
};

void TstShellWindows::initTestCase()
{
    shellInitApp();
}

void TstShellWindows::init()
{
    // serviceCodesMissingTable() points this path at a file of its own, and without the reset here
    // the tests after it would run on that file.
    TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/service.ini"));
}

// Checks the window before any configuration or link exists. The tree then holds just the empty
// task node, and the five actions that need a controller or a record are disabled.
void TstShellWindows::startState()
{
    TZ740 w;
    w.show();
    // A dock reports itself visible only while its main window is shown, so the visibility checks
    // below would mean nothing before this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(topTexts(w.tree()), QStringList() << "Задачи");
    QCOMPARE(w.tree()->topLevelItem(0)->childCount(), 0);
    QVERIFY(!w.controllerDock()->isVisible());
    QCOMPARE(w.controllerDock()->windowTitle(), QString(" Контроллер"));
    QVERIFY(w.logDock()->isVisible());
    for (const char *name : {"readAct", "writeAct", "resetAct", "saveAct", "saveAsAct"})
        QVERIFY2(!w.action(name)->isEnabled(), name);
    QVERIFY(w.action("userAct")->isChecked());
    QCOMPARE(w.mode(), int(ModeUser));
    QCOMPARE(w.windowTitle(), QString("Терминал TZ-740 1.1.0"));
    QVERIFY(!w.windowIcon().isNull());
    // The first letter of the expected text is a Latin C. Retyping it in Cyrillic looks the same
    // and makes the comparison fail.
    QCOMPARE(w.action("newAct")->statusTip(), QString("Cоздать файл конфигурации устройства"));
}

// The status tip names what the next trigger will do, not the present state: with the panel hidden
// it offers to show it, with the panel visible it offers to hide it.
void TstShellWindows::panelToggle()
{
    TZ740 w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction *act = w.action("logPanelAct");
    act->trigger();
    QVERIFY(!w.logDock()->isVisible());
    QCOMPARE(act->statusTip(), QString("Показать панель отчета программы"));
    QCOMPARE(act->text(), QString("&Отчёт"));
    act->trigger();
    QVERIFY(w.logDock()->isVisible());
    QCOMPARE(act->statusTip(), QString("Скрыть панель отчета программы"));
    w.slShowPanels(7); // nothing
    QVERIFY(w.logDock()->isVisible());
}

void TstShellWindows::factoryOpenTwiceActivates()
{
    TZ740 w;
    w.show();
    // Kind 8 edits the configuration record and is refused without one, so a record has to be
    // created before the window is asked for.
    w.newConfig();
    w.slWinOpen(id(8));
    WWinSub *first = w.window(id(8));
    QVERIFY(first);
    w.slWinOpen(id(29));
    QVERIFY(w.window(id(29)));
    // The cast gives both sides of the comparison the same pointer type, which QCOMPARE requires.
    QCOMPARE(w.documentArea()->activeSubWindow(), static_cast<QMdiSubWindow *>(w.window(id(29))));
    w.slWinOpen(id(8));
    // The same pointer shows that the second request brought the existing window to the front and
    // built no new one; the count of 2 in the next line confirms it.
    QCOMPARE(w.window(id(8)), first);
    QCOMPARE(w.documentArea()->subWindowList().size(), 2);
    QCOMPARE(w.documentArea()->activeSubWindow(), static_cast<QMdiSubWindow *>(first));
}

// The index rows each take the first value past the end: channels run 0 to 11, ports 0 to 1,
// encoders 0 to 3 and decoders 0 to 7. They have a configuration loaded, so that the index is the
// reason for the refusal and not a missing record.
void TstShellWindows::factoryRefuses_data()
{
    QTest::addColumn<int>("winId");
    QTest::addColumn<bool>("withConfig");
    QTest::newRow("kind 0") << id(0) << true;
    QTest::newRow("kind 33") << id(33) << true;
    QTest::newRow("kind 65535") << id(0xFFFF) << true;
    QTest::newRow("channel 12") << id(7, 12) << true;
    QTest::newRow("port 2") << id(12, 2) << true;
    QTest::newRow("input 2") << id(13, 2) << true;
    QTest::newRow("output 1 of 2") << id(14, 2) << true;
    QTest::newRow("output 2 of 2") << id(15, 2) << true;
    QTest::newRow("encoder 4") << id(16, 4) << true;
    QTest::newRow("decoder 8") << id(17, 8) << true;
    QTest::newRow("settings without record") << id(8) << false;
    QTest::newRow("board without record") << id(28) << false;
    QTest::newRow("write without record") << id(2) << false;
}

void TstShellWindows::factoryRefuses()
{
    QFETCH(int, winId);
    QFETCH(bool, withConfig);
    // Declared before the window, so it is destroyed after it and can still take a box raised
    // while the window goes down. The test needs it to show that a refusal is silent: no window
    // and no message.
    BoxAnswerer boxes;
    TZ740 w;
    if (withConfig)
        w.newConfig();
    w.slWinOpen(winId);
    QVERIFY(w.openWindowIds().isEmpty());
    QVERIFY(w.documentArea()->subWindowList().isEmpty());
    QVERIFY(boxes.seen.isEmpty());
}

// Opens windows in both ways, by id and by activating a tree item. The item leads to the same
// window as its id does, so the monitor item of port 2 must produce the window id(26, 3).
void TstShellWindows::factoryTitleAndIcon()
{
    TZ740 w;
    w.newConfig();
    w.slWinOpen(id(7, 2));
    WWinSub *win = w.window(id(7, 2));
    QVERIFY(win);
    QCOMPARE(win->windowTitle(), QString("Сеть - Порт 1,2 - IP 3"));
    QVERIFY(!win->windowIcon().isNull());
    QTreeWidgetItem *item = findPath(w.tree(), {"Монитор", "Порт 2", "Аудио выход"});
    QVERIFY(item);
    w.slOpenItem(item, 0);
    QVERIFY(w.window(id(26, 3)));
    QCOMPARE(w.window(id(26, 3))->windowTitle(), QString("Монитор - Порт 2 - Аудио выход"));
    // A group opens nothing.
    const int before = w.openWindowIds().size();
    // The count is compared with the one taken just before, since two windows are already open at
    // this point.
    w.slOpenItem(findPath(w.tree(), {"Сеть"}), 0);
    QCOMPARE(w.openWindowIds().size(), before);
}

// Kind 4 is a command and not a window. The factory asks for confirmation and, on OK, sends the
// reset request, so no window id appears in either case.
void TstShellWindows::factoryResetAsks()
{
    BoxAnswerer boxes;
    TZ740 w;
    boxes.answers << "Cancel";
    w.slWinOpen(id(4));
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.first().text, QString("Выполнить сброс контроллера ?"));
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Warning);
    QVERIFY(w.openWindowIds().isEmpty());
    const QString logBefore = w.logPanel()->toPlainText();
    // Cancel must leave no trace at all. The empty log here is also what makes the check after OK
    // meaningful, because any text found then comes from the refused request.
    QCOMPARE(logBefore, QString());
    // OK without a link: the refused request is logged.
    boxes.answers << "OK";
    w.slWinOpen(id(4));
    QVERIFY(w.openWindowIds().isEmpty());
    QVERIFY(!w.logPanel()->toPlainText().isEmpty());
}

// Follows a close from the child window to the main window. The child does not close by itself: it
// reports the wish, and the main window takes it out of its list and out of the document area at
// once but deletes it later. The delay matters because the request comes from within a call on the
// child itself.
void TstShellWindows::closeOnlyThroughMainWindow()
{
    TZ740 w;
    w.show();
    w.newConfig();
    w.slWinOpen(id(9));
    QPointer<WWinSub> win = w.window(id(9));
    QVERIFY(win);
    QVERIFY(win->isVisible());
    // A title-bar close: the main window removes it within the call.
    win->close();
    QVERIFY(!w.window(id(9)));
    QVERIFY(!w.documentArea()->subWindowList().contains(win.data()));
    QVERIFY(win); // deleted later, not at once
    // A second request for the same id does nothing.
    w.slWinClose(id(9));
    // Deferred deletions wait for the event loop, which does not run between two statements of a
    // test. Delivering them by hand lets the QPointer show whether the window has really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(win.isNull());

    // "Закрыть" of the document area ends the same way.
    w.slWinOpen(id(10));
    QPointer<WWinSub> phy = w.window(id(10));
    // The action works on the active window of the area, so the target is made active first.
    w.documentArea()->setActiveSubWindow(phy);
    w.action("closeAct")->trigger();
    QVERIFY(!w.window(id(10)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(phy.isNull());
}

// The caption of the controller panel is brought up to date when the window of the network name
// closes. The test changes the record behind the open window, so the new caption can only come
// from the record as it stands at the close.
void TstShellWindows::closeEvaluationNetName()
{
    TZ740 w;
    w.newConfig();
    w.slWinOpen(id(6));
    QVERIFY(w.window(id(6)));
    // Clearing the whole field first leaves no rest of a longer default name behind the new one.
    std::memset(w.config()->net.netName, 0, sizeof(w.config()->net.netName));
    std::strcpy(w.config()->net.netName, "gate-17");
    w.window(id(6))->close();
    QCOMPARE(w.controllerDock()->windowTitle(), QString("gate-17"));
    // 64 bytes without a zero byte are read to the end of the field only.
    std::memset(w.config()->net.netName, 'x', sizeof(w.config()->net.netName));
    // Marks the byte behind the field: a read that ran on would return the y after the 64 x
    // characters and the comparison would fail.
    w.config()->net.rest[0] = 'y';
    QCOMPARE(w.netName(), QString(64, 'x'));
}

// Outside the service mode one window stands for channels 8 to 11, so closing it copies the record
// of channel 8 over 9, 10 and 11. In the service mode each channel has its own window and nothing
// is copied.
void TstShellWindows::closeEvaluationServiceChannels()
{
    for (int mode : {int(ModeUser), int(ModeService)}) {
        TZ740 w;
        w.newConfig();
        if (mode == ModeService)
            w.setMode(ModeService);
        quint8 *rec = w.config()->data();
        // Each channel is filled with a value of its own, 0x17 for channel 7 up to 0x1B for
        // channel 11, so a byte found later tells which channel it came from. Channel 7 is filled
        // only to reveal a copy that starts too low.
        for (int ch = 7; ch < 12; ++ch)
            std::memset(rec + CfgMap::NetChOffset + CfgMap::NetChSize * ch, 0x10 + ch, CfgMap::NetChSize);
        rec[CfgMap::MuxOffset] = 0xC3; // the first byte after channel 11
        w.slWinOpen(id(7, 8, 2));
        QVERIFY(w.window(id(7, 8, 2)));
        w.slWinClose(id(7, 8, 2));
        for (int ch = 9; ch < 12; ++ch) {
            const quint8 *p = rec + CfgMap::NetChOffset + CfgMap::NetChSize * ch;
            // For channel 10, for instance, the service mode must leave 0x1A, while the user mode
            // must leave 0x18, the value of channel 8.
            const quint8 expect = mode == ModeService ? quint8(0x10 + ch) : quint8(0x18);
            for (int i = 0; i < CfgMap::NetChSize; ++i)
                QCOMPARE(int(p[i]), int(expect));
        }
        // Channel 7 and the byte after channel 11 are untouched.
        const quint8 *ch7 = rec + CfgMap::NetChOffset + CfgMap::NetChSize * 7;
        for (int i = 0; i < CfgMap::NetChSize; ++i)
            QCOMPARE(int(ch7[i]), 0x17);
        QCOMPARE(int(rec[CfgMap::MuxOffset]), 0xC3);
    }
}

namespace {
// Channels `from`-11 each filled with a byte of their own (0x10 + channel).
void markChannels(TZ740 &w, int from)
{
    // The pointer leads into the live record of the window, so the markers bypass the editing
    // windows. Where a test needs the record to count as unchanged, it has to save after calling
    // this.
    quint8 *rec = w.config()->data();
    for (int ch = from; ch < 12; ++ch)
        std::memset(rec + CfgMap::NetChOffset + CfgMap::NetChSize * ch, 0x10 + ch, CfgMap::NetChSize);
}

// Channels 9-11 as markChannels left them.
bool channelsUntouched(TZ740 &w)
{
    // Checks 9 to 11 only, so it can be used whether the marking began at channel 7 or at 9.
    const quint8 *rec = w.config()->data();
    for (int ch = 9; ch < 12; ++ch)
        for (int i = 0; i < CfgMap::NetChSize; ++i)
            if (rec[CfgMap::NetChOffset + CfgMap::NetChSize * ch + i] != 0x10 + ch)
                return false;
    return true;
}

// Channels 9-11 each a copy of channel 8.
bool channelsFollow(TZ740 &w)
{
    const quint8 *rec = w.config()->data();
    // Compares with channel 8 as it is now and not with a fixed marker, so it also works where
    // channel 8 kept its default contents. After markChannels() this and channelsUntouched()
    // cannot both be true, since the markers of 9, 10 and 11 differ from each other.
    const quint8 *ch8 = rec + CfgMap::NetChOffset + CfgMap::NetChSize * 8;
    for (int ch = 9; ch < 12; ++ch)
        if (std::memcmp(rec + CfgMap::NetChOffset + CfgMap::NetChSize * ch, ch8, CfgMap::NetChSize) != 0)
            return false;
    return true;
}
} // namespace

// A switch of the mode closes the window of channel 8 after the switch: the
// mode then in force decides whether channels 9-11 take its record.
void TstShellWindows::serviceChannelsModeAtClose_data()
{
    // The mode in which the window was opened must not matter. Only the second column decides: a
    // switch to the service mode copies nothing, a switch to either of the other two copies.
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("switched");
    QTest::addColumn<bool>("copied");
    QTest::newRow("user, then service") << int(ModeUser) << int(ModeService) << false;
    QTest::newRow("service, then user") << int(ModeService) << int(ModeUser) << true;
    QTest::newRow("user, then firmware") << int(ModeUser) << int(ModeFirmware) << true;
    QTest::newRow("firmware, then service") << int(ModeFirmware) << int(ModeService) << false;
}

void TstShellWindows::serviceChannelsModeAtClose()
{
    QFETCH(int, opened);
    QFETCH(int, switched);
    QFETCH(bool, copied);
    TZ740 w;
    w.newConfig();
    // Set before the window is opened, because a change of mode closes the windows that belong to
    // the tree.
    w.setMode(opened);
    markChannels(w, 7);
    w.slWinOpen(id(7, 8, 2));
    QVERIFY(w.window(id(7, 8, 2)));
    w.setMode(switched);
    QVERIFY(!w.window(id(7, 8, 2)));
    QCOMPARE(channelsFollow(w), copied);
    // Checked besides the line above so that a partial copy fails too: with one channel
    // overwritten and two left alone, both helpers would return false.
    QCOMPARE(channelsUntouched(w), !copied);
}

// Channels 9-11 taking the record of channel 8 is no change of the user's:
// quitting after it asks nothing.
void TstShellWindows::serviceChannelsFollowUnnoticed_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Закрыть") << "Закрыть";
    QTest::newRow("Сохранить") << "Сохранить";
}

// The window is left by one of its two buttons, and both lead to the copy into channels 9 to 11.
// The copy does change bytes of the record, yet the quit that follows must treat the record as
// saved.
void TstShellWindows::serviceChannelsFollowUnnoticed()
{
    QFETCH(QString, button);
    QTemporaryDir dir;
    BoxAnswerer boxes;
    // Should the question appear after all, this answer refuses the quit, so the test fails on the
    // recorded text and goes no further. In a good run it stays unused.
    boxes.answers << "Нет";
    // Created on the heap because a main window that closes deletes itself; the QPointer shows
    // that it did.
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->newConfig();
    // Channel 8 as the defaults have it: "Сохранить" stores it unchanged.
    markChannels(*w, 9);
    // Saved as it is: nothing changed since.
    QVERIFY(w->saveFile(dir.filePath("channels.mcd")));
    w->slWinOpen(id(7, 8, 2));
    WWinSub *channel = w->window(id(7, 8, 2));
    QVERIFY(channel);
    QPushButton *press = nullptr;
    for (QPushButton *b : channel->findChildren<QPushButton *>())
        if (b->text() == button)
            press = b;
    QVERIFY(press);
    press->click();
    QVERIFY(!w->window(id(7, 8, 2)));
    // Makes sure the copy took place. Without it the quit would be silent simply because nothing
    // had changed.
    QVERIFY(channelsFollow(*w));
    const bool quit = w->close();
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(quit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

// A read without a link ends with no record, and closing its window must not touch the
// configuration, the status bar or the user's attention.
void TstShellWindows::closeEvaluationReadWithoutResult()
{
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    // The constructor copies the bytes, so the comparison below is with the former contents and
    // not with the record itself.
    const QByteArray before(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize);
    w.slWinOpen(id(1));
    QVERIFY(w.window(id(1)));
    w.slWinClose(id(1));
    // A result would be taken over only after the closing call has returned, so the event queue
    // has to run before the absence of a change proves anything.
    QCoreApplication::processEvents();
    QVERIFY(w.config());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize), before);
    QVERIFY(w.statusBar()->currentMessage().isEmpty());
    QVERIFY(boxes.seen.isEmpty());
}

// The record read reaches the main window when the window of the read
// closes, not when the read ends: the window stays meanwhile, and the
// record stays with it.
void TstShellWindows::readResultTakenOnClose()
{
    // Serves as the memory of the controller. A temporary main window fills in the defaults and is
    // gone before the real one is built.
    TDevCfg controllerCfg;
    {
        TZ740 builder;
        builder.defaultConfig(&controllerCfg);
    }
    // A marker by which the record read from the controller can be told from a freshly created
    // default one.
    controllerCfg.mux.raw[3] = 0xA5;
    // Declared before the main window, which is handed its address, so the port is destroyed last.
    harness::EmuPort controller;
    harness::prepareForTasks(controller);
    controller.setMemory(TCfgImage::build(controllerCfg.data(), QDateTime::currentDateTime()));
    BoxAnswerer boxes;
    TZ740 w;
    w.setLinkPort(&controller);
    w.slWinOpen(id(1));
    WDevTaskRd *read = dynamic_cast<WDevTaskRd *>(w.window(id(1)));
    QVERIFY(read);
    int handed = 0;
    QByteArray record;
    // Connected before the task runs, so a record handed over too early would be counted as well.
    // The bytes are copied because the reference is only relied on during the call.
    connect(read, &WDevTaskRd::sgRead, this, [&](const TDevCfg &r) {
        ++handed;
        record = QByteArray(reinterpret_cast<const char *>(r.data()), CfgMap::TotalSize);
    });
    QVERIFY(harness::runTask(controller, read));
    QCOMPARE(int(read->state()), int(WDevTaskRd::StRead));
    // Gives anything queued by the end of the task a chance to arrive. The zero below therefore
    // means that nothing was sent, not that it was still on its way.
    QCoreApplication::processEvents();
    QCOMPARE(handed, 0);
    QVERIFY(!w.config());
    QVERIFY(w.statusBar()->currentMessage().isEmpty());

    w.slWinClose(id(1));
    QCOMPARE(handed, 1);
    QCOMPARE(w.statusBar()->currentMessage(), QString("Прочитана конфигурация"));
    // Taken once the call that closed the window has returned.
    QVERIFY(!w.config());
    QTRY_VERIFY(w.config());
    QCOMPARE(int(w.config()->mux.raw[3]), 0xA5);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize), record);
    // The first 109 bytes of the record are the descriptor reported by the controller and do not
    // come from the stored image.
    QCOMPARE(record.left(109), controller.descriptor());
    QVERIFY(boxes.seen.isEmpty());
}

// Windows opened from the tree depend on it and are closed when it is rebuilt; the about window
// has no tree item and stays. The change of mode is used here as the trigger for the rebuild.
void TstShellWindows::rebuildClosesTreeWindows()
{
    TZ740 w;
    w.newConfig();
    w.slWinOpen(id(8));
    w.slWinOpen(id(21));
    w.slWinOpen(id(29));
    QPointer<WWinSub> mux = w.window(id(8));
    // Emptied so that the two lines counted below come from the change of mode alone.
    w.logPanel()->clear();
    w.setMode(ModeService);
    QVERIFY(!w.window(id(8)));
    QVERIFY(!w.window(id(21)));
    QVERIFY(w.window(id(29)));
    QCOMPARE(w.logPanel()->toPlainText().count("Загружена конфигурация контроллера Z-740"), 2);
    QVERIFY(!w.action("userAct")->isChecked());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(mux.isNull());
    w.slServiceUser();
    QCOMPARE(w.mode(), int(ModeUser));
    QVERIFY(w.action("userAct")->isChecked());
    // Triggering the checked action again keeps it checked.
    w.action("userAct")->trigger();
    // A checkable action would normally lose its mark when triggered again, but one of the modes
    // has to stay marked.
    QVERIFY(w.action("userAct")->isChecked());
    QCOMPARE(w.mode(), int(ModeUser));
}

void TstShellWindows::taskWindowLifecycle()
{
    // A controller that takes every request and never answers: the task
    // stays running.
    harness::EmuPort port;
    // Needed for a window closed in mid-task: with an answering controller the read could end
    // first.
    QVERIFY(port.setKnob("silent", "all"));
    {
        TZ740 w;
        w.setLinkPort(&port);
        w.slWinOpen(id(1));
        QPointer<WWinSub> task = w.window(id(1));
        QVERIFY(task);
        // One registration with the link and one request in its log: the task starts as soon as
        // its window opens, without a further click.
        QCOMPARE(port.adds, 1);
        QCOMPARE(port.log.size(), 1);
        // Its log lines reach the panel.
        QMetaObject::invokeMethod(task, "sgLog", Q_ARG(QString, QString("task line")));
        QVERIFY(w.logPanel()->toPlainText().contains("-> task line"));
        // Closed twice: unregistered once, deleted later.
        w.slWinClose(id(1));
        w.slWinClose(id(1));
        // The task is taken off the link at the close and not at the deletion, so the link no
        // longer holds it during the time it waits to be deleted. The second close finds no window
        // and does nothing.
        QCOMPARE(port.removes, 1);
        QVERIFY(task);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(task.isNull());
        // The destructor runs in between and must not unregister the task a second time.
        QCOMPARE(port.removes, 1);
        // Nothing was read: no configuration appears.
        QCoreApplication::processEvents();
        QVERIFY(!w.config());
    }
}

// Separates what may end a running write from what may not. A rebuild of the tree or a change of
// mode leaves it alone without asking; quitting, dropping or recreating the configuration and
// closing all windows ask first.
void TstShellWindows::runningWriteSurvivesRebuild()
{
    harness::EmuPort port;
    QVERIFY(port.setKnob("silent", "all"));
    {
        BoxAnswerer boxes;
        TZ740 w;
        w.setLinkPort(&port);
        w.newConfig();
        w.slWinOpen(id(2));
        QPointer<WWinSub> write = w.window(id(2));
        QVERIFY(write);
        QVERIFY(!static_cast<WDevTask *>(write.data())->isFinished());
        w.slWinOpen(id(8));

        // A rebuild closes the settings window and keeps the running write.
        w.buildTree(true);
        QVERIFY(!w.window(id(8)));
        QVERIFY(w.window(id(2)));
        QVERIFY(boxes.seen.isEmpty());

        // A mode change rebuilds the tree and keeps the write: nothing to ask.
        w.setMode(ModeService);
        QCOMPARE(w.mode(), int(ModeService));
        QVERIFY(boxes.seen.isEmpty());
        QCOMPARE(w.window(id(2)), write.data());
        QVERIFY(!static_cast<WDevTask *>(write.data())->isFinished());

        // Every operation that would end it asks first; "&Нет" keeps it.
        boxes.answers << "&Нет";
        // The window lives on the stack here, which works because this quit is refused; an
        // accepted one would make the window delete itself.
        QVERIFY(!w.close()); // quitting the program
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen.at(0).text, QString("Выполняется запись конфигурации в контроллер. Прервать ?"));
        // Two questions in a row: the first about dropping the configuration, the second about
        // stopping the write. Refusing the second also keeps the configuration that the first had
        // given up. The "a" of this answer is a Latin letter, while the one for slCreate() below
        // is Cyrillic, so the two strings are not the same.
        boxes.answers << "Дa" << "&Нет";
        w.slShut();
        QVERIFY(w.config());
        boxes.answers << "Да" << "&Нет";
        w.slCreate();
        QVERIFY(w.window(id(2)));
        // One question from the quit, two from slShut() and two from slCreate().
        QCOMPARE(boxes.seen.size(), 5);

        // "Окно ▸ Закрыть все" asks the same; "&Нет" (also the default)
        // closes nothing, "&Да" ends the write and closes every window.
        w.slWinOpen(id(8));
        QVERIFY(w.window(id(8)));
        // The empty entry queues no answer, so the second pass ends on the default button of the
        // box and must have the same result as an explicit refusal.
        for (const QString &answer : {QString("&Нет"), QString()}) {
            if (!answer.isEmpty())
                boxes.answers << answer;
            w.action("closeAllAct")->trigger();
            QCOMPARE(boxes.seen.last().text, QString("Выполняется запись конфигурации в контроллер. Прервать ?"));
            QCOMPARE(w.window(id(2)), write.data());
            QVERIFY(w.window(id(8)));
        }
        QCOMPARE(boxes.seen.size(), 7);
        boxes.answers << "&Да";
        w.action("closeAllAct")->trigger();
        // The five above, two refusals from the loop and this consent. The same consent
        // unregisters the write, hence the first removal from the port.
        QCOMPARE(boxes.seen.size(), 8);
        QVERIFY(w.openWindowIds().isEmpty());
        QVERIFY(w.config());
        QCOMPARE(port.removes, 1);

        // "&Да" ends it, then the configuration is dropped.
        w.slWinOpen(id(2));
        QVERIFY(w.window(id(2)));
        boxes.answers << "Дa" << "&Да";
        w.slShut();
        QVERIFY(!w.window(id(2)));
        QVERIFY(!w.config());
        // The second write was registered anew and removed on its own account, which makes two
        // removals in all.
        QCOMPARE(port.removes, 2);
    }
}

void TstShellWindows::endedTaskStaysUntilClosed()
{
    // Tasks that fail at once (the link takes nothing): their windows stay
    // through rebuilds and mode changes until the user closes them, and
    // asking for the task again starts it anew in place of the ended one.
    harness::EmuPort port;
    // Every request is refused, so a task has already failed when slWinOpen() returns and the test
    // needs no waiting.
    port.accept = false;
    {
        BoxAnswerer boxes;
        TZ740 w;
        w.setLinkPort(&port);
        w.newConfig();
        for (int kind : {1, 2}) {
            w.slWinOpen(id(kind));
            WDevTask *task = dynamic_cast<WDevTask *>(w.window(id(kind)));
            QVERIFY(task);
            QVERIFY(task->isFinished());
            // Minus one means that the window does not close by itself. A successful task has a
            // delay instead, so only a failure waits for the user to see it.
            QCOMPARE(task->closeDelay(), -1);
        }
        QPointer<WWinSub> read = w.window(id(1));
        QPointer<WWinSub> write = w.window(id(2));
        w.buildTree(true);
        w.setMode(ModeService);
        w.updateTasks();
        QCOMPARE(w.window(id(1)), read.data());
        QCOMPARE(w.window(id(2)), write.data());
        QVERIFY(boxes.seen.isEmpty()); // an ended task is not asked about

        w.slWinOpen(id(2));
        QVERIFY(w.window(id(2)));
        // The ended task is still waiting for its deferred deletion, so its address cannot have
        // been reused and a different pointer proves a new window.
        QVERIFY(w.window(id(2)) != write.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(write.isNull());
        // One refusal for the read, one for the first write and one for the write started again.
        // The rebuild, the change of mode and updateTasks() added none, so they restarted nothing.
        QCOMPARE(port.refused, 3);
        QVERIFY(port.log.isEmpty());

        // The user's close removes it.
        static_cast<WDevTask *>(w.window(id(1)))->findChild<QPushButton *>()->click();
        QVERIFY(!w.window(id(1)));
    }
}

// An empty answer means that no question is expected. That is so with no record loaded, and in the
// service mode, where a loaded record is replaced without asking.
void TstShellWindows::readTakeOver_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("user, no record") << int(ModeUser) << false << "" << true;
    QTest::newRow("user, keep") << int(ModeUser) << true << "&Нет" << false;
    QTest::newRow("user, replace") << int(ModeUser) << true << "&Да" << true;
    QTest::newRow("firmware, keep") << int(ModeFirmware) << true << "&Нет" << false;
    QTest::newRow("service, no question") << int(ModeService) << true << "" << true;
}

// Follows a whole read, from its start to the replacement of the record or the user's refusal. The
// task window is not closed by the test here; it goes by itself after the success, and that close
// hands over the record.
void TstShellWindows::readTakeOver()
{
    QFETCH(int, mode);
    QFETCH(bool, loaded);
    QFETCH(QString, answer);
    QFETCH(bool, replaced);

    // The controller holds a default configuration with a marker.
    TDevCfg controllerCfg;
    {
        TZ740 builder;
        builder.defaultConfig(&controllerCfg);
    }
    controllerCfg.mux.raw[3] = 0xA5;
    harness::EmuPort controller;
    controller.setMemory(TCfgImage::build(controllerCfg.data(), QDateTime::currentDateTime()));
    {
        BoxAnswerer boxes;
        if (!answer.isEmpty())
            boxes.answers << answer;
        TZ740 w;
        w.setLinkPort(&controller);
        w.show();
        w.setMode(mode);
        if (loaded)
            w.newConfig();
        // Copied before the read starts, since a replacement would change or free the record
        // behind the pointer. It stays empty when there is no record yet.
        const QByteArray before = w.config() ? QByteArray(reinterpret_cast<const char *>(w.config()->data()), 7200)
                                             : QByteArray();
        if (loaded)
            w.slWinOpen(id(8));
        w.slWinOpen(id(29));
        w.slWinOpen(id(1));
        QVERIFY(w.window(id(1)));
        // The task closes itself 500 ms after its success.
        QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), 10000);
        QCOMPARE(w.statusBar()->currentMessage(), QString("Прочитана конфигурация"));
        QCoreApplication::processEvents();
        QVERIFY(w.config());
        const QByteArray after(reinterpret_cast<const char *>(w.config()->data()), 7200);
        if (replaced) {
            QCOMPARE(int(w.config()->mux.raw[3]), 0xA5);
            // Bytes from 112 on come from the image in the controller. The part before them is put
            // together otherwise: 109 bytes of descriptor and 3 zero bytes, which make up the 112.
            QCOMPARE(after.mid(112, 40), QByteArray(reinterpret_cast<const char *>(controllerCfg.data()) + 112, 40));
            QCOMPARE(after.left(109), controller.descriptor());
            QCOMPARE(after.mid(109, 3), QByteArray(3, '\0'));
            QVERIFY(w.controllerDock()->isVisible());
            // With no record loaded there was nothing to drop, so the about window outlives the
            // read.
            QCOMPARE(w.window(id(29)) == nullptr, loaded); // dropping a record closes every window
        } else {
            QCOMPARE(after, before);
            QVERIFY(w.window(id(8)));
            QVERIFY(w.window(id(29)));
        }
        const bool asked = loaded && mode != ModeService;
        QCOMPARE(boxes.texts(), asked ? QStringList() << "Заменить текущую конфигурацию контроллера" : QStringList());
        QVERIFY(w.logPanel()->toPlainText().contains("Процесс чтения конфигурации запущен"));
    }
}

void TstShellWindows::treeShape_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(ModeUser);
    QTest::newRow("firmware") << int(ModeFirmware);
    QTest::newRow("service") << int(ModeService);
}

// Compares the tree for each mode with a list written out here. The service mode adds nodes such
// as "ARP", "Кодек" and "Трассировка"; the other two modes share one shape. The mode is set first,
// so creating the configuration builds the tree directly in that shape.
void TstShellWindows::treeShape()
{
    QFETCH(int, mode);
    const bool service = mode == ModeService;
    TZ740 w;
    w.show();
    w.setMode(mode);
    w.newConfig();
    QTreeWidget *t = w.tree();
    QStringList top = {"Задачи", "Сеть", "Порт 1", "Порт 2", "Прочее", "Статистика"};
    if (service)
        top << "TZ700 link";
    top << "Монитор" << "Информация";
    QCOMPARE(topTexts(t), top);
    QVERIFY(w.controllerDock()->isVisible());
    QVERIFY(w.action("saveAct")->isEnabled());

    QTreeWidgetItem *net = findPath(t, {"Сеть"});
    QStringList netKids = {"Сетевое имя", "Порт 1,2", "Сервис", "Драйвер"};
    if (service)
        netKids.prepend("ARP");
    QCOMPARE(childTexts(net), netKids);
    QCOMPARE(childTexts(findPath(t, {"Сеть", "Порт 1,2"})),
             QStringList() << "Коммутатор" << "IP 1" << "IP 2" << "IP 3" << "IP 4" << "IP 5" << "IP 6" << "IP 7"
                           << "IP 8");
    QTreeWidgetItem *serv = findPath(t, {"Сеть", "Сервис"});
    if (service) {
        QCOMPARE(childTexts(serv), QStringList() << "Пользователь" << "IP 1" << "IP 2" << "IP 3" << "IP 4");
        // The service channels follow the eight of "Порт 1,2", so "IP 1" under "Сервис" is index 8
        // and "IP 4" is index 11. The tree child is one further on because "Пользователь" comes
        // first.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w.itemOf(id(7, 8 + i, 2)), serv->child(1 + i));
    } else {
        QCOMPARE(childTexts(serv), QStringList() << "Пользователь" << "IP 1..4");
        // The single item for all four channels carries the id of channel 8, the one whose record
        // the others take when its window closes.
        QCOMPARE(w.itemOf(id(7, 8, 2)), serv->child(1));
    }
    QCOMPARE(childTexts(findPath(t, {"Порт 2"})),
             QStringList() << "Параметры" << "Аудио вход" << "Кодер аудио" << "Аудио выход 1" << "Аудио выход 2"
                           << "Кодер аудио L-b");
    // Encoders are numbered across both ports, so index 3, the last of the four, belongs to port
    // 2.
    QCOMPARE(w.itemOf(id(16, 3)), findPath(t, {"Порт 2", "Кодер аудио L-b"}));
    QCOMPARE(w.itemOf(id(12, 1)), findPath(t, {"Порт 2", "Параметры"}));
    QStringList other = {"Декодеры аудио", "Регистратор"};
    if (service)
        other.prepend("Кодек");
    QCOMPARE(childTexts(findPath(t, {"Прочее"})), other);
    QCOMPARE(findPath(t, {"Прочее", "Декодеры аудио"})->childCount(), 8);
    QCOMPARE(childTexts(findPath(t, {"Статистика"})),
             QStringList() << "Общая" << "Сеть" << "HDLC" << "Порт 1" << "Порт 2" << "IP Порт 1,2" << "IP Сервис"
                           << "IP Hdlc" << "Декодеры аудио");
    QCOMPARE(w.itemOf(id(22, 11)), findPath(t, {"Статистика", "IP Сервис", "IP 4"}));
    QCOMPARE(w.itemOf(id(25, 7)), findPath(t, {"Статистика", "Декодеры аудио", "Декодер 8"}));
    QStringList monitor = {"Порт 1", "Порт 2"};
    if (service)
        monitor << "Трассировка";
    QCOMPARE(childTexts(findPath(t, {"Монитор"})), monitor);
    QCOMPARE(w.itemOf(id(28)), findPath(t, {"Информация"}));
    if (service)
        QCOMPARE(w.itemOf(id(32)), findPath(t, {"TZ700 link", "IP Hdlc", "IP канал 1"}));
    // Groups carry no window id.
    QVERIFY(!w.itemOf(0));
}

// A configuration alone is not enough for the tasks. Reading, writing and resetting need a
// connected link in all three modes, and without it the task node stays empty.
void TstShellWindows::tasksWithoutLink()
{
    for (int mode : {int(ModeUser), int(ModeFirmware), int(ModeService)}) {
        TZ740 w;
        w.setMode(mode);
        w.newConfig();
        QVERIFY(!w.link()->isConnected());
        QTreeWidgetItem *tasks = findPath(w.tree(), {"Задачи"});
        QVERIFY(tasks);
        QCOMPARE(tasks->childCount(), 0);
        QVERIFY(!w.action("readAct")->isEnabled());
        QVERIFY(!w.action("writeAct")->isEnabled());
        QVERIFY(!w.action("resetAct")->isEnabled());
    }
}

// Without a record there is nothing to show in the new mode: the tree stays as it was and no
// loading is logged. Only the panel caption and the marked action change.
void TstShellWindows::modeChangeWithoutConfig()
{
    TZ740 w;
    w.show();
    w.setMode(ModeFirmware);
    QCOMPARE(topTexts(w.tree()), QStringList() << "Задачи");
    QCOMPARE(w.controllerDock()->windowTitle(), QString(" Z-740"));
    QVERIFY(w.logPanel()->toPlainText().isEmpty());
    // The service action is the one marked in the firmware mode too, as there is no separate mark
    // for it in this test.
    QVERIFY(w.action("serviceAct")->isChecked());
    QVERIFY(!w.action("userAct")->isChecked());
}

// Tries the window base class without a main window. Closing must do no more than emit sgClose
// with the window's id; whether the window goes is left to the receiver, and here there is none.
void TstShellWindows::windowBaseCloseAndDetach()
{
    QWidget parent;
    int detached = 0;
    CountingWindow *win = new CountingWindow(&parent, id(5, 3), &detached);
    // Built at its size; no least size the area must give it.
    QCOMPARE(win->minimumSize(), QSize(0, 0));
    QCOMPARE(win->size(), QSize(410, 385));
    QSignalSpy spy(win, &CountingWindow::sgClose);
    parent.show();
    win->show();
    QVERIFY(win->isVisible());
    // close() returns false when the close event is ignored, which tells a refused close from one
    // that merely hid the window.
    QVERIFY(!win->close()); // ignored
    QVERIFY(win->isVisible());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toInt(), id(5, 3));
    // Detaching is not part of the window's own close handling, so a mere request must not call
    // it.
    QCOMPARE(detached, 0);
    // Deleted before the locals go out of scope. The parent is destroyed after the counter, so
    // leaving the window to it would let the window outlive the int it points to.
    delete win;
}

// The grid takes the window width less 10, here 370 of 380, and shares it out to the columns by
// the given fractions.
void TstShellWindows::windowBaseGrid()
{
    QWidget parent;
    WWinSub win(&parent, 1, 380, 385);
    QWidget *grid = win.createGrid(QList<double>() << 0.35 << 0.65);
    QCOMPARE(grid->width(), 370);
    QGridLayout *g = qobject_cast<QGridLayout *>(grid->layout());
    QVERIFY(g);
    // 370 times 0.35 is 129.5 and 370 times 0.65 is 240.5; both are cut down to whole pixels, so
    // the columns add up to 369.
    QCOMPARE(g->columnMinimumWidth(0), 129);
    QCOMPARE(g->columnMinimumWidth(1), 240);
    // An empty QGridLayout already reports one row. Rows are added after it, which is why the
    // first one lands at index 1.
    QCOMPARE(g->rowCount(), 1);
    // An empty text with no widget makes a spacer: the row has a height of 20 and no item in it.
    WWinSub::addGridRow(grid, QString(), nullptr);
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->rowMinimumHeight(1), 20);
    QVERIFY(!g->itemAtPosition(1, 0));
    // An empty list of fractions is accepted and leaves a grid without any set column width.
    QWidget *none = win.createGrid(QList<double>());
    QCOMPARE(qobject_cast<QGridLayout *>(none->layout())->columnMinimumWidth(0), 0);
}

// New entries go in at the top. Three calls thus give "two", "lines", "second", "first" and the
// empty paragraph at the end, five in all. Only the first line of an entry carries the time stamp.
void TstShellWindows::logOrderAndFormat()
{
    TZ740 w;
    const QTime before = QTime::currentTime();
    w.slLog("first");
    w.slLog("second");
    w.slLog("two\nlines");
    const QStringList lines = w.logPanel()->toPlainText().split('\n');
    QCOMPARE(lines.size(), 5); // the last paragraph is left empty by "\r"
    QRegularExpression form("^(\\d\\d:\\d\\d:\\d\\d)-> (.*)$");
    QRegularExpressionMatch m = form.match(lines.at(0));
    QVERIFY2(m.hasMatch(), qPrintable(lines.at(0)));
    QCOMPARE(m.captured(2), QString("two"));
    QCOMPARE(lines.at(1), QString("lines"));
    QVERIFY(form.match(lines.at(2)).hasMatch());
    QCOMPARE(form.match(lines.at(2)).captured(2), QString("second"));
    QCOMPARE(form.match(lines.at(3)).captured(2), QString("first"));
    QCOMPARE(lines.at(4), QString());
    const QTime stamp = QTime::fromString(m.captured(1), "HH:mm:ss");
    QVERIFY(stamp.isValid());
    // Allows two seconds between the two clock readings. Across midnight the difference turns into
    // nearly a whole day: 23:59:59 against 00:00:00 is 86399 seconds, and the second condition
    // accepts that.
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2 || qAbs(stamp.secsTo(before)) >= 86398);
}

// Clearing is reached through the context menu of the panel, which the caller of
// buildContextMenu() has to delete. The entry is found as the last one, so an entry added behind
// it would break this test.
void TstShellWindows::logClear()
{
    TZ740 w;
    w.slLog("old");
    QMenu *menu = w.logPanel()->buildContextMenu();
    QAction *clearAct = menu->actions().last();
    QCOMPARE(clearAct->text(), QString("Очистить"));
    QVERIFY(menu->actions().size() > 1); // the standard entries come first
    clearAct->trigger();
    delete menu;
    QVERIFY(w.logPanel()->toPlainText().isEmpty());
    w.slLog("new");
    // Empty parts are skipped because the text ends in an empty paragraph, which would count as a
    // second line.
    QCOMPARE(w.logPanel()->toPlainText().split('\n', Qt::SkipEmptyParts).size(), 1);
    QVERIFY(w.logPanel()->toPlainText().contains("-> new"));
}

// Codes are compared exactly, without trimming and without regard for similar spellings, so a
// change of case or one extra space is enough for a refusal.
void TstShellWindows::serviceCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level"); // 0: rejected
    QTest::newRow("level 1") << "Alpha_One" << 1;
    QTest::newRow("level 2") << "Beta_Two" << 2;
    QTest::newRow("full service") << "Gamma_Full" << int(ModeService);
    QTest::newRow("lower case") << "alpha_one" << 0;
    QTest::newRow("leading space") << " Alpha_One" << 0;
    QTest::newRow("trailing space") << "Alpha_One " << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("shipped code not in fixture") << "Kobal_Trimex" << 0;
}

// The dialog reports in two ways: by its result, accepted or rejected, and by the level it writes
// through the pointer it was given. A refused code must leave the level alone.
void TstShellWindows::serviceCodes()
{
    QFETCH(QString, code);
    QFETCH(int, level);
    // A value no code in the table stands for, so finding it afterwards proves that the dialog
    // wrote nothing.
    int result = -5;
    QPointer<WService> dialog = new WService(nullptr, &result);
    QCOMPARE(dialog->windowTitle(), QString("TZ-740, Cервис"));
    dialog->show();
    dialog->codeEdit()->setText(code);
    dialog->enterButton()->click();
    if (level) {
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(result, level);
    } else {
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(result, -5);
    }
    // The dialog closes on the button but is deleted only here, which is why its result could
    // still be read above.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull()); // deletes itself on close
}

// With no table of codes in the settings, entering any of these texts has to end in a refusal.
void TstShellWindows::serviceCodesMissingTable()
{
    TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/nocodes.ini"));
    // The empty text matters most here: a missing entry read as an empty string would match it and
    // open the service mode.
    for (const QString code : {"Alpha_One", "Beta_Two", "Gamma_Full", "Kobal_Trimex", ""}) {
        int result = -5;
        WService *dialog = new WService(nullptr, &result);
        dialog->show();
        dialog->codeEdit()->setText(code);
        dialog->enterButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(result, -5);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Equal least and greatest sizes keep the user from resizing the dialog, and both must equal the
// size its contents ask for. Leaving by the quit button counts as a rejection and writes no level.
void TstShellWindows::serviceDialogFixedSize()
{
    int result = 0;
    WService *dialog = new WService(nullptr, &result);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->minimumSize(), dialog->sizeHint());
    dialog->show();
    dialog->quitButton()->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(result, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The about window opens without a configuration and takes its size from its contents, unlike
// windows built at a given width and height.
void TstShellWindows::aboutWindow()
{
    TZ740 w;
    w.show();
    w.action("aboutAct")->trigger();
    WWinSub *info = w.window(id(29));
    QVERIFY(info);
    // The natural size of its contents; in a smaller area the header
    // scrolls above the close button.
    w.documentArea()->setActiveSubWindow(info);
    // Lets pending layout events take effect before the size is compared.
    QCoreApplication::processEvents();
    QCOMPARE(info->size(), info->layout()->totalSizeHint());
    QList<QLabel *> labels = info->findChildren<QLabel *>();
    bool version = false, logo = false;
    for (QLabel *l : labels) {
        if (l->text() == "Терминал Z-740, версия 1.1.0")
            version = true;
        // The logo label has no text to go by, so it is recognised by its size.
        if (l->size() == QSize(128, 58))
            logo = true;
    }
    QVERIFY(version);
    QVERIFY(logo);
    QPushButton *quit = info->findChild<QPushButton *>();
    QVERIFY(quit);
    QCOMPARE(quit->text(), QString("Закрыть"));
    quit->click();
    QVERIFY(!w.window(id(29)));
}

// The stamp may have a month or day without a leading zero; the date shown has both filled up to
// two digits, so 2026-1-5 becomes 05.01.2026.
void TstShellWindows::aboutBuildDate_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two digits") << "2026-01-30 20:45:42" << "30.01.2026";
    QTest::newRow("one digit") << "2026-1-5 01:02:03" << "05.01.2026";
}

void TstShellWindows::aboutBuildDate()
{
    QFETCH(QString, stamp);
    QFETCH(QString, shown);
    QCOMPARE(WInfo::buildDate(stamp), shown);
}

// Goes through the settings dialog twice, rejected and then accepted without a change. Neither may
// open the link.
void TstShellWindows::connectionDialog()
{
    TZ740 w;
    w.show();
    TLinkCfg before;
    w.link()->getSettings(before);
    // Rejected: nothing changes.
    bool seen = false;
    // The slot does not return until the dialog is closed, so the answer has to be queued
    // beforehand. The timer fires in the event loop of the dialog, finds it as the active modal
    // widget and ends it. The flag shows that the dialog really came up.
    QTimer::singleShot(0, [&]() {
        if (QDialog *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            d->reject();
        }
    });
    w.slConnectMode();
    QVERIFY(seen);
    TLinkCfg after;
    w.link()->getSettings(after);
    // Comparing the structures as bytes covers all their fields without naming them.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&after), sizeof after),
             QByteArray(reinterpret_cast<const char *>(&before), sizeof before));
    // Accepted unchanged: still no link, the task node stays empty.
    seen = false;
    QTimer::singleShot(0, [&]() {
        if (QDialog *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            seen = true;
            d->accept();
        }
    });
    w.slConnectMode();
    QVERIFY(seen);
    QVERIFY(!w.link()->isOpen());
    QCOMPARE(w.tree()->topLevelItem(0)->childCount(), 0);
}

// Quits with many kinds of window open at once, to check that all are taken down in one go.
void TstShellWindows::shutdownWithDataWindowsOpen()
{
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->show();
    // Some of the windows, such as id(32), have a tree item in the service mode only.
    w->setMode(ModeService);
    w->newConfig();
    const QList<int> ids = {id(19), id(20, 1), id(21), id(22, 11), id(23), id(24), id(25, 7), id(26, 3),
                            id(27), id(30), id(31), id(32), id(1), id(29), id(13, 1), id(12)};
    for (int winId : ids)
        w->slWinOpen(winId);
    // Checked in a loop of its own after all have been opened, so a window that pushed out an
    // earlier one would be noticed.
    for (int winId : ids)
        QVERIFY2(w->window(winId), qPrintable(QString::number(winId, 16)));
    QPointer<WWinSub> stat = w->window(id(21));
    QVERIFY(w->close());
    // On quitting, the child windows are deleted within close() itself. The main window goes
    // later, with the deferred deletion below.
    QVERIFY(stat.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

namespace {
const QString dropChangesQuestion = QString::fromUtf8("Конфигурация изменена и не сохранена. Выйти без сохранения ?");

// Changes the cable choice of the PHY window and leaves it with `button`.
void editPhy(TZ740 *w, const QString &button)
{
    // A QVERIFY that fails in this helper returns from the helper only; the calling test goes on
    // with the failure recorded.
    w->slWinOpen(TZ740::makeId(KindPhy));
    WWinSub *phy = w->window(TZ740::makeId(KindPhy));
    QVERIFY(phy);
    QComboBox *cable = phy->findChild<QComboBox *>(QStringLiteral("cable"));
    QVERIFY(cable);
    // Steps to the next entry and wraps round at the end: with three entries, index 2 goes to 0.
    // The choice differs from the former one whenever the list has more than one entry.
    cable->setCurrentIndex((cable->currentIndex() + 1) % cable->count());
    QPushButton *press = nullptr;
    for (QPushButton *b : phy->findChildren<QPushButton *>())
        if (b->text() == button)
            press = b;
    QVERIFY(press);
    press->click();
    QVERIFY(!w->window(TZ740::makeId(KindPhy)));
}
} // namespace

// What counts as changed is the record and not the window: an edit closed without saving asks
// nothing. Saving to a file, writing to the controller and creating anew each settle the change.
void TstShellWindows::quitWithChangedConfig_data()
{
    QTest::addColumn<QString>("button"); // how the edited window is left
    QTest::addColumn<QString>("then");   // what happens to the record after
    QTest::addColumn<QString>("answer"); // to the question, when it comes
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("quits");
    QTest::newRow("unchanged") << QString() << QString() << QString() << false << true;
    QTest::newRow("edited, closed unsaved") << "Закрыть" << QString() << QString() << false << true;
    QTest::newRow("saved into the record, Нет") << "Сохранить" << QString() << "Нет" << true << false;
    // The question keeps the work: its default answer is "Нет".
    QTest::newRow("saved into the record, the default") << "Сохранить" << QString() << QString() << true << false;
    QTest::newRow("then saved to a file") << "Сохранить" << "file" << QString() << false << true;
    QTest::newRow("then written to the controller") << "Сохранить" << "write" << QString() << false << true;
    QTest::newRow("then created anew") << "Сохранить" << "create" << QString() << false << true;
}

// Edits the record, settles the change or not, and then quits. The port is prepared for all rows
// although only the writing one needs it.
void TstShellWindows::quitWithChangedConfig()
{
    QFETCH(QString, button);
    QFETCH(QString, then);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, quits);
    QTemporaryDir dir;
    harness::EmuPort port;
    harness::prepareForTasks(port);
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setLinkPort(&port);
    w->newConfig();
    if (!button.isEmpty())
        editPhy(w, button);
    if (then == "file") {
        QVERIFY(w->saveFile(dir.filePath("changed.mcd")));
    } else if (then == "write") {
        w->slWinOpen(id(KindTaskWrite));
        WDevTaskWd *write = dynamic_cast<WDevTaskWd *>(w->window(id(KindTaskWrite)));
        QVERIFY(write);
        QVERIFY(harness::runTask(port, write));
        // Only a write that has come to its end may clear the change, so this must hold before the
        // quit is tried.
        QVERIFY(write->isDone());
    } else if (then == "create") {
        boxes.answers << "Да";
        w->slCreate();
        // Creating anew asks questions of its own; they are removed so that the comparison below
        // sees only those of the quit.
        boxes.seen.clear();
    }
    if (!answer.isEmpty())
        boxes.answers << answer;
    QCOMPARE(w->close(), quits);
    QCOMPARE(boxes.texts(), asked ? QStringList() << dropChangesQuestion : QStringList());
    if (asked) {
        const BoxRecord &r = boxes.seen.first();
        QCOMPARE(r.title, w->windowTitle());
        // Compared as sets because the order of the buttons in a message box depends on the
        // platform style.
        QCOMPARE(QSet<QString>(r.buttons.begin(), r.buttons.end()), QSet<QString>({"Да", "Нет"}));
    }
    if (!quits) {
        // Still running, the changes kept: the next quit asks again.
        QVERIFY(w->config());
        boxes.answers << "Нет";
        QVERIFY(!w->close());
        QCOMPARE(boxes.seen.size(), 2);
        // Consent at last ends the program, so rows that refuse to quit also finish with the main
        // window gone.
        boxes.answers << "Да";
        QVERIFY(w->close());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

// Combines the two tasks, success and failure, and the two ways of asking. No row both changes the
// configuration and fails.
void TstShellWindows::stopQuestionClosesWhenTaskEnds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("changed"); // the configuration changed: "Да" to dropping it first
    QTest::addColumn<bool>("fails");   // the link drops while asked: the task fails
    QTest::addColumn<bool>("closeAll"); // asked by "Окно ▸ Закрыть все", not by the quit
    QTest::newRow("upload succeeds") << int(KindTaskFirmware) << false << false << false;
    QTest::newRow("upload succeeds, changed configuration dropped") << int(KindTaskFirmware) << true << false
                                                                     << false;
    QTest::newRow("write succeeds") << int(KindTaskWrite) << false << false << false;
    QTest::newRow("upload fails") << int(KindTaskFirmware) << false << true << false;
    QTest::newRow("write fails") << int(KindTaskWrite) << false << true << false;
    QTest::newRow("Закрыть все, upload succeeds") << int(KindTaskFirmware) << false << false << true;
    QTest::newRow("Закрыть все, write succeeds") << int(KindTaskWrite) << false << false << true;
    QTest::newRow("Закрыть все, changed configuration kept, upload succeeds") << int(KindTaskFirmware) << true
                                                                              << false << true;
    QTest::newRow("Закрыть все, upload fails") << int(KindTaskFirmware) << false << true << true;
    QTest::newRow("Закрыть все, write fails") << int(KindTaskWrite) << false << true << true;
}

void TstShellWindows::stopQuestionClosesWhenTaskEnds()
{
    // The quit question about a running write or upload, left open while the
    // task ends: it closes then, and the answer given to a question gone
    // acts on nothing. A task that succeeded leaves nothing to see: the quit
    // the user asked for goes on. One that failed (the link dropped) keeps
    // the program open with its window, and the one line that says what the
    // controller now holds stays in the log panel. The question keeps the
    // task by default (Enter and Escape). "Закрыть все" goes the same way
    // with the windows: all close after a success, none after a failure; it
    // drops no configuration and does not ask about a changed one.
    QFETCH(int, kind);
    QFETCH(bool, changed);
    QFETCH(bool, fails);
    QFETCH(bool, closeAll);
    const QString damage = kind == KindTaskWrite
                               ? QString::fromUtf8("Запись конфигурации не завершена: контроллер содержит неполную "
                                                   "конфигурацию, её необходимо записать заново.")
                               : QString::fromUtf8("Загрузка ПО не завершена: контроллер содержит неполное ПО MCU, "
                                                   "его необходимо загрузить заново.");
    const QString stop = kind == KindTaskWrite
                             ? QString::fromUtf8("Выполняется запись конфигурации в контроллер. Прервать ?")
                             : QString::fromUtf8("Выполняется загрузка ПО в контроллер. Прервать ?");
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Filler for the upload; 8192 bytes give the task enough steps to be caught in the middle.
    QVERIFY(f.write(QByteArray(8192, char(0x5a))) == 8192);
    f.close();
    harness::EmuPort port;
    harness::prepareForTasks(port);
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setLinkPort(&port);
    // A write needs a record to send. An upload does not, so without a change it runs with no
    // configuration at all, which the check of config() further down relies on.
    if (changed || kind == KindTaskWrite) {
        BoxAnswerer boxes;
        w->newConfig();
        if (changed)
            editPhy(w, "Сохранить");
    }
    WDevTaskFw::setTestFile(path);
    w->slWinOpen(id(kind));
    QPointer<WDevTask> task = dynamic_cast<WDevTask *>(w->window(id(kind)));
    QVERIFY(task);
    // Brings the task to 30 or more while it is still unfinished. The question then falls into a
    // transfer under way, and a dropped link leaves the controller with incomplete contents.
    QVERIFY(port.run([task] { return task->progressValue() >= 30; }));
    QVERIFY(!task->isFinished());
    // Both casts give null for the other kind of task and for a task already deleted, so the
    // answer is then false and no pointer is followed.
    const auto succeeded = [&task]() {
        const WDevTaskWd *write = qobject_cast<const WDevTaskWd *>(task.data());
        const WDevTaskFw *upload = qobject_cast<const WDevTaskFw *>(task.data());
        return (write && write->isDone()) || (upload && upload->isDone());
    };

    QString log;
    // The text is copied at each change because after a successful quit the panel no longer exists
    // to be asked.
    connect(w->logPanel(), &QPlainTextEdit::textChanged, this, [&log, w] { log = w->logPanel()->toPlainText(); });
    QStringList asked;
    QString byDefault, byEscape;
    // Minus one remains if the question was never put, and so differs from a box that stayed open,
    // which gives 0.
    int closedWhileAsked = -1;
    bool doneWhenAsked = false;
    // Stands in for the user: it is called with each message box and returns the button to press.
    // Everything that should happen while the question is open has to happen inside it.
    setMainBoxHook([&](QMessageBox *box) -> QAbstractButton * {
        asked << box->text();
        // The question about the unsaved record comes first and gets a plain yes. It returns
        // before the values kept for the other question are touched.
        if (box->text() == dropChangesQuestion) {
            for (QAbstractButton *b : box->buttons())
                if (b->text() == "Да")
                    return b;
            return nullptr;
        }
        byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
        byEscape = box->escapeButton() ? box->escapeButton()->text() : QString();
        // Counts how often the box is finished while the task runs on below. The test does not
        // close it, so a count of 1 means that the main window did when the task ended.
        QSignalSpy closed(box, &QDialog::finished);
        if (fails)
            port.setConnected(false);
        else
            port.run([task] { return task->isFinished(); });
        closedWhileAsked = closed.count();
        doneWhenAsked = succeeded();
        // Whatever the user meant for the question, it has gone.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "&Да")
                return b;
        return nullptr;
    });
    if (closeAll) {
        // A second window besides the task's own shows whether all windows were closed or none.
        w->slWinOpen(id(KindInfo));
        QVERIFY(w->window(id(KindInfo)));
        w->action("closeAllAct")->trigger();
        // The hook refers to local variables of this test and has to be cleared before they go.
        // The boxes that follow are answered by a BoxAnswerer.
        setMainBoxHook(nullptr);
        QCOMPARE(asked, QStringList() << stop);
        QCOMPARE(closedWhileAsked, 1);
        QCOMPARE(doneWhenAsked, !fails);
        QCOMPARE(log.count(damage), fails ? 1 : 0);
        QCOMPARE(w->openWindowIds().isEmpty(), !fails);
        QCOMPARE(!w->window(id(KindInfo)), !fails);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(task.isNull(), !fails);
        // Closing all windows keeps the record. The pointer is null only for an upload without a
        // change, where there was no record from the start.
        QCOMPARE(w->config() != nullptr, changed || kind == KindTaskWrite);
        // The changed configuration is still asked about by the quit.
        BoxAnswerer boxes;
        boxes.answers << "Да";
        QVERIFY(w->close());
        QCOMPARE(boxes.texts(), changed ? QStringList() << dropChangesQuestion : QStringList());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(byDefault, QString("&Нет"));
        QCOMPARE(byEscape, QString("&Нет"));
        return;
    }
    const bool quit = w->close();
    setMainBoxHook(nullptr);
    // The order counts: the unsaved record is asked about before the running task.
    QCOMPARE(asked, changed ? QStringList() << dropChangesQuestion << stop : QStringList() << stop);
    QCOMPARE(closedWhileAsked, 1);
    QCOMPARE(doneWhenAsked, !fails);
    QCOMPARE(quit, !fails);
    QCOMPARE(log.count(damage), fails ? 1 : 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!fails) {
        // Nothing was broken off, and the program quit as asked.
        QVERIFY(guard.isNull());
        QVERIFY(task.isNull());
    } else {
        QVERIFY(guard);
        QVERIFY(task);
        // After a failure the window must be the same object and not one started again, since it
        // shows how the task ended.
        QCOMPARE(w->window(id(kind)), static_cast<WWinSub *>(task.data()));
        QVERIFY(task->isFinished());
        // The ended task is not asked about again: the next quit goes ahead.
        BoxAnswerer boxes;
        QVERIFY(w->close());
        QVERIFY(boxes.seen.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
    QCOMPARE(byDefault, QString("&Нет"));
    QCOMPARE(byEscape, QString("&Нет"));
}

// Presses the key twice, with the focus in a settings window and then in the about window. Both
// times the key must trigger the main window's action for dropping the configuration and leave the
// child window alone.
void TstShellWindows::closeKeyWithChildFocused()
{
    // The main window's "Закрыть..." keeps the standard close key while a
    // child window has the focus: the key reaches it, and only it.
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    // A precondition of the platform: the key pressed below has to be among the standard keys for
    // closing.
    QVERIFY(QKeySequence::keyBindings(QKeySequence::Close).contains(ctrlW));
    BoxAnswerer boxes;
    TZ740 w;
    w.show();
    // Shortcuts and keyboard focus work only in the active window, so the test waits until the
    // window has become active.
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.newConfig();
    QAction *shut = w.action("shutAct");
    QVERIFY(shut);
    QCOMPARE(shut->shortcuts(), QKeySequence::keyBindings(QKeySequence::Close));
    QSignalSpy triggered(shut, &QAction::triggered);
    for (int kind : {int(KindPhy), int(KindInfo)}) {
        w.slWinOpen(id(kind));
        WWinSub *child = w.window(id(kind));
        QVERIFY(child);
        w.documentArea()->setActiveSubWindow(child);
        // The focus belongs to the content widget where there is one, and to the widget it names
        // as its proxy where it has set one.
        QWidget *focus = child->widget() ? child->widget() : child;
        focus = focus->focusProxy() ? focus->focusProxy() : focus;
        focus->setFocusPolicy(Qt::StrongFocus);
        focus->setFocus();
        QTRY_VERIFY(child->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == child);
        // Cancelling keeps the configuration, which the second pass needs in order to be asked
        // again.
        boxes.answers << "Отмена";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        // The count runs on over both passes. It would stay behind if the child window claimed the
        // same key, because Qt triggers neither of two actions with an ambiguous shortcut.
        QCOMPARE(triggered.count(), kind == KindPhy ? 1 : 2);
        QCOMPARE(boxes.texts().last(), QString::fromUtf8("Удалить конфигурацию ?"));
        // The child window stays: the key closed nothing else.
        QCOMPARE(w.window(id(kind)), child);
        QVERIFY(w.config());
    }
}

// The test class with Q_OBJECT is declared in this source file and not in a header, so its moc
// output has to be included after it.
QTEST_MAIN(TstShellWindows)
#include "tst_shell_windows.moc"
