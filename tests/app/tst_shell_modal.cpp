// Dialogs that run an event loop of their own inside a window (the refusal
// warning of a settings window, the file dialogs of the trace window and of
// the firmware upload) while the main window is asked to replace the
// configuration (the automatic read after the link came back), to close it,
// to switch the mode or to quit. No window is destroyed under its dialog, no
// question pops up over the dialog, the configuration stays whole while the
// dialog runs, and the step is taken once the dialog has ended. Real dialogs
// and message boxes run here (no hooks), so that the sanitizer build sees any
// object freed under a running loop.

#include "tests/harness/shellhelpers.h"
#include "tests/harness/patience.h"

#include "tests/harness/emutest.h"

#include "app/tz740.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/wdevtask.h"
#include "link/tlink.h"
#include "settings/common/tipaddredit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
enum Dialog { SettingsWarning, TraceFile, FirmwareFile };
enum Step { AutoRead, CloseConfig, ModeSwitch, Quit };

int id(int kind, int index = 0, int group = 0)
{
    return TZ740::makeId(kind, index, group);
}

QByteArray record(const TZ740 *w)
{
    return w && w->config() ? QByteArray(reinterpret_cast<const char *>(w->config()->data()), CfgMap::TotalSize)
                            : QByteArray();
}

// The button or check box of `root` with the given text (or a dead end
// that fails the test).
template <typename T>
T *withText(QWidget *root, const QString &text)
{
    for (T *b : root->findChildren<T *>())
        if (b->text() == text)
            return b;
    qFatal("no %s", qPrintable(text));
    return nullptr;
}

// Runs `inside` once, from within the first modal loop that opens while
// `open` runs; true when it ran.
bool runInsideDialog(const std::function<void()> &open, const std::function<void()> &inside)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (ran || !QApplication::activeModalWidget())
            return;
        ran = true;
        inside();
    });
    poll.start();
    open();
    return ran;
}

// Ends the dialog, should a failed check leave it open.
struct EndDialog
{
    QPointer<QWidget> &modal;
    ~EndDialog()
    {
        if (QDialog *d = qobject_cast<QDialog *>(modal.data()))
            if (d->isVisible())
                d->reject();
    }
};

// Answers the main window's own questions with their default button, as a
// user pressing Enter, and counts those asked while another dialog ran.
struct Questions
{
    Questions()
    {
        setMainBoxHook([this](QMessageBox *box) -> QAbstractButton * {
            texts << box->text();
            if (QApplication::activeModalWidget())
                ++overDialog;
            for (QAbstractButton *b : box->buttons())
                if (!answer.isEmpty() && b->text() == answer)
                    return b;
            return nullptr;
        });
    }
    ~Questions() { setMainBoxHook(nullptr); }
    QString answer; // the button to press, when the box has it; else the default
    QStringList texts;
    int overDialog = 0;
};
} // namespace

class TstShellModal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stepWhileDialogRuns_data();
    void stepWhileDialogRuns();
    void windowClosedUnderItsDialog();

private:
    EmuProcess emu;
};

void TstShellModal::initTestCase()
{
    shellInitApp();
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
}

void TstShellModal::cleanup()
{
    emu.stop();
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tz740-1z10.ini");
}

void TstShellModal::stepWhileDialogRuns_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("step");
    const struct
    {
        const char *name;
        Dialog dialog;
    } dialogs[] = {{"settings warning", SettingsWarning}, {"trace file", TraceFile}, {"firmware file", FirmwareFile}};
    const struct
    {
        const char *name;
        Step step;
    } steps[] = {{"automatic read", AutoRead}, {"configuration closed", CloseConfig}, {"mode switch", ModeSwitch},
                 {"quit", Quit}};
    for (const auto &d : dialogs)
        for (const auto &s : steps)
            QTest::newRow(qPrintable(QString("%1, %2").arg(d.name, s.name))) << int(d.dialog) << int(s.step);
}

void TstShellModal::stepWhileDialogRuns()
{
    QFETCH(int, dialog);
    QFETCH(int, step);
    if (step == AutoRead) {
        QVERIFY(emu.start(QStringList(), qEnvironmentVariableIsSet("Z740_EMU_TRACE")));
        QVERIFY(writeEmulatorLink(emu.port));
    }
    Questions questions;
    QPointer<TZ740> w = new TZ740();
    const struct Drop
    {
        QPointer<TZ740> &w;
        ~Drop() { delete w.data(); }
    } drop{w};
    w->show();
    if (step == AutoRead) {
        // User mode: the record is read as soon as the link is up.
        QTRY_VERIFY_WITH_TIMEOUT(w->config(), StateWaitMs);
    } else {
        w->newConfig();
    }
    QVERIFY(questions.texts.isEmpty());
    // A mark the controller's record does not carry: a replaced record loses it.
    w->config()->mux.raw[3] ^= 0x5A;
    const QByteArray before = record(w);

    const int winId = dialog == SettingsWarning ? id(6) : dialog == TraceFile ? id(27) : id(3);
    QPointer<WWinSub> win;
    QString title;
    if (dialog != FirmwareFile) {
        w->slWinOpen(winId);
        win = w->window(winId);
        QVERIFY(win);
        title = win->windowTitle();
    }
    if (dialog == SettingsWarning) {
        // An unreadable DNS server address: "Сохранить" is refused.
        TIpAddrEdit *dns = win->findChild<TIpAddrEdit *>();
        QVERIFY(dns);
        dns->setText(QStringLiteral("999.1.1.1"));
    }

    QPointer<QWidget> modal;
    const auto open = [&]() {
        if (dialog == SettingsWarning)
            withText<QPushButton>(win, QStringLiteral("Сохранить"))->click();
        else if (dialog == TraceFile)
            withText<QCheckBox>(win, QStringLiteral("Файл"))->setChecked(true);
        else
            w->slWinOpen(winId);
    };
    const auto inside = [&]() {
        modal = QApplication::activeModalWidget();
        const EndDialog end{modal};
        QVERIFY(dialog == SettingsWarning ? qobject_cast<QMessageBox *>(modal) != nullptr
                                          : qobject_cast<QFileDialog *>(modal) != nullptr);
        switch (step) {
        case AutoRead:
            // The controller drops the connection; the link comes back and
            // reads the record again.
            w->statusBar()->clearMessage();
            // The window's typed edit, if any, is named in the one question
            // once the dialog has ended, and the user agrees.
            questions.answer = QStringLiteral("Да");
            QVERIFY(emu.command("close"));
            QTRY_COMPARE_WITH_TIMEOUT(w->statusBar()->currentMessage(), QString("Прочитана конфигурация"), StateWaitMs);
            QTest::qWait(100);
            break;
        case CloseConfig:
            questions.answer = QStringLiteral("Да");
            w->action("shutAct")->trigger();
            break;
        case ModeSwitch:
            // The window's typed edit: the switch asks once the dialog has
            // ended, and the user agrees.
            questions.answer = QStringLiteral("Да");
            w->setMode(ModeService);
            break;
        case Quit:
            // The record was changed: the quit asks once the dialog has
            // ended, and the user agrees.
            questions.answer = QStringLiteral("Да");
            QVERIFY(!w->close());
            break;
        }
        // Nothing asked, dropped or switched while the dialog runs.
        QVERIFY(w);
        QCOMPARE(questions.texts, QStringList());
        QCOMPARE(record(w), before);
        QCOMPARE(w->mode(), int(ModeUser));
        if (win)
            QCOMPARE(w->window(winId), win.data());
        if (step == Quit) {
            // Quitting ends the dialog itself.
            QVERIFY(!modal->isVisible());
            return;
        }
        QCOMPARE(QApplication::activeModalWidget(), modal.data());
        if (QMessageBox *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
        else
            static_cast<QDialog *>(modal.data())->reject();
    };
    QVERIFY(runInsideDialog(open, inside));
    if (QTest::currentTestFailed())
        return;

    // The dialog has ended: now the step is taken. The window's typed edit
    // is named ahead of the step's own question.
    // The record changed by hand is named first where the step drops it.
    const QString changed = "Конфигурация изменена и не сохранена. ";
    const QString named = changed
                          + (dialog == SettingsWarning ? "Не сохранены изменения в окнах:\n" + title + "\n" : QString());
    switch (step) {
    case AutoRead:
        QTRY_COMPARE(questions.texts, QStringList() << named + "Заменить текущую конфигурацию контроллера");
        QVERIFY(w->config());
        QVERIFY(record(w) != before);
        QVERIFY(!w->window(winId)); // the old record's windows are gone
        break;
    case CloseConfig:
        QTRY_COMPARE(questions.texts, QStringList() << named + "Удалить конфигурацию ?");
        QVERIFY(!w->config());
        QVERIFY(w->openWindowIds().isEmpty());
        break;
    case ModeSwitch:
        QTRY_COMPARE(w->mode(), int(ModeService));
        QCOMPARE(record(w), before);
        if (dialog == SettingsWarning) {
            QCOMPARE(questions.texts, QStringList() << "Не сохранены изменения в окнах:\n" + title
                                                           + "\nСменить режим без сохранения ?");
            QVERIFY(!w->window(winId)); // the rebuilt tree closes its windows
        } else {
            QVERIFY(questions.texts.isEmpty());
        }
        break;
    case Quit:
        QTRY_VERIFY(w.isNull() || !w->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        break;
    }
    QCOMPARE(questions.overDialog, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (w && !w->window(winId))
        QVERIFY(win.isNull());
}

// A window closed while its own dialog runs leaves the main window at once;
// its dialog is ended and the window itself goes once the loop has returned.
void TstShellModal::windowClosedUnderItsDialog()
{
    Questions questions;
    TZ740 w;
    w.show();
    w.slWinOpen(id(27));
    QPointer<WWinSub> trace = w.window(id(27));
    QVERIFY(trace);
    QCheckBox *fileBox = withText<QCheckBox>(trace, QStringLiteral("Файл"));
    QVERIFY(fileBox);
    QPointer<QWidget> modal;
    const auto inside = [&]() {
        modal = QApplication::activeModalWidget();
        const EndDialog end{modal};
        w.slWinClose(id(27));
        QVERIFY(!w.window(id(27)));
        QVERIFY(!modal->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(trace);
    };
    QVERIFY(runInsideDialog([&]() { fileBox->setChecked(true); }, inside));
    QVERIFY(trace);
    QVERIFY(!fileBox->isChecked());
    QTRY_VERIFY(trace.isNull());
    QVERIFY(questions.texts.isEmpty());
}

QTEST_MAIN(TstShellModal)
#include "tst_shell_modal.moc"
