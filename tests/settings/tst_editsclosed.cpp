// The acts that close the settings windows or drop the configuration
// ("Закрыть...", "Создать", "Открыть", a recent file of "Файл", a read that
// replaces the configuration, "Окно ▸ Закрыть все", the quit), with the
// configuration unchanged, changed and not saved to a file, or edits still
// open in a settings window: one question per act. A changed configuration
// (where the act drops it) and the windows holding edits are named ahead of
// the act's own question; "Нет", the default and the Escape answer, keeps
// the configuration, the windows and their edits. Without either the act
// asks what it always asked. A read kept out says so in the log; a file is
// named open only once it is loaded.

#include "tests/harness/shellhelpers.h"

#include "app/clogedit.h"
#include "app/wwinsub.h"
#include "device/tcfgimage.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "settings/common/wdevcfgwin.h"
#include "source/accessmode.h"
#include "tests/harness/readtask.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {
enum Act { Shut, Create, Open, Recent, ReadUser, ReadService, CloseAll, Quit };
enum State { Unchanged, Changed, Edited };
enum Answer { Yes, No, Escape };

void setNetName(TDevCfg *record, const char *name)
{
    std::memset(record->net.netName, 0, CfgMap::NetNameSize);
    std::memcpy(record->net.netName, name, std::strlen(name));
}

// What an act asks.
struct ActQuestions
{
    const char *name;
    Act act;
    bool dropsConfig;
    QString own;       // its own question, empty: none
    QString yes, no;   // the buttons of its own question
    QString escape;    // its own question's Escape answer, empty: none
    QString work;      // what follows the names of the unsaved work
};

QList<ActQuestions> acts()
{
    const QString replace = QString::fromUtf8("Заменить текущую конфигурацию контроллера");
    const QString yes = QString::fromUtf8("&Да"), no = QString::fromUtf8("&Нет");
    return {
        {"Закрыть...", Shut, true, QString::fromUtf8("Удалить конфигурацию ?"), QString::fromUtf8("Дa"),
         QString::fromUtf8("Отмена"), QString(), QString::fromUtf8("Удалить конфигурацию ?")},
        {"Создать", Create, true, QString::fromUtf8("Создать новую конфигурацию ?"), QString::fromUtf8("Да"),
         QString::fromUtf8("Отменить"), QString(), QString::fromUtf8("Создать новую конфигурацию ?")},
        {"Открыть", Open, true, replace, yes, no, no, replace},
        {"recent file", Recent, true, replace, yes, no, no, replace},
        {"read, user mode", ReadUser, true, replace, yes, no, no, replace},
        {"read, full service mode", ReadService, true, QString(), QString(), QString(), QString(), replace},
        {"Закрыть все", CloseAll, false, QString(), QString(), QString(), QString(),
         QString::fromUtf8("Закрыть все окна без сохранения ?")},
        {"quit", Quit, true, QString(), QString(), QString(), QString(),
         QString::fromUtf8("Выйти без сохранения ?")},
    };
}
} // namespace

// One function for each state the work is in, so that each runs in a
// while: the rows are those of workRows(state), the test is workAsked().
class TstEditsClosed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void unchangedAsked_data() { workRows(Unchanged); }
    void unchangedAsked() { workAsked(); }
    void changedAsked_data() { workRows(Changed); }
    void changedAsked() { workAsked(); }
    void editedAsked_data() { workRows(Edited); }
    void editedAsked() { workAsked(); }

private:
    void workRows(State only);
    void workAsked();

    // The files of every row: one to open, one the configuration in hand
    // was saved to.
    QTemporaryDir dir;
    QString openedPath;
    QString currentPath;
};

void TstEditsClosed::initTestCase()
{
    shellInitApp();
    QVERIFY(dir.isValid());
    openedPath = dir.filePath(QStringLiteral("opened.mcd"));
    currentPath = dir.filePath(QStringLiteral("current.mcd"));
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    setNetName(w.config(), "OPENED");
    QVERIFY(w.saveFile(openedPath));
    setNetName(w.config(), "CURRENT");
    QVERIFY(w.saveFile(currentPath));
    QVERIFY(boxes.seen.isEmpty());
}

void TstEditsClosed::workRows(State only)
{
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("answer");
    // The text asked ("%1": the edited window's title), empty: none; the
    // buttons it offers, its default and Escape buttons.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("byDefault");
    QTest::addColumn<QString>("byEscape");
    QTest::addColumn<bool>("goesOn");
    const QString yes = QString::fromUtf8("Да"), no = QString::fromUtf8("Нет");
    const struct
    {
        const char *name;
        State state;
    } states[] = {{"unchanged", Unchanged}, {"changed", Changed}, {"edited", Edited}};
    const struct
    {
        const char *name;
        Answer answer;
    } answers[] = {{"Да", Yes}, {"Нет", No}, {"Escape", Escape}};
    for (const ActQuestions &a : acts()) {
        for (const auto &st : states) {
            if (st.state != only)
                continue;
            const bool work = st.state == Edited || (st.state == Changed && a.dropsConfig);
            const QByteArray row = QByteArray(a.name) + ", " + st.name;
            if (!work && a.own.isEmpty()) {
                QTest::newRow(row + ", unasked") << int(a.act) << int(st.state) << int(Yes) << QString()
                                                 << QStringList() << QString() << QString() << true;
                continue;
            }
            QString text = a.own;
            QStringList buttons{a.yes, a.no};
            QString byDefault = a.yes, byEscape = a.escape;
            if (work) {
                text.clear();
                if (st.state == Changed)
                    text = QString::fromUtf8("Конфигурация изменена и не сохранена. ");
                if (st.state == Edited)
                    text = QString::fromUtf8("Не сохранены изменения в окнах:\n%1\n");
                text += a.work;
                buttons = QStringList{yes, no};
                byDefault = byEscape = no;
            }
            for (const auto &an : answers) {
                if (an.answer == Escape && byEscape.isEmpty())
                    continue; // no Escape answer: the key leaves the question open
                QTest::newRow(row + ", " + an.name) << int(a.act) << int(st.state) << int(an.answer) << text
                                                    << buttons << byDefault << byEscape << (an.answer == Yes);
            }
        }
    }
}

void TstEditsClosed::workAsked()
{
    QFETCH(int, act);
    QFETCH(int, state);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, byDefault);
    QFETCH(QString, byEscape);
    QFETCH(bool, goesOn);
    const bool read = act == ReadUser || act == ReadService;

    QList<BoxAsked> seen;
    int answered = -1; // the answer for the next box, -1: the default button
    setModalHook([&](TModalRequest &r) {
        if (!qobject_cast<TZ740 *>(r.owner))
            return false;
        if (r.kind == TModalRequest::File) {
            r.fileName = openedPath;
            return true;
        }
        if (r.kind != TModalRequest::Box)
            return false;
        QMessageBox *box = static_cast<QMessageBox *>(r.dialog);
        seen << boxAsked(box);
        if (answered == Escape)
            r.button = box->escapeButton();
        else if (answered >= 0)
            r.button = buttonWithText(box, answered == Yes ? buttons.value(0) : buttons.value(1));
        answered = -1;
        return true;
    });
    const struct Unhook
    {
        ~Unhook() { setModalHook(nullptr); }
    } unhook;

    harness::EmuPort port;
    harness::prepareForTasks(port);
    TZ740 *w = new TZ740();
    QPointer<TZ740> guard(w);
    w->setLinkPort(&port);
    w->setMode(act == ReadUser ? ModeUser : ModeService);
    // The configuration in hand from its file; the first of the recent files
    // is that one, the second the one to open.
    QVERIFY(w->openFile(currentPath));
    QCOMPARE(w->netName(), QStringLiteral("CURRENT"));
    w->addRecentFile(openedPath);
    w->addRecentFile(currentPath);
    if (state == Changed) {
        // "Сетевое имя" saved into the configuration, not to the file.
        const int dhcpId = TZ740::makeId(KindNetDhcp);
        w->slWinOpen(dhcpId);
        WWinSub *dhcp = w->window(dhcpId);
        QVERIFY(dhcp);
        QLineEdit *name = dhcp->findChild<QLineEdit *>(QStringLiteral("name"));
        QVERIFY(name);
        name->setText(QStringLiteral("CHANGED"));
        QPushButton *save = nullptr;
        for (QPushButton *b : dhcp->findChildren<QPushButton *>())
            if (b->text() == QString::fromUtf8("Сохранить"))
                save = b;
        QVERIFY(save);
        save->click();
        QVERIFY(!w->window(dhcpId));
        QCOMPARE(w->netName(), QStringLiteral("CHANGED"));
    }
    const QByteArray before = cfgBytes(*w->config());

    const int phyId = TZ740::makeId(KindPhy);
    w->slWinOpen(phyId);
    QPointer<WWinSub> phy = w->window(phyId);
    QVERIFY(phy);
    const QString title = phy->windowTitle();
    QVERIFY(!title.isEmpty());
    QComboBox *cable = phy->findChild<QComboBox *>(QStringLiteral("cable"));
    QVERIFY(cable);
    const int edit = (cable->currentIndex() + 1) % cable->count();
    if (state == Edited)
        cable->setCurrentIndex(edit);
    QVERIFY(seen.isEmpty());

    answered = answer;
    bool quit = false;
    switch (act) {
    case Shut: w->action(QStringLiteral("shutAct"))->trigger(); break;
    case Create: w->action(QStringLiteral("newAct"))->trigger(); break;
    case Open: w->action(QStringLiteral("openAct"))->trigger(); break;
    case Recent: {
        QAction *recent = w->action(QStringLiteral("recentAct1"));
        QVERIFY(recent);
        QCOMPARE(recent->data().toString(), openedPath);
        recent->trigger();
        break;
    }
    case CloseAll: w->action(QStringLiteral("closeAllAct"))->trigger(); break;
    case Quit: quit = w->close(); break;
    default: {
        TDevCfg held(*w->config());
        setNetName(&held, "READ");
        QVERIFY(harness::readThroughTask(w, port, TCfgImage::build(held.data(), QDateTime::currentDateTime())));
        // The result is taken once the call chain has ended.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        break;
    }
    }

    if (question.isEmpty()) {
        QCOMPARE(seen.size(), 0);
    } else {
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, question.contains("%1") ? question.arg(title) : question);
        QStringList offered = seen.first().buttons, expected = buttons;
        offered.sort();
        expected.sort();
        QCOMPARE(offered, expected);
        QCOMPARE(seen.first().defaultButton, byDefault);
        QCOMPARE(seen.first().escapeButton, byEscape);
    }
    if (act == Quit) {
        QCOMPARE(quit, goesOn);
        if (goesOn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard.isNull());
            return;
        }
    }
    const QString log = w->logPanel()->toPlainText();
    const QString notLoaded = QString::fromUtf8("Прочитанная из контроллера конфигурация не загружена");
    const QString fileOpened = QString::fromUtf8("Открыт файл контроллера: ") + openedPath + QString::fromUtf8("(7216 байт)");
    // What the quit asks afterwards, empty: nothing.
    QString quitAsks;
    if (goesOn) {
        QVERIFY(!phy || !w->window(phyId));
        switch (act) {
        case Shut: QVERIFY(!w->config()); break;
        case Create:
            QVERIFY(w->config());
            QVERIFY(w->currentFile().isEmpty());
            break;
        case Open:
        case Recent:
            QVERIFY(w->config());
            QCOMPARE(w->netName(), QStringLiteral("OPENED"));
            break;
        case CloseAll:
            // The windows go, the configuration stays as it was.
            QVERIFY(w->openWindowIds().isEmpty());
            QCOMPARE(cfgBytes(*w->config()), before);
            QCOMPARE(w->currentFile(), currentPath);
            if (state == Changed)
                quitAsks = QString::fromUtf8("Конфигурация изменена и не сохранена. Выйти без сохранения ?");
            break;
        default:
            QVERIFY(w->config());
            QCOMPARE(w->netName(), QStringLiteral("READ"));
            break;
        }
        QVERIFY(!log.contains(notLoaded));
        QCOMPARE(log.count(fileOpened), act == Open || act == Recent ? 1 : 0);
    } else {
        // The configuration, its file, the window and its edit stay.
        QVERIFY(w->config());
        QCOMPARE(cfgBytes(*w->config()), before);
        QCOMPARE(w->currentFile(), currentPath);
        QCOMPARE(w->window(phyId), phy.data());
        if (state == Edited)
            QCOMPARE(cable->currentIndex(), edit);
        // A read says in the log that its result was not taken, whatever
        // kept it; a file not loaded is not named open.
        QCOMPARE(log.count(notLoaded), read ? 1 : 0);
        QCOMPARE(log.count(fileOpened), 0);
        if (state == Changed)
            quitAsks = QString::fromUtf8("Конфигурация изменена и не сохранена. Выйти без сохранения ?");
        if (state == Edited)
            quitAsks = QString::fromUtf8("Не сохранены изменения в окнах:\n") + title
                       + QString::fromUtf8("\nВыйти без сохранения ?");
    }
    const int asked = seen.size();
    answered = Yes;
    if (!quitAsks.isEmpty())
        buttons = QStringList{QString::fromUtf8("Да"), QString::fromUtf8("Нет")};
    QVERIFY(w->close());
    if (quitAsks.isEmpty()) {
        QCOMPARE(seen.size(), asked);
    } else {
        QCOMPARE(seen.size(), asked + 1);
        QCOMPARE(seen.last().text, quitAsks);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TstEditsClosed)
#include "tst_editsclosed.moc"
