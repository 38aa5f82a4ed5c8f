// The three functions every nested dialog loop runs through (runModalBox,
// runModalDialog, askFileName): each runs inside a TModalScope of its window,
// the one test hook answers in place of the user or lets the real dialog
// run, and what each gives back.

#include "app/tmodalscope.h"
#include "app/wwinsub.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
// Runs `act` once on the first modal widget that shows while it lives.
class OnModal
{
public:
    explicit OnModal(std::function<void(QWidget *)> act)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this, act]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || done)
                return;
            done = true;
            inScope = TModalScope::active();
            act(modal);
        });
        timer.start();
    }
    bool done = false;
    bool inScope = false;

private:
    QTimer timer;
};

struct Unhook
{
    ~Unhook() { setModalHook(nullptr); }
};
} // namespace

class TstModalHelpers : public QObject
{
    Q_OBJECT

private slots:
    void boxAnswers_data();
    void boxAnswers();
    void boxRuns();
    void dialogAnswers_data();
    void dialogAnswers();
    void dialogRuns();
    void fileAnswers_data();
    void fileAnswers();
    void fileDialogRuns();
    void saveDialogSuffix_data();
    void saveDialogSuffix();
    void windowAsksThroughHook();
};

void TstModalHelpers::boxAnswers_data()
{
    QTest::addColumn<int>("hookButton"); // the standard button the hook names; 0: none
    QTest::addColumn<bool>("closeMeanwhile");
    QTest::addColumn<int>("given");      // what comes back; 0: null
    QTest::newRow("button named") << int(QMessageBox::Cancel) << false << int(QMessageBox::Cancel);
    QTest::newRow("default button") << 0 << false << int(QMessageBox::Ok);
    QTest::newRow("closed meanwhile") << int(QMessageBox::Cancel) << true << 0;
}

void TstModalHelpers::boxAnswers()
{
    QFETCH(int, hookButton);
    QFETCH(bool, closeMeanwhile);
    QFETCH(int, given);
    QWidget owner;
    QWidget *inside = new QWidget(&owner);
    QMessageBox box(QMessageBox::Question, "t", "text", QMessageBox::Ok | QMessageBox::Cancel, &owner);
    box.setDefaultButton(QMessageBox::Ok);
    int calls = 0;
    bool inScope = false;
    setModalHook([&](TModalRequest &r) {
        ++calls;
        inScope = TModalScope::runsIn(&owner);
        if (r.kind != TModalRequest::Box || r.owner != inside || r.dialog != &box)
            return false;
        r.button = hookButton ? box.button(QMessageBox::StandardButton(hookButton)) : nullptr;
        if (closeMeanwhile)
            box.done(QDialog::Rejected);
        return true;
    });
    const Unhook unhook;
    QSignalSpy idle(TModalScope::notifier(), &TModalNotifier::sgIdle);
    QAbstractButton *answer = runModalBox(inside, &box);
    QCOMPARE(calls, 1);
    QVERIFY(inScope);
    QCOMPARE(answer, given ? box.button(QMessageBox::StandardButton(given)) : nullptr);
    QVERIFY(!box.isVisible());
    QVERIFY(!TModalScope::active());
    QCOMPARE(idle.count(), 1);
}

// A hook that does not answer, and no hook, leave the box to its user.
void TstModalHelpers::boxRuns()
{
    for (bool hooked : {true, false}) {
        int calls = 0;
        if (hooked)
            setModalHook([&](TModalRequest &) {
                ++calls;
                return false;
            });
        const Unhook unhook;
        QWidget owner;
        QMessageBox box(QMessageBox::Question, "t", "text", QMessageBox::Ok | QMessageBox::Cancel, &owner);
        OnModal user([&](QWidget *modal) {
            QCOMPARE(modal, static_cast<QWidget *>(&box));
            box.button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(runModalBox(&owner, &box), box.button(QMessageBox::Cancel));
        QVERIFY(user.done);
        QVERIFY(user.inScope);
        QCOMPARE(calls, hooked ? 1 : 0);
    }
}

void TstModalHelpers::dialogAnswers_data()
{
    QTest::addColumn<int>("result");   // the hook's answer
    QTest::addColumn<int>("ends");     // how the hook ends the dialog: -1 not at all
    QTest::addColumn<int>("returned");
    QTest::newRow("accepted") << int(QDialog::Accepted) << -1 << int(QDialog::Accepted);
    QTest::newRow("rejected") << int(QDialog::Rejected) << -1 << int(QDialog::Rejected);
    QTest::newRow("accepted on the dialog") << int(QDialog::Rejected) << int(QDialog::Accepted)
                                            << int(QDialog::Accepted);
    QTest::newRow("rejected on the dialog") << int(QDialog::Accepted) << int(QDialog::Rejected)
                                            << int(QDialog::Rejected);
}

void TstModalHelpers::dialogAnswers()
{
    QFETCH(int, result);
    QFETCH(int, ends);
    QFETCH(int, returned);
    QWidget owner;
    QDialog dialog(&owner);
    bool inScope = false;
    setModalHook([&](TModalRequest &r) {
        if (r.kind != TModalRequest::Dialog || r.dialog != &dialog || r.owner != &owner)
            return false;
        inScope = TModalScope::runsIn(&owner);
        r.result = result;
        if (ends >= 0)
            dialog.done(ends);
        return true;
    });
    const Unhook unhook;
    QCOMPARE(runModalDialog(&owner, &dialog), returned);
    QVERIFY(inScope);
    QVERIFY(!TModalScope::active());
}

void TstModalHelpers::dialogRuns()
{
    setModalHook([](TModalRequest &) { return false; });
    const Unhook unhook;
    QWidget owner;
    QDialog dialog(&owner);
    OnModal user([&](QWidget *modal) {
        QCOMPARE(modal, static_cast<QWidget *>(&dialog));
        dialog.accept();
    });
    QCOMPARE(runModalDialog(&owner, &dialog), int(QDialog::Accepted));
    QVERIFY(user.done);
    QVERIFY(user.inScope);
}

void TstModalHelpers::fileAnswers_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("preset");  // the filter handed in; empty: none
    QTest::addColumn<QString>("offered"); // what the hook sees as chosen
    QTest::newRow("open, no filter asked back") << false << QString() << "A (*.a)";
    QTest::newRow("save, the first filter") << true << QString() << "A (*.a)";
    QTest::newRow("save, a filter preset") << true << "B (*.b)" << "B (*.b)";
}

void TstModalHelpers::fileAnswers()
{
    QFETCH(bool, save);
    QFETCH(QString, preset);
    QFETCH(QString, offered);
    QWidget owner;
    TModalRequest seen;
    bool inScope = false;
    setModalHook([&](TModalRequest &r) {
        seen = r;
        inScope = TModalScope::runsIn(&owner);
        r.fileName = "/tmp/chosen";
        r.selectedFilter = "B (*.b)";
        return true;
    });
    const Unhook unhook;
    const QStringList filters{"A (*.a)", "B (*.b)"};
    QString chosen = preset;
    const QString name = askFileName(&owner, save ? TFileAsk::Save : TFileAsk::Open, "caption", "start", filters,
                                     preset.isEmpty() && !save ? nullptr : &chosen);
    // What stands in for a save dialog is completed as the dialog completes
    // a name: with the suffix of the filter chosen.
    QCOMPARE(name, QString(save ? "/tmp/chosen.b" : "/tmp/chosen"));
    QVERIFY(inScope);
    QCOMPARE(int(seen.kind), int(TModalRequest::File));
    QCOMPARE(seen.owner, &owner);
    QCOMPARE(seen.dialog, nullptr);
    QCOMPARE(seen.save, save);
    QCOMPARE(seen.caption, QString("caption"));
    QCOMPARE(seen.start, QString("start"));
    QCOMPARE(seen.filters, filters);
    QCOMPARE(seen.selectedFilter, offered);
    if (save)
        QCOMPARE(chosen, QString("B (*.b)"));
}

// Without a hook the standard file dialog asks, as a loop of its window.
void TstModalHelpers::fileDialogRuns()
{
    for (bool save : {false, true}) {
        QWidget owner;
        QStringList shownFilters;
        QString title;
        OnModal user([&](QWidget *modal) {
            QFileDialog *d = qobject_cast<QFileDialog *>(modal);
            QVERIFY(d);
            QCOMPARE(d->parentWidget(), &owner);
            QCOMPARE(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            shownFilters = d->nameFilters();
            title = d->windowTitle();
            d->reject();
        });
        QString chosen;
        const QString name = askFileName(&owner, save ? TFileAsk::Save : TFileAsk::Open, "caption", QString(),
                                         QStringList{"A (*.a)", "B (*.b)"}, &chosen);
        QVERIFY(user.done);
        QVERIFY(user.inScope);
        QVERIFY(name.isEmpty());
        QCOMPARE(shownFilters, QStringList() << "A (*.a)" << "B (*.b)");
        QCOMPARE(title, QString("caption"));
    }
}

void TstModalHelpers::saveDialogSuffix_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("picked"); // a filter the user then picks; empty: none
    QTest::addColumn<QString>("typed");  // into the dialog's folder; with a "/": the whole path
    QTest::addColumn<QString>("named");  // the name the dialog gives back
    const QStringList ab{"A (*.a)", "B (*.b)"};
    QTest::newRow("first filter") << ab << QString() << QString() << "n" << "n.a";
    QTest::newRow("first filter, other picked") << ab << QString() << "B (*.b)" << "n" << "n.b";
    QTest::newRow("preset filter") << ab << "B (*.b)" << QString() << "n" << "n.b";
    QTest::newRow("preset filter, other picked") << ab << "B (*.b)" << "A (*.a)" << "n" << "n.a";
    QTest::newRow("first of two patterns") << QStringList{"P (*.pcap *.cap)"} << QString() << QString() << "n"
                                           << "n.pcap";
    QTest::newRow("any name") << QStringList{"Все файлы (*)"} << QString() << QString() << "n" << "n";
    QTest::newRow("any suffix") << QStringList{"A (*.a)", "Все файлы (*.*)"} << QString() << "Все файлы (*.*)"
                                << "n" << "n";
    QTest::newRow("bare pattern") << QStringList{"*.mcd"} << QString() << QString() << "n" << "n.mcd";
    // Only the file's own name counts.
    QTest::newRow("dotted name") << ab << QString() << QString() << "n.v2" << "n.v2";
    QTest::newRow("dotted folder, whole path") << ab << QString() << QString() << "d.x/n" << "d.x/n.a";
}

// A save dialog without a rule of its window completes a file name without
// a dot with the chosen filter's suffix, following the user's choice of
// filter, as it accepts the name.
void TstModalHelpers::saveDialogSuffix()
{
    QFETCH(QStringList, filters);
    QFETCH(QString, preset);
    QFETCH(QString, picked);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("d.x")));
    QWidget owner;
    OnModal user([&](QWidget *modal) {
        QFileDialog *d = qobject_cast<QFileDialog *>(modal);
        QVERIFY(d);
        // Qt's own dialog: the one that asks is the one that completes.
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        if (!picked.isEmpty()) {
            // Picked with the keys, as a user does.
            QComboBox *list = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(list);
            const int to = list->findText(picked);
            QVERIFY(to >= 0);
            list->setCurrentIndex(to == 0 ? 1 : to - 1);
            QTest::keyClick(list, to == 0 ? Qt::Key_Up : Qt::Key_Down);
            QCOMPARE(list->currentIndex(), to);
        }
        d->setDirectory(dir.path());
        QLineEdit *field = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        field->setText(typed.contains('/') ? dir.filePath(typed) : typed);
        static_cast<QDialog *>(d)->accept(); // the dialog's own button
    });
    QString chosen = preset;
    const QString name = askFileName(&owner, TFileAsk::Save, "caption", QString(), filters, &chosen);
    QVERIFY(user.done);
    QCOMPARE(name, dir.filePath(named));
}

// A child window's question for a file to open is a request of that window.
void TstModalHelpers::windowAsksThroughHook()
{
    QMdiArea area;
    WWinSub *win = new WWinSub(nullptr, 3, 200, 100);
    area.addSubWindow(win);
    TModalRequest seen;
    setModalHook([&](TModalRequest &r) {
        seen = r;
        r.fileName = "/tmp/firmware.bin";
        return true;
    });
    const Unhook unhook;
    QCOMPARE(win->askOpenFileName("Открыть файл", "X (*.bin);;Все файлы (*.*)"), QString("/tmp/firmware.bin"));
    QCOMPARE(int(seen.kind), int(TModalRequest::File));
    QCOMPARE(seen.owner, static_cast<QWidget *>(win));
    QVERIFY(!seen.save);
    QCOMPARE(seen.caption, QString("Открыть файл"));
    QCOMPARE(seen.filters, QStringList() << "X (*.bin)" << "Все файлы (*.*)");
}

QTEST_MAIN(TstModalHelpers)
#include "tst_modalhelpers.moc"
