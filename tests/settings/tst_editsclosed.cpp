// The acts that close the settings windows with the configuration ("Закрыть...",
// "Создать", "Открыть", a recent file of "Файл", a read that replaces the
// configuration) and edits still open in one of them: one question per act,
// naming the window ahead of the act's own question; "Нет", the default and
// Escape, keeps the configuration, the window and its edit. Without an edit
// the act asks what it always asked.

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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {
enum Act { Shut, Create, Open, Recent, ReadUser, ReadService };

void setNetName(TDevCfg *record, const char *name)
{
    std::memset(record->net.netName, 0, CfgMap::NetNameSize);
    std::memcpy(record->net.netName, name, std::strlen(name));
}
} // namespace

class TstEditsClosed : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shellInitApp(); }
    void editsAsked_data();
    void editsAsked();
};

void TstEditsClosed::editsAsked_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("answer"); // empty: the default button (Enter, Escape)
    QTest::addColumn<QString>("question"); // the act's own, empty: none
    QTest::addColumn<bool>("goesOn");
    const struct
    {
        const char *name;
        Act act;
        QString question;
        QString yes; // the act's own "yes"
    } acts[] = {
        {"Закрыть...", Shut, QString::fromUtf8("Удалить конфигурацию ?"), QString::fromUtf8("Дa")},
        {"Создать", Create, QString::fromUtf8("Создать новую конфигурацию ?"), QString::fromUtf8("Да")},
        {"Открыть", Open, QString::fromUtf8("Заменить текущую конфигурацию контроллера"), QString::fromUtf8("&Да")},
        {"recent file", Recent, QString::fromUtf8("Заменить текущую конфигурацию контроллера"),
         QString::fromUtf8("&Да")},
        {"read, user mode", ReadUser, QString::fromUtf8("Заменить текущую конфигурацию контроллера"),
         QString::fromUtf8("&Да")},
        {"read, full service mode", ReadService, QString(), QString()},
    };
    const QString yes = QString::fromUtf8("Да");
    const QString no = QString::fromUtf8("Нет");
    for (const auto &a : acts) {
        const QByteArray name(a.name);
        QTest::newRow(name + ", nothing edited") << int(a.act) << false << a.yes << a.question << true;
        QTest::newRow(name + ", edited, Да") << int(a.act) << true << yes << a.question << true;
        QTest::newRow(name + ", edited, Нет") << int(a.act) << true << no << a.question << false;
        QTest::newRow(name + ", edited, default") << int(a.act) << true << QString() << a.question << false;
    }
}

void TstEditsClosed::editsAsked()
{
    QFETCH(int, act);
    QFETCH(bool, edited);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, goesOn);
    const bool read = act == ReadUser || act == ReadService;
    QTemporaryDir dir;
    const QString openedPath = dir.filePath(QStringLiteral("opened.mcd"));
    const QString currentPath = dir.filePath(QStringLiteral("current.mcd"));

    QList<BoxAsked> seen;
    QStringList answers;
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
        r.button = buttonWithText(box, answers.isEmpty() ? QString() : answers.takeFirst());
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
    // A file to open, then the configuration in hand, saved: the first of
    // the recent files is the current one, the second the one to open.
    w->newConfig();
    setNetName(w->config(), "OPENED");
    QVERIFY(w->saveFile(openedPath));
    w->newConfig();
    setNetName(w->config(), "CURRENT");
    QVERIFY(w->saveFile(currentPath));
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
    if (edited)
        cable->setCurrentIndex(edit);

    if (!answer.isEmpty())
        answers << answer;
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
    default: {
        TDevCfg held;
        w->defaultConfig(&held);
        setNetName(&held, "READ");
        QVERIFY(harness::readThroughTask(w, port, TCfgImage::build(held.data(), QDateTime::currentDateTime())));
        // The result is taken once the call chain has ended.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        break;
    }
    }

    const QString notLoaded = QString::fromUtf8("Прочитанная из контроллера конфигурация не загружена");
    if (!edited) {
        // The act's own question, as it always was; none in the full
        // service mode's read.
        QCOMPARE(seen.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty())
            QCOMPARE(seen.first().text, question);
    } else {
        // One question, naming the window ahead of the act's own, or of
        // the replace question the act would have asked.
        const QString asked = question.isEmpty() ? QString::fromUtf8("Заменить текущую конфигурацию контроллера")
                                                  : question;
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().text, QString::fromUtf8("Не сохранены изменения в окнах:\n") + title + "\n" + asked);
        QStringList buttons = seen.first().buttons;
        buttons.sort();
        QCOMPARE(buttons, QStringList() << QString::fromUtf8("Да") << QString::fromUtf8("Нет"));
        QCOMPARE(seen.first().defaultButton, QString::fromUtf8("Нет"));
        QCOMPARE(seen.first().escapeButton, QString::fromUtf8("Нет"));
    }
    const QString log = w->logPanel()->toPlainText();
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
        default:
            QVERIFY(w->config());
            QCOMPARE(w->netName(), QStringLiteral("READ"));
            break;
        }
        QVERIFY(!log.contains(notLoaded));
        // Nothing is left to ask about.
        const int before = seen.size();
        QVERIFY(w->close());
        QCOMPARE(seen.size(), before);
    } else {
        // The configuration, its file, the window and its edit stay.
        QVERIFY(w->config());
        QCOMPARE(cfgBytes(*w->config()), before);
        QCOMPARE(w->currentFile(), currentPath);
        QCOMPARE(w->window(phyId), phy.data());
        QCOMPARE(cable->currentIndex(), edit);
        // A read says in the log that its result was not taken.
        QCOMPARE(log.count(notLoaded), read ? 1 : 0);
        // The quit still asks about the edit.
        answers << QString::fromUtf8("Да");
        QVERIFY(w->close());
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.last().text.contains("\n" + title + "\n"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

QTEST_MAIN(TstEditsClosed)
#include "tst_editsclosed.moc"
