// What the quit asks about the user's unsaved work: a configuration left by
// its settings windows without an edit is unchanged, whichever way each
// window was left, on a new and on a read configuration, in every mode; edits
// still in an open settings window are asked about by the window's title.

#include "tests/harness/shellhelpers.h"

#include "app/cdevtree.h"
#include "app/wwinsub.h"
#include "device/tcfgimage.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskwd.h"
#include "device/wdevtaskrd.h"
#include "emulator/temuimage.h"
#include "settings/audio/wdevdecoder.h"
#include "settings/common/wdevcfgwin.h"
#include "settings/device/wdevboard.h"
#include "settings/device/wdevuser.h"
#include "source/accessmode.h"
#include "tests/harness/taskport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTreeWidgetItem>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
const QString dropChangesQuestion = QString::fromUtf8("Конфигурация изменена и не сохранена. Выйти без сохранения ?");

QList<QTreeWidgetItem *> treeItems(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        out << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

QPushButton *buttonOf(QWidget *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Opens the tree item's window; the id of the settings window it opened,
// or 0.
int openItem(TZ740 *w, QTreeWidgetItem *item)
{
    const QList<int> before = w->openWindowIds();
    w->slOpenItem(item, 0);
    for (int id : w->openWindowIds())
        if (!before.contains(id) && dynamic_cast<WDevCfgWin *>(w->window(id)))
            return id;
    return 0;
}

QByteArray recordOf(const TZ740 *w)
{
    return QByteArray(reinterpret_cast<const char *>(w->config()->data()), CfgMap::TotalSize);
}

enum Source {
    NewConfig,      // "Создать"
    FreshRead,      // read from a controller that holds the image it starts with
    WrittenRead,    // read from a controller that holds a configuration the terminal wrote
};

// A configuration in `w` from `source`, a read taken as the automatic read
// after connecting takes it.
bool makeConfig(TZ740 *w, harness::EmuPort &port, Source source)
{
    if (source == NewConfig) {
        w->newConfig();
        return w->config();
    }
    if (source == FreshRead) {
        port.setMemory(EmuImage::defaultImage(EmuImage::NoFault));
    } else {
        TDevCfg written;
        w->defaultConfig(&written);
        port.setMemory(TCfgImage::build(written.data(), QDateTime::currentDateTime()));
    }
    w->slWinOpen(TZ740::makeId(KindTaskRead));
    WDevTaskRd *task = dynamic_cast<WDevTaskRd *>(w->window(TZ740::makeId(KindTaskRead)));
    if (!task || !harness::runTask(port, task) || task->state() != WDevTaskRd::StRead)
        return false;
    w->slWinClose(TZ740::makeId(KindTaskRead));
    return QTest::qWaitFor([w] { return w->config() != nullptr; });
}
} // namespace

class TstUnsavedWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void leftWithoutEdit_data();
    void leftWithoutEdit();
    void openEditsAsked_data();
    void openEditsAsked();
    void textsStoredDuringWrite();
};

void TstUnsavedWork::initTestCase()
{
    shellInitApp();
}

void TstUnsavedWork::leftWithoutEdit_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("leave"); // the button, or none: the window stays open
    const QList<QPair<const char *, int>> sources = {
        {"new", NewConfig}, {"read fresh", FreshRead}, {"read written", WrittenRead}};
    const QList<QPair<const char *, int>> modes = {
        {"user", ModeUser}, {"firmware", ModeFirmware}, {"service", ModeService}};
    for (const auto &src : sources)
        for (const auto &m : modes)
            for (const QString &leave : {QStringLiteral("Закрыть"), QStringLiteral("Сохранить"), QString()}) {
                const QString name = QStringLiteral("%1, %2, %3")
                                         .arg(src.first, m.first, leave.isEmpty() ? "left open" : leave);
                QTest::newRow(qPrintable(name)) << src.second << m.second << leave;
            }
}

void TstUnsavedWork::leftWithoutEdit()
{
    QFETCH(int, source);
    QFETCH(int, mode);
    QFETCH(QString, leave);
    harness::EmuPort port;
    harness::prepareForTasks(port);
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setLinkPort(&port);
    QVERIFY(makeConfig(w, port, Source(source)));
    w->setMode(mode);
    int seen = 0;
    for (QTreeWidgetItem *item : treeItems(w->tree())) {
        const QByteArray before = recordOf(w);
        const int id = openItem(w, item);
        if (!id)
            continue;
        ++seen;
        WWinSub *opened = w->window(id);
        const QString title = opened->windowTitle();
        if (!leave.isEmpty()) {
            // The board window's one button, "Закрыть", stores its text.
            QPushButton *b = buttonOf(opened, leave);
            if (!b)
                b = buttonOf(opened, QStringLiteral("Закрыть"));
            QVERIFY2(b, qPrintable(title));
            b->click();
            QVERIFY2(!w->window(id), qPrintable(title));
        }
        const QByteArray after = recordOf(w);
        QVERIFY2(sameCfgMeaning(reinterpret_cast<const quint8 *>(before.constData()),
                                reinterpret_cast<const quint8 *>(after.constData())),
                 qPrintable(title + " changed the configuration"));
    }
    QVERIFY(seen >= 30);
    QCOMPARE(w->close(), true);
    QCOMPARE(boxes.texts(), QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

namespace {
using Edit = std::function<void(WWinSub *)>;
} // namespace
Q_DECLARE_METATYPE(Edit)

void TstUnsavedWork::openEditsAsked_data()
{
    QTest::addColumn<int>("winId");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("asked");
    const auto nextCable = [](WWinSub *w) {
        QComboBox *cable = w->findChild<QComboBox *>(QStringLiteral("cable"));
        QVERIFY(cable);
        cable->setCurrentIndex((cable->currentIndex() + 1) % cable->count());
    };
    const auto userName = [](const QString &text) {
        return [text](WWinSub *w) {
            WDevUser *user = dynamic_cast<WDevUser *>(w);
            QVERIFY(user);
            user->nameEdit()->setText(text);
        };
    };
    QTest::newRow("nothing edited") << TZ740::makeId(KindPhy) << Edit([](WWinSub *) {}) << false;
    QTest::newRow("cable chosen") << TZ740::makeId(KindPhy) << Edit(nextCable) << true;
    QTest::newRow("speed chosen and back") << TZ740::makeId(KindPhy) << Edit([](WWinSub *w) {
        QComboBox *speed = w->findChild<QComboBox *>(QStringLiteral("speed"));
        QVERIFY(speed);
        const int was = speed->currentIndex();
        speed->setCurrentIndex((was + 1) % speed->count());
        speed->setCurrentIndex(was);
    }) << false;
    QTest::newRow("user name typed") << TZ740::makeId(KindUser) << Edit(userName("operator")) << true;
    QTest::newRow("user name typed as it was") << TZ740::makeId(KindUser) << Edit(userName("admin")) << false;
    QTest::newRow("board text typed") << TZ740::makeId(KindBoard) << Edit([](WWinSub *w) {
        WDevBoard *board = dynamic_cast<WDevBoard *>(w);
        QVERIFY(board);
        board->editBox()->setChecked(true);
        board->editor()->setPlainText(QStringLiteral("Стойка 3"));
    }) << true;
    QTest::newRow("buffer length") << TZ740::makeId(KindDecoder, 2) << Edit([](WWinSub *w) {
        WDevDecoder *decoder = dynamic_cast<WDevDecoder *>(w);
        QVERIFY(decoder);
        decoder->lengthSpin()->setValue(decoder->lengthSpin()->value() + 20);
    }) << true;
}

void TstUnsavedWork::openEditsAsked()
{
    QFETCH(int, winId);
    QFETCH(Edit, edit);
    QFETCH(bool, asked);
    struct Asked
    {
        QString text;
        QString defaultButton;
        QString escapeButton;
    };
    QList<Asked> seen;
    QStringList answers;
    setMainBoxHook([&](QMessageBox *box) -> QAbstractButton * {
        seen.append({box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(),
                     box->escapeButton() ? box->escapeButton()->text() : QString()});
        const QString want = answers.isEmpty() ? QString() : answers.takeFirst();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == want)
                return b;
        return nullptr;
    });
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setMode(ModeService);
    w->newConfig();
    const QByteArray before = recordOf(w);
    w->slWinOpen(winId);
    WWinSub *win = w->window(winId);
    QVERIFY(win);
    edit(win);
    if (QTest::currentTestFailed())
        return;
    if (!asked) {
        QVERIFY(w->close());
        QCOMPARE(seen.size(), 0);
        setMainBoxHook(nullptr);
        return;
    }
    // Asked, naming the window; the default keeps the program and the edit.
    QVERIFY(!w->close());
    QCOMPARE(seen.size(), 1);
    const QString text = seen.first().text;
    QVERIFY2(text.startsWith(QString::fromUtf8("Конфигурация изменена и не сохранена.")), qPrintable(text));
    QVERIFY2(text.contains("\n" + win->windowTitle() + "\n"), qPrintable(text));
    QVERIFY2(text.endsWith(QString::fromUtf8("Выйти без сохранения ?")), qPrintable(text));
    QCOMPARE(seen.first().defaultButton, QString::fromUtf8("Нет"));
    QCOMPARE(seen.first().escapeButton, QString::fromUtf8("Нет"));
    QCOMPARE(w->window(winId), win);
    // Asking stored nothing.
    QCOMPARE(recordOf(w), before);
    // "Закрыть" leaves the edit without a word, and then nothing is left to ask about.
    QPushButton *quit = buttonOf(win, QString::fromUtf8("Закрыть"));
    QVERIFY(quit);
    if (winIdKind(winId) == KindBoard) {
        // Its "Закрыть" stores the text: the record is changed now.
        quit->click();
        QCOMPARE(seen.size(), 1);
        answers << QString::fromUtf8("Да");
        QVERIFY(w->close());
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().text, dropChangesQuestion);
    } else {
        quit->click();
        QVERIFY(!w->window(winId));
        QCOMPARE(seen.size(), 1);
        QVERIFY(w->close());
        QCOMPARE(seen.size(), 1);
    }
    setMainBoxHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TstUnsavedWork::textsStoredDuringWrite()
{
    // A write of a changed configuration; while it runs the user account and
    // the board text are stored again unedited (new random filler). Once the
    // write has succeeded nothing is left unwritten.
    harness::EmuPort port;
    harness::prepareForTasks(port);
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setLinkPort(&port);
    w->newConfig();
    w->slWinOpen(TZ740::makeId(KindPhy));
    WWinSub *phy = w->window(TZ740::makeId(KindPhy));
    QVERIFY(phy);
    QComboBox *speed = phy->findChild<QComboBox *>(QStringLiteral("speed"));
    QVERIFY(speed);
    speed->setCurrentIndex((speed->currentIndex() + 1) % speed->count());
    QVERIFY(buttonOf(phy, QString::fromUtf8("Сохранить")));
    buttonOf(phy, QString::fromUtf8("Сохранить"))->click();
    w->slWinOpen(TZ740::makeId(KindTaskWrite));
    WDevTaskWd *write = dynamic_cast<WDevTaskWd *>(w->window(TZ740::makeId(KindTaskWrite)));
    QVERIFY(write);
    const QByteArray taken = recordOf(w);
    for (int kind : {int(KindUser), int(KindBoard)}) {
        w->slWinOpen(TZ740::makeId(kind));
        WWinSub *win = w->window(TZ740::makeId(kind));
        QVERIFY(win);
        QPushButton *save = buttonOf(win, QString::fromUtf8("Сохранить"));
        (save ? save : buttonOf(win, QString::fromUtf8("Закрыть")))->click();
        QVERIFY(!w->window(TZ740::makeId(kind)));
    }
    QVERIFY(recordOf(w) != taken);
    QVERIFY(harness::runTask(port, write));
    QVERIFY(write->isDone());
    QVERIFY(w->close());
    QCOMPARE(boxes.texts(), QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TstUnsavedWork)
#include "tst_unsavedwork.moc"
