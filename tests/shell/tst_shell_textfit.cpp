// Every window and dialog of the terminal as the user sees it: with the
// application's own style, font and Qt translations, each text must be
// readable whole in the room its window gives it.

#include "shellhelpers.h"
#include "textfit.h"

#include "app/appsetup.h"
#include "app/cdevtree.h"
#include "app/wservice.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "link/wlinkconnect.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QLayout>
#include <QSettings>
#include <QStandardPaths>
#include <QDir>
#include <QMdiArea>
#include <QMessageBox>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <cstring>

namespace {
// Shows a window, lets its layout run and returns what does not fit.
QStringList shownProblems(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
    if (w->layout())
        w->layout()->activate();
    QCoreApplication::processEvents();
    return textFitProblems(w);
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
            for (const QString &p : shownProblems(w))
                if (!out.contains(p))
                    out << p;
        }
        tabs->setCurrentIndex(shown);
    }
    return out;
}
} // namespace

class TstShellTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void helperFindsCutTexts();
    void qtTextsAreRussian();
    void fontIsInstalled();
    void everyWindowKind_data();
    void everyWindowKind();
    void connectionDialog();
    void serviceDialog();
    void questionBoxes();

private:
    // Records the texts of every box the main window shows, after showing it.
    void watchBoxes();
    QStringList boxProblems;
    QStringList boxTexts;
    QTemporaryDir dir;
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
    QSettings().clear();
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tz740-1z10.ini");
    boxProblems.clear();
    boxTexts.clear();
    watchBoxes();
}

void TstShellTextFit::watchBoxes()
{
    TZ740::setBoxHook([this](QMessageBox *box) -> QAbstractButton * {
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
        top.setFixedSize(420, 300);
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

void TstShellTextFit::everyWindowKind_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(ModeUser);
    QTest::newRow("firmware") << int(ModeFirmware);
    QTest::newRow("service") << int(ModeService);
}

void TstShellTextFit::everyWindowKind()
{
    QFETCH(int, mode);
    TZ740 w;
    w.show();
    w.newConfig();
    if (mode != ModeUser)
        w.setMode(mode);
    QCOMPARE(w.mode(), mode);

    // The main window itself: the device tree in its panel.
    QVERIFY(w.controllerDock()->isVisible());
    QVERIFY(w.tree()->topLevelItemCount() > 1);
    const QStringList treeCut = shownProblems(&w);
    QVERIFY2(treeCut.isEmpty(), qPrintable(treeCut.join('\n')));

    // Every window the tree offers (every index and group), and every kind
    // once more at index 0: what the factory makes for them must fit.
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

    QSet<int> opened;
    QStringList problems;
    for (int id : sorted) {
        const int kind = id & 0xFFFF;
        if (kind == 3)
            WDevTaskFw::setTestFile(dir.filePath("fw.bin"));
        w.slWinOpen(id);
        WWinSub *sub = w.window(id);
        if (!sub)
            continue;
        opened.insert(kind);
        w.documentArea()->setActiveSubWindow(sub);
        QStringList cut = everyPageProblems(sub);
        // Rows that come and go with a choice: every choice of every combo
        // box the window shows, one after the other, the others as they are.
        for (QComboBox *combo : sub->findChildren<QComboBox *>()) {
            if (!combo->isVisibleTo(sub) || !combo->isEnabled())
                continue;
            const int was = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                for (const QString &p : shownProblems(sub))
                    if (!cut.contains(p))
                        cut << combo->itemText(i) + ": " + p;
            }
            combo->setCurrentIndex(was);
        }
        for (const QString &c : cut)
            problems << QStringLiteral("window 0x%1: %2").arg(id, 0, 16).arg(c);
        w.slWinClose(id);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A failure message is cut short: name every text on a line of its own.
    for (const QString &p : problems)
        qWarning("%s", qPrintable(p));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QVERIFY2(boxProblems.isEmpty(), qPrintable(boxProblems.join('\n')));

    // Nothing is left out unnoticed: every kind made a window except the
    // reset, which is a question box (checked through the box hook).
    for (int kind = 1; kind <= 32; ++kind) {
        if (kind == 4)
            QVERIFY(boxTexts.contains("Выполнить сброс контроллера ?"));
        else
            QVERIFY2(opened.contains(kind), qPrintable(QStringLiteral("window kind %1 did not open").arg(kind)));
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
    // dialog switches to must fit as well.
    for (QComboBox *combo : combos) {
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            const QStringList cut = shownProblems(&dialog);
            QVERIFY2(cut.isEmpty(), qPrintable(combo->itemText(i) + ":\n" + cut.join('\n')));
        }
    }
}

void TstShellTextFit::serviceDialog()
{
    TZ740 w;
    int level = 0;
    WService *dialog = new WService(&w, &level);
    const QStringList cut = shownProblems(dialog);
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
