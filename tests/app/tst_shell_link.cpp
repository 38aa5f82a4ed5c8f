// The main window against the controller emulator on loopback: task items per
// link state, the configuration read in user mode and its take-over, running
// tasks that are not torn down without a question, shutdown while connected
// with every statistics window polling.

#include "tests/harness/shellhelpers.h"
#include "tests/harness/patience.h"

#include "tests/harness/emutest.h"

#include "app/cdevtree.h"
#include "app/clogedit.h"
#include "app/tz740.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/wdevtask.h"
#include "device/wdevtaskfw.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "reports/common/wreportpoll.h"
#include "tests/harness/linktestutil.h"

#include <QAction>
#include <QDockWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cstring>

namespace {
int id(int kind, int index = 0, int group = 0)
{
    return TZ740::makeId(kind, index, group);
}

QStringList taskTexts(TZ740 &w)
{
    QStringList out;
    QTreeWidgetItem *tasks = w.tree()->topLevelItem(0);
    if (!tasks || tasks->text(0) != "Задачи")
        return QStringList() << "<no task node>";
    for (int i = 0; i < tasks->childCount(); ++i)
        out << tasks->child(i)->text(0);
    return out;
}

QByteArray record(TZ740 &w)
{
    return w.config() ? QByteArray(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize)
                      : QByteArray();
}
} // namespace

class TstShellLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void userModeReadsOnConnect();
    void readReplacesOnlyAfterQuestion();
    void serviceModeReadReplacesAtOnce();
    void firmwareModeOffersUpload();
    void runningWriteIsNotTornDownSilently();
    void cancelledTaskLogsDamage();
    void linkDropMidWriteEndsBeforeNewRead();
    void quickReturnEndsTaskAndReads_data();
    void quickReturnEndsTaskAndReads();
    void refusedLoginTaskFailsAtOnce();
    void shutdownWhileConnected();

private:
    // A settings file that opens the remote link to the emulator.
    void writeLinkSettings();
    bool waitConnected(TZ740 &w);
    // Connected, and the user mode's automatic read has ended with a record.
    bool readOnConnect(TZ740 &w);

    EmuProcess emu;
};

void TstShellLink::initTestCase()
{
    shellInitApp();
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
}

void TstShellLink::init()
{
    QVERIFY(emu.start(QStringList(), qEnvironmentVariableIsSet("Z740_EMU_TRACE")));
    writeLinkSettings();
}

void TstShellLink::cleanup()
{
    emu.stop();
    setMainBoxHook(nullptr);
}

void TstShellLink::writeLinkSettings()
{
    QVERIFY(writeEmulatorLink(emu.port));
}

bool TstShellLink::readOnConnect(TZ740 &w)
{
    if (!waitConnected(w))
        return false;
    // The automatic read has taken its record over and its window has gone.
    QElapsedTimer t;
    t.start();
    while ((!w.config() || w.window(id(1))) && t.elapsed() < StateWaitMs)
        QTest::qWait(20);
    return w.config() && !w.window(id(1));
}

bool TstShellLink::waitConnected(TZ740 &w)
{
    QElapsedTimer t;
    t.start();
    while (!w.link()->isConnected() && t.elapsed() < StateWaitMs)
        QTest::qWait(20);
    if (!w.link()->isConnected()) {
        emu.command("set delay 0");
        qWarning("link log:\n%s", qPrintable(w.logPanel()->toPlainText()));
        qWarning("emulator:\n%s", emu.stderrText().left(4000).constData());
    }
    return w.link()->isConnected();
}

void TstShellLink::userModeReadsOnConnect()
{
    // The unanswered request is given up after 1.5 s instead of 5 s.
    LinkTimings quick(LinkTimings::quick());
    BoxAnswerer boxes;
    TZ740 w;
    w.show();
    QVERIFY(w.link()->isOpen());
    // The controller leaves the first descriptor request unanswered, so that
    // the state before the record arrives can be seen.
    QVERIFY(emu.command("set silent descriptor"));
    QVERIFY(waitConnected(w));
    // The read was opened at once by the connection.
    QTRY_VERIFY_WITH_TIMEOUT(w.window(id(1)), StateWaitMs);
    QVERIFY(!w.config());
    // Without a record: no write item.
    QCOMPARE(taskTexts(w), QStringList() << "Прочитать" << "Сброс");
    QVERIFY(w.action("readAct")->isEnabled());
    QVERIFY(!w.action("writeAct")->isEnabled());
    QVERIFY(w.action("resetAct")->isEnabled());
    // Cancelled, and read again from "Прочитать" with a controller that answers.
    static_cast<WDevTask *>(w.window(id(1)))->findChild<QPushButton *>()->click();
    QVERIFY(!w.window(id(1)));
    QVERIFY(emu.command("set silent"));
    w.action("readAct")->trigger();
    QVERIFY(w.window(id(1)));
    // The read ends, its window closes and its result becomes the record.
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
    QVERIFY(!w.window(id(1)));
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(w.controllerDock()->isVisible());
    QCOMPARE(taskTexts(w), QStringList() << "Прочитать" << "Записать" << "Сброс");
    QVERIFY(w.action("writeAct")->isEnabled());
    QVERIFY(w.action("saveAct")->isEnabled());
    QVERIFY(w.currentFile().isEmpty());
    QVERIFY(w.logPanel()->toPlainText().contains("Загружена конфигурация контроллера Z-740"));
    // The link's own log lines reached the panel.
    QVERIFY(w.logPanel()->toPlainText().contains("TCP->"));
    // Descriptor part filled, padding zero.
    const quint8 *p = w.config()->data();
    QVERIFY(std::memcmp(w.config()->dscHw.modelName, "Z-740", 5) == 0);
    QCOMPARE(int(p[109]) | int(p[110]) | int(p[111]), 0);
}

void TstShellLink::readReplacesOnlyAfterQuestion()
{
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(waitConnected(w));
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
    const QByteArray read = record(w);
    // Change the loaded record, then read again and keep it.
    w.config()->mux.raw[0] ^= 0x5A;
    const QByteArray changed = record(w);
    w.slWinOpen(id(8));
    boxes.answers << "Нет";
    w.slWinOpen(id(1));
    QVERIFY(w.window(id(1)));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, StateWaitMs);
    // The record is changed: named first, "Нет" the default.
    QCOMPARE(boxes.seen.first().text,
             QString("Конфигурация изменена и не сохранена. Заменить текущую конфигурацию контроллера"));
    QCOMPARE(record(w), changed);
    QVERIFY(w.window(id(8))); // nothing was closed
    QCOMPARE(w.logPanel()->toPlainText().count("Прочитанная из контроллера конфигурация не загружена"), 1);

    boxes.answers << "Да";
    w.slWinOpen(id(1));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(record(w), read, StateWaitMs);
    QCOMPARE(boxes.seen.size(), 2);
    QVERIFY(!w.window(id(8))); // the old record's windows are gone
}

void TstShellLink::serviceModeReadReplacesAtOnce()
{
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(waitConnected(w));
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
    const QByteArray read = record(w);
    w.setMode(ModeService);
    QCOMPARE(taskTexts(w), QStringList() << "Прочитать" << "Записать" << "Загрузить ПО" << "Сброс");
    w.slWinOpen(id(10));
    w.slWinOpen(id(29));
    w.slWinOpen(id(1));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(10)), StateWaitMs);
    QVERIFY(!w.window(id(29))); // every child window closes with the record
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(record(w), read);
    // A changed record is not replaced unasked.
    w.config()->phy.raw[1] ^= 0x33;
    QVERIFY(record(w) != read);
    boxes.answers << "Да";
    w.slWinOpen(id(1));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(record(w), read, StateWaitMs);
    QCOMPARE(boxes.texts(), QStringList() << "Конфигурация изменена и не сохранена. "
                                             "Заменить текущую конфигурацию контроллера");
}

void TstShellLink::firmwareModeOffersUpload()
{
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(waitConnected(w));
    w.setMode(ModeFirmware);
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    QVERIFY(taskTexts(w).contains("Загрузить ПО"));
    // Back in the user mode the upload is no longer offered.
    w.setMode(ModeUser);
    QVERIFY(!taskTexts(w).contains("Загрузить ПО"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    // The link going down leaves the task items as they are.
    const QStringList before = taskTexts(w);
    QVERIFY(!before.isEmpty());
    emu.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!w.link()->isConnected(), StateWaitMs);
    QTest::qWait(100);
    QCOMPARE(taskTexts(w), before);
}

void TstShellLink::runningWriteIsNotTornDownSilently()
{
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(waitConnected(w));
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
    QVERIFY(emu.command("set delay-on cfg-write"));
    QVERIFY(emu.command("set delay 1500"));
    w.slWinOpen(id(2));
    QPointer<WWinSub> write = w.window(id(2));
    QVERIFY(write);
    WDevTask *task = dynamic_cast<WDevTask *>(write.data());
    QVERIFY(task);
    QTest::qWait(200);
    QVERIFY(!task->isFinished());

    // Mode change: the write goes on in its window, nothing is asked.
    w.setMode(ModeFirmware);
    QCOMPARE(w.mode(), int(ModeFirmware));
    QCOMPARE(w.window(id(2)), write.data());
    QVERIFY(!task->isFinished());
    QVERIFY(boxes.seen.isEmpty());
    w.setMode(ModeUser);
    QVERIFY(w.action("userAct")->isChecked());

    // Quitting, declined: the program stays and the write goes on.
    boxes.answers << "&Нет";
    QVERIFY(!w.close());
    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY(w.window(id(2)));

    // Closing the configuration, declined at the task question.
    boxes.answers << "Дa" << "&Нет";
    w.slShut();
    QCOMPARE(boxes.seen.size(), 3);
    QVERIFY(w.config());
    QVERIFY(w.window(id(2)));

    // A new configuration, declined likewise.
    boxes.answers << "Да" << "&Нет";
    w.slCreate();
    QVERIFY(w.config());
    QVERIFY(w.window(id(2)));

    // Agreed: the task is closed first, then the configuration is dropped.
    boxes.answers << "Дa" << "&Да";
    w.slShut();
    QVERIFY(!w.config());
    QVERIFY(!w.window(id(2)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(write.isNull());
    QVERIFY(emu.command("set delay 0"));
}

// A write or an upload ended by the user once a block has gone out leaves
// the controller incomplete: the log says so, as after a failure. Ended
// before, or after it has ended by itself, it says nothing of the kind.
void TstShellLink::cancelledTaskLogsDamage()
{
    const QString cfgDamage = "Запись конфигурации не завершена: контроллер содержит неполную конфигурацию, "
                              "её необходимо записать заново.";
    const QString fwDamage = "Загрузка ПО не завершена: контроллер содержит неполное ПО MCU, его необходимо "
                             "загрузить заново.";
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(waitConnected(w));
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
    const auto task = [&w](int kind) { return dynamic_cast<WDevTask *>(w.window(id(kind))); };
    const auto cancel = [&](int kind) {
        QPushButton *b = task(kind)->findChild<QPushButton *>();
        QCOMPARE(b->text(), QString("Отменить"));
        b->click();
        QVERIFY(!w.window(id(kind)));
    };

    // The descriptor is not answered: nothing has been written yet.
    QVERIFY(emu.command("set silent descriptor"));
    w.slWinOpen(id(2));
    QVERIFY(task(2));
    cancel(2);
    QVERIFY(!w.logPanel()->toPlainText().contains(cfgDamage));

    // Written blocks are confirmed slowly: cancelled part-way.
    QVERIFY(emu.command("set silent"));
    QVERIFY(emu.command("set delay-on cfg-write,flash-program"));
    QVERIFY(emu.command("set delay 200"));
    w.slWinOpen(id(2));
    QTRY_VERIFY_WITH_TIMEOUT(task(2)->progressValue() > 0, StateWaitMs);
    cancel(2);
    QCOMPARE(w.logPanel()->toPlainText().count(cfgDamage), 1);

    // An upload closed from its title bar part-way.
    QTemporaryDir dir;
    const QString path = dir.filePath("fw.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '<'));
    f.close();
    w.setMode(ModeFirmware);
    WDevTaskFw::setTestFile(path);
    w.slWinOpen(id(3));
    QTRY_VERIFY_WITH_TIMEOUT(task(3)->progressValue() > 0, StateWaitMs);
    w.window(id(3))->close();
    QVERIFY(!w.window(id(3)));
    QCOMPARE(w.logPanel()->toPlainText().count(fwDamage), 1);

    // An ended write closed afterwards adds nothing.
    QVERIFY(emu.command("set delay 0"));
    w.slWinOpen(id(2));
    QTRY_VERIFY_WITH_TIMEOUT(task(2) && task(2)->isFinished(), StateWaitMs);
    w.slWinClose(id(2));
    QCOMPARE(w.logPanel()->toPlainText().count(cfgDamage), 1);
    QCOMPARE(w.logPanel()->toPlainText().count(fwDamage), 1);
    QVERIFY(boxes.seen.isEmpty());
}

void TstShellLink::refusedLoginTaskFailsAtOnce()
{
    BoxAnswerer boxes;
    QVERIFY(emu.command("set refuse-login"));
    TZ740 w;
    const QString settingsFile = TTermSettings::global().path();
    QTRY_VERIFY_WITH_TIMEOUT(w.logPanel()->toPlainText().contains("Доступ пользователя к контроллеру запрещен"), StateWaitMs);
    // The refusal names the settings that hold the login, and their file.
    const QString log = w.logPanel()->toPlainText();
    QVERIFY2(log.contains("login/user") && log.contains("login/password") && log.contains(settingsFile),
             qPrintable(log));
    QVERIFY(!w.link()->isConnected());
    w.slWinOpen(id(1));
    WDevTask *task = dynamic_cast<WDevTask *>(w.window(id(1)));
    QVERIFY(task);
    QVERIFY(task->isFinished());
    QCOMPARE(task->closeDelay(), -1);
    QTRY_VERIFY(w.logPanel()->toPlainText().contains("Нет соединения с контроллером: операция не выполнена."));
    QVERIFY(emu.command("set refuse-login 0"));
}

void TstShellLink::shutdownWhileConnected()
{
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->show();
    QVERIFY(waitConnected(*w));
    QTRY_VERIFY_WITH_TIMEOUT(w->config(), StateWaitMs);
    w->setMode(ModeService);
    for (int winId : {id(19), id(21), id(22, 3), id(23), id(24), id(25, 6), id(26, 1), id(27), id(30), id(31),
                      id(32), id(1), id(2)})
        w->slWinOpen(winId);
    // Every statistics window polling, with replies on their way.
    for (int winId : {id(21), id(22, 3), id(23), id(24), id(25, 6), id(31), id(32)}) {
        auto *poll = qobject_cast<WReportPoll *>(w->window(winId));
        QVERIFY(poll);
        QVERIFY(poll->startButton()->isEnabled());
        poll->startButton()->click();
    }
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<WReportPoll *>(w->window(id(22, 3)))->tabWidget()->count() > 0, StateWaitMs);
    QVERIFY(w->window(id(2)));
    // A write still running is ended at the quit's question ("Нет" is its
    // default).
    boxes.answers << "&Да";
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    // The settings file still names the link.
    TZ740 probe;
    TLinkCfg cfg;
    int g[4];
    quint8 r[8];
    QVERIFY(probe.readIni(cfg, g, r, 8));
    QCOMPARE(int(cfg.kind), int(LinkKindRemote));
    QCOMPARE(int(cfg.remote.port), int(emu.port));
}

// The connection drops in the middle of a configuration write and the link is
// back 200 ms later, which opens the automatic read. By then the write has
// ended, and the log holds its one true line (what the controller now holds)
// after the link's drop line and before anything of the read; no line says
// that the controller did not answer.
void TstShellLink::linkDropMidWriteEndsBeforeNewRead()
{
    const QString damage = "Запись конфигурации не завершена: контроллер содержит неполную конфигурацию, "
                           "её необходимо записать заново.";
    LinkTimings quick(LinkTimings::quick());
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(readOnConnect(w));
    QVERIFY(emu.command("set delay-on cfg-write"));
    QVERIFY(emu.command("set delay 10"));
    w.slWinOpen(id(2));
    WDevTask *write = dynamic_cast<WDevTask *>(w.window(id(2)));
    QVERIFY(write);
    QTRY_VERIFY_WITH_TIMEOUT(write->progressValue() >= 30, StateWaitMs);
    // From here the pieces go unanswered: the drop comes while one is awaited.
    QVERIFY(emu.command("set silent cfg-write"));
    QTest::qWait(100);
    QVERIFY(!write->isFinished());
    // The log shows the newest line first.
    const int linesBefore = w.logPanel()->toPlainText().split('\n').size();

    QVERIFY(emu.command("close"));
    QElapsedTimer clock;
    clock.start();
    while (!w.window(id(1)) && clock.elapsed() < StateWaitMs)
        QTest::qWait(2);
    QVERIFY(w.window(id(1)));
    QVERIFY(write->isFinished());
    QCOMPARE(write->statusText(), QString("Ошибка. Загрузка конфигурации прервана."));
    QCOMPARE(write->buttonText(), QString("Закрыть"));

    const auto newLines = [&]() {
        QStringList all = w.logPanel()->toPlainText().split('\n');
        QStringList out;
        for (int i = all.size() - linesBefore; i >= 0; --i)
            out << all.at(i);
        return out;
    };
    const auto at = [](const QStringList &lines, const QString &part) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(part))
                return i;
        return -1;
    };
    const QString readStart = "Процесс чтения конфигурации запущен";
    QTRY_VERIFY_WITH_TIMEOUT(at(newLines(), readStart) >= 0, StateWaitMs);
    const QStringList lines = newLines();
    const int down = at(lines, "Отключено соединение с контроллером");
    const int written = at(lines, damage);
    const int up = at(lines, "Установлено соединение с контроллером");
    QVERIFY2(down >= 0 && down < written && written < up && up < at(lines, readStart), qPrintable(lines.join('\n')));
    QCOMPARE(lines.filter(damage).size(), 1);
    QVERIFY2(lines.filter("Нет ответа от контроллера.").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY2(lines.filter("Нет соединения с контроллером").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY(emu.command("set silent"));
    QVERIFY(emu.command("set delay 0"));
}

void TstShellLink::quickReturnEndsTaskAndReads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("taskLines"); // what the task says of its end
    QTest::newRow("read") << int(KindTaskRead)
                          << (QStringList() << "Соединение с контроллером прерывалось: операция не выполнена."
                                            << "Ошибка. Чтение конфигурации прервано.");
    QTest::newRow("write") << int(KindTaskWrite)
                           << (QStringList() << "Запись конфигурации не завершена: контроллер содержит неполную "
                                                "конфигурацию, её необходимо записать заново.");
}

// The connection drops while a task awaits a reply and is back before the
// main window has taken a single event: the window then hears of the drop
// and of the return together. The task ends at once with its true lines
// (not 10 s later with "Нет ответа от контроллера."), and the automatic
// read of the user mode starts and reads the configuration again.
void TstShellLink::quickReturnEndsTaskAndReads()
{
    QFETCH(int, kind);
    QFETCH(QStringList, taskLines);
    LinkTimings quick(LinkTimings::quick());
    BoxAnswerer boxes;
    TZ740 w;
    QVERIFY(readOnConnect(w));
    QCOMPARE(WDevTask::replyLimit(), 10000);

    if (kind == KindTaskRead) {
        QVERIFY(emu.command("set silent cfg-read"));
        w.slWinOpen(id(1));
    } else {
        QVERIFY(emu.command("set delay-on cfg-write"));
        QVERIFY(emu.command("set delay 10"));
        w.slWinOpen(id(2));
        QTRY_VERIFY_WITH_TIMEOUT(w.window(id(2)) && static_cast<WDevTask *>(w.window(id(2)))->progressValue() >= 30,
                                 StateWaitMs);
        QVERIFY(emu.command("set silent cfg-write"));
    }
    QPointer<WDevTask> task = dynamic_cast<WDevTask *>(w.window(id(kind)));
    QVERIFY(task);
    // The read waits for the configuration once the descriptor has come.
    QTRY_VERIFY_WITH_TIMEOUT(task->statusText().contains("чтение конфигурации") || kind != KindTaskRead, StateWaitMs);
    QTest::qWait(300);
    QVERIFY(!task->isFinished());
    // The request awaited is lost with the connection; the next one answers.
    QVERIFY(emu.command("set silent"));
    QVERIFY(emu.command("set delay 0"));
    const int linesBefore = w.logPanel()->toPlainText().split('\n').size();

    // Dropped and back, with no event taken meanwhile.
    QVERIFY(emu.command("close"));
    QElapsedTimer clock;
    clock.start();
    while (w.link()->isConnected() && clock.elapsed() < StateWaitMs)
        QThread::yieldCurrentThread();
    QVERIFY(!w.link()->isConnected());
    while (!w.link()->isConnected() && clock.elapsed() < StateWaitMs)
        QThread::msleep(1);
    QVERIFY(w.link()->isConnected());
    QVERIFY(!task->isFinished());

    // The notices: the task ends at once, well within the reply time limit.
    QTRY_VERIFY_WITH_TIMEOUT(!task || task->isFinished(), StateWaitMs);
    // The automatic read runs to its end and the record is read anew.
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains("Заменить текущую конфигурацию контроллера"), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.window(id(1)), StateWaitMs);
    // The task had ended by itself: the read's take-over asked nothing of it.
    QCOMPARE(boxes.texts(), QStringList() << "Заменить текущую конфигурацию контроллера");

    QStringList all = w.logPanel()->toPlainText().split('\n');
    QStringList lines; // oldest first
    for (int i = all.size() - linesBefore - 1; i >= 0; --i)
        lines << all.at(i);
    for (const QString &line : taskLines) {
        if (lines.filter(line).size() != 1)
            for (const QString &l : lines)
                qWarning("%s", qPrintable(l));
        QCOMPARE(lines.filter(line).size(), 1);
    }
    QVERIFY2(lines.filter("Нет ответа от контроллера.").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY2(lines.filter("Нет соединения с контроллером").isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(lines.filter("Процесс чтения конфигурации запущен").size(), 1);
    QCOMPARE(lines.filter("Загружена конфигурация контроллера").size(), 1);
    // In the order things happened: the drop, the task's end, the new read.
    const auto at = [&lines](const QString &part) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).contains(part))
                return i;
        return -1;
    };
    const int ended = at(taskLines.first());
    QVERIFY2(at("Отключено соединение с контроллером") < ended
                 && ended < at("Процесс чтения конфигурации запущен"),
             qPrintable(lines.join('\n')));
}

QTEST_MAIN(TstShellLink)
#include "tst_shell_link.moc"
