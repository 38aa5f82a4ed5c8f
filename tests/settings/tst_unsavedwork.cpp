// What the quit asks about the user's unsaved work: a configuration left by
// its settings windows without an edit is unchanged, whichever way each
// window was left, on a new and on a read configuration, in every mode; edits
// still in an open settings window are asked about by the window's title,
// whatever input of whatever window holds them, also where "Сохранить" was
// refused as the window opened. A mode change asks about them too.

#include "tests/harness/shellhelpers.h"

#include "app/cdevtree.h"
#include "app/wwinsub.h"
#include "device/tcfgimage.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskwd.h"
#include "emulator/temuimage.h"
#include "settings/audio/wdevdecoder.h"
#include "settings/common/wdevcfgwin.h"
#include "settings/common/wdevpage.h"
#include "settings/device/wdevboard.h"
#include "settings/device/wdevuser.h"
#include "settings/net/wdevnetch.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/wdevport.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/wdevportmode.h"
#include "source/accessmode.h"
#include "source/netchcfg.h"
#include "tests/harness/readtask.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidgetItem>
#include <QtTest>

#include <cstring>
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
    QByteArray image;
    if (source == FreshRead) {
        image = EmuImage::defaultImage(EmuImage::NoFault);
    } else {
        TDevCfg written;
        w->defaultConfig(&written);
        image = TCfgImage::build(written.data(), QDateTime::currentDateTime());
    }
    return harness::readThroughTask(w, port, image) && QTest::qWaitFor([w] { return w->config() != nullptr; });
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
    void everyInputEdit();
    void modeChangeAsks_data();
    void modeChangeAsks();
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
    // Shown, as the user sees them: what showing fills in is no edit.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(makeConfig(w, port, Source(source)));
    w->setMode(mode);
    int seen = 0;
    for (QTreeWidgetItem *item : treeItems(w->tree())) {
        const QByteArray before = cfgBytes(*w->config());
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
        const QByteArray after = cfgBytes(*w->config());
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
// What the configuration holds before the window opens, saved to a file.
using Prepare = std::function<void(TZ740 *)>;

// The combo box of `w` whose first item is `first`; the port window's mode
// combo box for an empty `first`.
QComboBox *comboStarting(WWinSub *w, const QString &first)
{
    if (first.isEmpty()) {
        WDevPort *port = dynamic_cast<WDevPort *>(w);
        return port ? static_cast<QComboBox *>(port->modePage()->modeBox) : nullptr;
    }
    for (QComboBox *c : w->findChildren<QComboBox *>())
        if (c->count() > 1 && c->itemText(0) == first)
            return c;
    return nullptr;
}

// Chooses the next item of the combo box, and with `back` the one it showed.
Edit nextItem(const QString &first, bool back)
{
    return [first, back](WWinSub *w) {
        QComboBox *c = comboStarting(w, first);
        QVERIFY2(c, qPrintable(first));
        const int was = c->currentIndex();
        c->setCurrentIndex((was + 1) % c->count());
        if (back)
            c->setCurrentIndex(was);
    };
}
} // namespace
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Prepare)

void TstUnsavedWork::openEditsAsked_data()
{
    QTest::addColumn<int>("winId");
    QTest::addColumn<Prepare>("prepare");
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
    QTest::newRow("nothing edited") << TZ740::makeId(KindPhy) << Prepare() << Edit([](WWinSub *) {}) << false;
    QTest::newRow("cable chosen") << TZ740::makeId(KindPhy) << Prepare() << Edit(nextCable) << true;
    QTest::newRow("speed chosen and back") << TZ740::makeId(KindPhy) << Prepare() << Edit([](WWinSub *w) {
        QComboBox *speed = w->findChild<QComboBox *>(QStringLiteral("speed"));
        QVERIFY(speed);
        const int was = speed->currentIndex();
        speed->setCurrentIndex((was + 1) % speed->count());
        speed->setCurrentIndex(was);
    }) << false;
    QTest::newRow("user name typed") << TZ740::makeId(KindUser) << Prepare() << Edit(userName("operator")) << true;
    QTest::newRow("user name typed as it was") << TZ740::makeId(KindUser) << Prepare() << Edit(userName("admin")) << false;
    QTest::newRow("board text typed") << TZ740::makeId(KindBoard) << Prepare() << Edit([](WWinSub *w) {
        WDevBoard *board = dynamic_cast<WDevBoard *>(w);
        QVERIFY(board);
        board->editBox()->setChecked(true);
        board->editor()->setPlainText(QStringLiteral("Стойка 3"));
    }) << true;
    QTest::newRow("buffer length") << TZ740::makeId(KindDecoder, 2) << Prepare() << Edit([](WWinSub *w) {
        WDevDecoder *decoder = dynamic_cast<WDevDecoder *>(w);
        QVERIFY(decoder);
        decoder->lengthSpin()->setValue(decoder->lengthSpin()->value() + 20);
    }) << true;
    // Inputs that change only the view.
    QTest::newRow("password shown") << TZ740::makeId(KindUser) << Prepare() << Edit([](WWinSub *w) {
        WDevUser *user = dynamic_cast<WDevUser *>(w);
        QVERIFY(user);
        user->showBox()->setChecked(!user->showBox()->isChecked());
    }) << false;
    QTest::newRow("board text made editable") << TZ740::makeId(KindBoard) << Prepare() << Edit([](WWinSub *w) {
        WDevBoard *board = dynamic_cast<WDevBoard *>(w);
        QVERIFY(board);
        board->editBox()->setChecked(true);
    }) << false;
    // The mode's page is built anew with its defaults: back at the mode it
    // had, it is compared for what it shows.
    const QString portMode; // the port window's mode combo box
    const Prepare panelSaved = [portMode](TZ740 *w) {
        const int port = TZ740::makeId(KindPort);
        w->slWinOpen(port);
        QComboBox *mode = comboStarting(w->window(port), portMode);
        QVERIFY(mode);
        mode->setCurrentIndex(mode->findData(int(PortGmp)));
        buttonOf(w->window(port), QString::fromUtf8("Сохранить"))->click();
        QVERIFY(!w->window(port));
    };
    // The record's other bytes in the page: its defaults differ.
    const Prepare audioSet = [](TZ740 *w) { w->config()->port[0].portMode = quint8(PortAud); };
    QTest::newRow("port mode chosen") << TZ740::makeId(KindPort) << panelSaved << nextItem(portMode, false) << true;
    QTest::newRow("port mode chosen and back") << TZ740::makeId(KindPort) << panelSaved
                                               << nextItem(portMode, true) << false;
    QTest::newRow("port mode chosen and back, other values") << TZ740::makeId(KindPort) << audioSet
                                                             << nextItem(portMode, true) << true;
    // Inputs a page shows from the record but "Сохранить" stores nothing of:
    // the voltage of a power input that is off, the timer of a sync that is
    // off. A page built anew shows its defaults there.
    const Prepare transmitterSaved = [portMode](TZ740 *w) {
        const int port = TZ740::makeId(KindPort);
        w->slWinOpen(port);
        QComboBox *mode = comboStarting(w->window(port), portMode);
        QVERIFY(mode);
        mode->setCurrentIndex(mode->findData(int(PortGmr)));
        buttonOf(w->window(port), QString::fromUtf8("Сохранить"))->click();
        QVERIFY(!w->window(port));
        QCOMPARE(int(reinterpret_cast<quint8 *>(&w->config()->port[0])[2] & 0x88), 0); // power input and sync off
    };
    const Prepare timerHeld = [transmitterSaved](TZ740 *w) {
        transmitterSaved(w);
        storeLe16(reinterpret_cast<quint8 *>(&w->config()->port[0]) + 4, 40); // 1000 ms
    };
    QTest::newRow("transmitter mode chosen and back") << TZ740::makeId(KindPort) << transmitterSaved
                                                      << nextItem(portMode, true) << false;
    QTest::newRow("transmitter mode chosen and back, timer held") << TZ740::makeId(KindPort) << timerHeld
                                                                  << nextItem(portMode, true) << false;
    QTest::newRow("transmitter model chosen and back") << TZ740::makeId(KindPort) << transmitterSaved
                                                       << nextItem(QString::fromUtf8("Не определен"), true) << false;
    QTest::newRow("transmitter mode chosen and back, detector chosen")
        << TZ740::makeId(KindPort) << transmitterSaved << Edit([portMode](WWinSub *w) {
               nextItem(portMode, true)(w);
               nextItem(QStringLiteral("OFF"), false)(w);
           }) << true;
    // A transmitter without a model number, as a controller may hold it:
    // "Сохранить" is refused as the window opens.
    const Prepare numberless = [transmitterSaved](TZ740 *w) {
        transmitterSaved(w);
        std::memset(reinterpret_cast<quint8 *>(&w->config()->port[0]) + CfgMap::PortGmrOffset + 4, 0, 12);
    };
    QTest::newRow("refused on opening, nothing edited") << TZ740::makeId(KindPort) << numberless
                                                        << Edit([](WWinSub *) {}) << false;
    QTest::newRow("refused on opening, detector chosen") << TZ740::makeId(KindPort) << numberless
                                                         << nextItem(QStringLiteral("OFF"), false) << true;
    QTest::newRow("refused on opening, detector chosen and back") << TZ740::makeId(KindPort) << numberless
                                                                  << nextItem(QStringLiteral("OFF"), true) << false;
    QTest::newRow("refused on opening, port mode chosen and back") << TZ740::makeId(KindPort) << numberless
                                                                   << nextItem(portMode, true) << true;

    // Network channels: a choice made and made back fills inputs shown no
    // more (the own addresses of static addressing, another protocol's or
    // role's ports) with defaults; "Сохранить" stores what it stored as the
    // window opened, and nothing is asked.
    const int serviceIp = TZ740::makeId(KindNetCh, 8, 2);
    const int portIp = TZ740::makeId(KindNetCh, 0, 0);
    const QString addressing = QString::fromUtf8("Вручную (Статический)");
    const QString protocol = QStringLiteral("TCP/RTP");
    const QString role = QString::fromUtf8("Сервер");
    const Prepare allowed = [](TZ740 *w) { netChCfg(w->config(), 0)->raw[NetCh::ConnOffset] = 1; };
    QTest::newRow("service IP, static addressing and back") << serviceIp << Prepare() << nextItem(addressing, true)
                                                            << false;
    QTest::newRow("service IP, static addressing") << serviceIp << Prepare() << nextItem(addressing, false) << true;
    QTest::newRow("port IP allowed, static addressing and back") << portIp << allowed << nextItem(addressing, true)
                                                                 << false;
    QTest::newRow("port IP allowed, protocol and back") << portIp << allowed << nextItem(protocol, true) << false;
    QTest::newRow("port IP allowed, role and back") << portIp << allowed << nextItem(role, true) << false;
    QTest::newRow("port IP allowed, all three and back") << portIp << allowed << Edit([=](WWinSub *w) {
        for (const QString &first : {addressing, protocol, role})
            nextItem(first, false)(w);
        for (const QString &first : {role, protocol, addressing})
            nextItem(first, false)(w);
    }) << false;
    QTest::newRow("port IP allowed, protocol chosen") << portIp << allowed << nextItem(protocol, false) << true;
    QTest::newRow("port IP allowed, role chosen") << portIp << allowed << nextItem(role, false) << true;
}

void TstUnsavedWork::openEditsAsked()
{
    QFETCH(int, winId);
    QFETCH(Prepare, prepare);
    QFETCH(Edit, edit);
    QFETCH(bool, asked);
    QList<BoxAsked> seen;
    QStringList answers;
    QStringList warnings; // the settings windows' own
    setModalHook([&](TModalRequest &r) {
        if (r.kind != TModalRequest::Box)
            return false;
        QMessageBox *box = static_cast<QMessageBox *>(r.dialog);
        r.button = nullptr;
        if (!qobject_cast<TZ740 *>(r.owner)) {
            warnings << box->text();
            return true;
        }
        seen.append(boxAsked(box));
        r.button = buttonWithText(box, answers.isEmpty() ? QString() : answers.takeFirst());
        return true;
    });
    const struct Unhook
    {
        ~Unhook() { setModalHook(nullptr); }
    } unhook;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setMode(ModeService);
    w->newConfig();
    QTemporaryDir dir;
    if (prepare) {
        prepare(w);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(w->saveFile(dir.filePath(QStringLiteral("prepared.mcd"))));
    }
    const QByteArray before = cfgBytes(*w->config());
    w->slWinOpen(winId);
    WWinSub *win = w->window(winId);
    QVERIFY(win);
    const bool refused = QByteArray(QTest::currentDataTag()).startsWith("refused");
    if (refused) {
        // "Сохранить" is refused as the window stands: nothing stored.
        buttonOf(win, QString::fromUtf8("Сохранить"))->click();
        QCOMPARE(warnings, QStringList() << QString::fromUtf8("Недопустимое значение параметров"));
        QCOMPARE(w->window(winId), win);
        QCOMPARE(cfgBytes(*w->config()), before);
    }
    edit(win);
    if (QTest::currentTestFailed())
        return;
    if ((winIdKind(winId) == KindPort || winIdKind(winId) == KindNetCh) && !refused) {
        // Asked exactly when "Сохранить" would store otherwise than as the
        // window was opened: its store is taken, the record and file put
        // back, the window opened again and saved unedited; then put back
        // once more and edited again.
        const auto saved = [&]() {
            buttonOf(win, QString::fromUtf8("Сохранить"))->click();
            const QByteArray stored = cfgBytes(*w->config());
            std::memcpy(w->config()->data(), before.constData(), CfgMap::TotalSize);
            w->saveFile(dir.filePath(QStringLiteral("prepared.mcd"))); // unchanged again
            w->slWinOpen(winId);
            win = w->window(winId);
            return stored;
        };
        const QByteArray edited = saved();
        QVERIFY(win);
        const QByteArray unedited = saved();
        QVERIFY(win);
        QCOMPARE(edited != unedited, asked);
        edit(win);
    }
    if (!asked) {
        QVERIFY(w->close());
        QCOMPARE(seen.size(), 0);
        return;
    }
    // Asked, naming the window (the configuration itself is unchanged); the
    // default keeps the program and the edit.
    QVERIFY(!w->close());
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().text, QString::fromUtf8("Не сохранены изменения в окнах:\n") + win->windowTitle()
                                    + QString::fromUtf8("\nВыйти без сохранения ?"));
    QCOMPARE(seen.first().defaultButton, QString::fromUtf8("Нет"));
    QCOMPARE(seen.first().escapeButton, QString::fromUtf8("Нет"));
    QCOMPARE(w->window(winId), win);
    // Asking stored nothing.
    QCOMPARE(cfgBytes(*w->config()), before);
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
    const QByteArray taken = cfgBytes(*w->config());
    for (int kind : {int(KindUser), int(KindBoard)}) {
        w->slWinOpen(TZ740::makeId(kind));
        WWinSub *win = w->window(TZ740::makeId(kind));
        QVERIFY(win);
        QPushButton *save = buttonOf(win, QString::fromUtf8("Сохранить"));
        (save ? save : buttonOf(win, QString::fromUtf8("Закрыть")))->click();
        QVERIFY(!w->window(TZ740::makeId(kind)));
    }
    QVERIFY(cfgBytes(*w->config()) != taken);
    QVERIFY(harness::runTask(port, write));
    QVERIFY(write->isDone());
    QVERIFY(w->close());
    QCOMPARE(boxes.texts(), QStringList());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

namespace {
// Changes an input of a settings window as the user could, with what changes
// it back in `undo`; false for no input, or one that cannot change (a single
// item, a fixed value).
bool changeInput(QWidget *input, std::function<void()> *undo)
{
    if (QComboBox *c = qobject_cast<QComboBox *>(input)) {
        const int was = c->currentIndex();
        if (c->count() < 2)
            return false;
        c->setCurrentIndex((was + 1) % c->count());
        *undo = [c, was] { c->setCurrentIndex(was); };
        return c->currentIndex() != was;
    }
    if (QSpinBox *s = qobject_cast<QSpinBox *>(input)) {
        const int was = s->value();
        s->setValue(was < s->maximum() ? was + s->singleStep() : was - s->singleStep());
        *undo = [s, was] { s->setValue(was); };
        return s->value() != was;
    }
    if (QDoubleSpinBox *s = qobject_cast<QDoubleSpinBox *>(input)) {
        const double was = s->value();
        s->setValue(was < s->maximum() ? was + s->singleStep() : was - s->singleStep());
        *undo = [s, was] { s->setValue(was); };
        return s->value() != was;
    }
    if (QLineEdit *e = qobject_cast<QLineEdit *>(input)) {
        // Not the text field of a spin box or a combo box.
        if (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget()))
            return false;
        const QString was = e->text();
        const QChar first = was.isEmpty() || was.at(0) != QLatin1Char('1') ? QLatin1Char('1') : QLatin1Char('2');
        e->setText(first + was.mid(1));
        *undo = [e, was] { e->setText(was); };
        return e->text() != was;
    }
    if (QTextEdit *t = qobject_cast<QTextEdit *>(input)) {
        const QString was = t->toPlainText();
        t->setPlainText(was + QStringLiteral("1"));
        *undo = [t, was] { t->setPlainText(was); };
        return true;
    }
    if (QCheckBox *b = qobject_cast<QCheckBox *>(input)) {
        const bool was = b->isChecked();
        b->setChecked(!was);
        *undo = [b, was] { b->setChecked(was); };
        return b->isChecked() != was;
    }
    if (QGroupBox *g = qobject_cast<QGroupBox *>(input)) {
        const bool was = g->isChecked();
        if (!g->isCheckable())
            return false;
        g->setChecked(!was);
        *undo = [g, was] { g->setChecked(was); };
        return g->isChecked() != was;
    }
    if (QDial *d = qobject_cast<QDial *>(input)) {
        const int was = d->value();
        d->setValue(was < d->maximum() ? was + 1 : was - 1);
        *undo = [d, was] { d->setValue(was); };
        return d->value() != was;
    }
    return false;
}
} // namespace

void TstUnsavedWork::everyInputEdit()
{
    // Every input of every settings window: changed, it is an edit the quit
    // asks about (but the password shown in clear and the board text made
    // editable). A network channel window counts only what "Сохранить" would
    // store otherwise: each input its pages show and let the user change is
    // an edit there, one they do not (a section of another protocol or role,
    // a page the protocol does not offer, a disabled section, a read-only
    // field) need not be.
    // Shown first: showing is no edit. Changing an input back need not undo
    // what the change did to other inputs: each input starts from what the
    // window shows after the one before.
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->setMode(ModeService);
    w->newConfig();
    int windows = 0;
    int inputs = 0;
    for (QTreeWidgetItem *item : treeItems(w->tree())) {
        const int id = openItem(w, item);
        if (!id)
            continue;
        ++windows;
        WDevCfgWin *win = dynamic_cast<WDevCfgWin *>(w->window(id));
        QVERIFY(win);
        QCoreApplication::processEvents();
        const QString title = win->windowTitle();
        QVERIFY2(!win->holdsUnsavedEdits(), qPrintable(title + ": shown, no edit"));
        QList<const QWidget *> viewOnly;
        if (WDevUser *user = dynamic_cast<WDevUser *>(win))
            viewOnly << user->showBox();
        if (WDevBoard *board = dynamic_cast<WDevBoard *>(win))
            viewOnly << board->editBox();
        // The last first: a change of mode or model rebuilds what follows it.
        QList<QPointer<QWidget>> all;
        for (QWidget *c : win->findChildren<QWidget *>())
            all.prepend(c);
        QTabWidget *pagesTabs = dynamic_cast<WDevNetCh *>(win) ? win->findChild<QTabWidget *>() : nullptr;
        for (const QPointer<QWidget> &input : qAsConst(all)) {
            bool reachable = true;
            if (pagesTabs && input) {
                QWidget *page = input;
                while (page && !qobject_cast<WDevPage *>(page))
                    page = page->parentWidget();
                const QLineEdit *field = qobject_cast<QLineEdit *>(input);
                reachable = page && pagesTabs->indexOf(page) >= 0 && input->isVisibleTo(page)
                            && input->isEnabledTo(win) && !(field && field->isReadOnly());
            }
            std::function<void()> undo;
            if (!input || !changeInput(input, &undo))
                continue;
            ++inputs;
            const QString what = title + ": " + input->metaObject()->className() + " " + input->objectName();
            if (reachable)
                QVERIFY2(win->holdsUnsavedEdits() != viewOnly.contains(input), qPrintable(what));
            undo();
            win->noteOpened();
        }
        w->slWinClose(id);
    }
    QVERIFY(windows >= 30);
    QVERIFY(inputs >= 1000);
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

void TstUnsavedWork::modeChangeAsks_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("answer"); // empty: the default button (Enter, Escape)
    QTest::addColumn<bool>("switched");
    QTest::newRow("nothing edited") << false << QString() << true;
    QTest::newRow("edited, default") << true << QString() << false;
    QTest::newRow("edited, Нет") << true << QString::fromUtf8("Нет") << false;
    QTest::newRow("edited, Да") << true << QString::fromUtf8("Да") << true;
}

void TstUnsavedWork::modeChangeAsks()
{
    // From the full service mode to the user mode ("Пользовательский") with
    // two settings windows open, one of them edited.
    QFETCH(bool, edited);
    QFETCH(QString, answer);
    QFETCH(bool, switched);
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setMode(ModeService);
    w->newConfig();
    const int phyId = TZ740::makeId(KindPhy);
    const int muxId = TZ740::makeId(KindNetMux);
    w->slWinOpen(phyId);
    w->slWinOpen(muxId);
    QPointer<WWinSub> phy = w->window(phyId);
    QPointer<WWinSub> mux = w->window(muxId);
    QVERIFY(phy && mux);
    const QString title = phy->windowTitle();
    QComboBox *cable = phy->findChild<QComboBox *>(QStringLiteral("cable"));
    QVERIFY(cable);
    const int cableWas = cable->currentIndex();
    if (edited)
        cable->setCurrentIndex((cableWas + 1) % cable->count());
    if (!answer.isEmpty())
        boxes.answers << answer;
    w->action(QStringLiteral("userAct"))->trigger();
    if (!edited) {
        QCOMPARE(boxes.texts(), QStringList());
    } else {
        QCOMPARE(boxes.texts(), QStringList() << QString::fromUtf8("Не сохранены изменения в окнах:\n") + title
                                                     + QString::fromUtf8("\nСменить режим без сохранения ?"));
        QStringList buttons = boxes.seen.first().buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList() << QString::fromUtf8("Да") << QString::fromUtf8("Нет"));
    }
    if (switched) {
        QCOMPARE(w->mode(), int(ModeUser));
        QVERIFY(!w->window(phyId) && !w->window(muxId));
        // Nothing left to ask about.
        QVERIFY(w->close());
        QCOMPARE(boxes.texts().size(), edited ? 1 : 0);
    } else {
        // The mode, the windows and the edit stay; so do the menu's marks.
        QCOMPARE(w->mode(), int(ModeService));
        QCOMPARE(w->window(phyId), phy.data());
        QCOMPARE(w->window(muxId), mux.data());
        QCOMPARE(cable->currentIndex(), (cableWas + 1) % cable->count());
        QVERIFY(!w->action(QStringLiteral("userAct"))->isChecked());
        QVERIFY(w->action(QStringLiteral("serviceAct"))->isChecked());
        // The quit asks about the edit still there.
        boxes.answers << QString::fromUtf8("Да");
        QVERIFY(w->close());
        QCOMPARE(boxes.texts().size(), 2);
        QVERIFY(boxes.texts().last().contains("\n" + title + "\n"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TstUnsavedWork)
#include "tst_unsavedwork.moc"
