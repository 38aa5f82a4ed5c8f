// What a settings window's inputs show, kept to tell a user's edit: every kind
// of input is seen, an edit changed back is none, inputs that only change the
// view are not seen, and pages that are rebuilt or moved between parents are
// compared for what they show.

#include "settings/common/inputsnapshot.h"
#include "tests/harness/windowharness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {
// One input of every kind, and what is no input.
struct Inputs
{
    // The values set here are the starting point of the rows in editSeen_data: their "back" branch
    // writes these same values again, so a value changed here has to be changed there too.
    Inputs()
        : root(new QWidget)
    {
        QVBoxLayout *v = new QVBoxLayout(root.get());
        combo = new QComboBox(root.get());
        combo->addItems({"a", "b", "c"});
        editable = new QComboBox(root.get());
        editable->setEditable(true);
        editable->addItems({"x", "y"});
        spin = new QSpinBox(root.get());
        spin->setRange(0, 10);
        spin->setValue(3);
        dspin = new QDoubleSpinBox(root.get());
        dspin->setValue(1.5);
        line = new QLineEdit(QStringLiteral("10.0.0.1"), root.get());
        masked = new QLineEdit(root.get());
        masked->setInputMask(QStringLiteral("000.000.000.000;"));
        masked->setText(QStringLiteral("0.0.0.0"));
        readout = new QLineEdit(QStringLiteral("12"), root.get());
        readout->setReadOnly(true);
        text = new QTextEdit(QStringLiteral("Стойка"), root.get());
        plain = new QPlainTextEdit(QStringLiteral("plain"), root.get());
        check = new QCheckBox(root.get());
        radio1 = new QRadioButton(root.get());
        radio2 = new QRadioButton(root.get());
        // Radio buttons under one parent exclude each other, so checking radio2 later clears
        // radio1 without a call of its own.
        radio1->setChecked(true);
        group = new QGroupBox(root.get());
        // A group box made checkable starts out checked. Its row in editSeen_data therefore
        // unchecks it as the edit and checks it to go back.
        group->setCheckable(true);
        // This spin box belongs to the group, not to root, so it stands for an input one level
        // deeper in the tree.
        inGroup = new QSpinBox(group);
        (new QVBoxLayout(group))->addWidget(inGroup);
        dial = new QDial(root.get());
        dial->setRange(0, 40);
        slider = new QSlider(root.get());
        table = new QTableWidget(2, 2, root.get());
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("t")));
        QTableWidgetItem *checked = new QTableWidgetItem;
        checked->setCheckState(Qt::Unchecked);
        // This item has a check state and no text, while the one at 0, 0 has text and no check
        // state, so each property is tested alone.
        table->setItem(1, 1, checked);
        toggle = new QPushButton(QStringLiteral("Контроль"), root.get());
        toggle->setCheckable(true);
        scroll = new QScrollBar(root.get());
        viewOnly = new QCheckBox(root.get());
        // Marked before any snapshot is taken, so that the snapshot leaves this box out although
        // it is an ordinary check box.
        markNotStored(viewOnly);
        // Direct children only: a full search would also return the line edits inside the spin
        // boxes and the spin box in the group, and addWidget would move them out of their owners
        // into this layout.
        for (QWidget *w : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            v->addWidget(w);
    }

    // Owns the whole tree. The plain pointers below are children of root, at some depth, and are
    // valid only as long as it lives.
    std::unique_ptr<QWidget> root;
    QComboBox *combo;
    QComboBox *editable;
    QSpinBox *spin;
    QDoubleSpinBox *dspin;
    QLineEdit *line;
    QLineEdit *masked;
    QLineEdit *readout;
    QTextEdit *text;
    QPlainTextEdit *plain;
    QCheckBox *check;
    QRadioButton *radio1;
    QRadioButton *radio2;
    QGroupBox *group;
    QSpinBox *inGroup;
    QDial *dial;
    QSlider *slider;
    QTableWidget *table;
    QPushButton *toggle;
    QScrollBar *scroll;
    QCheckBox *viewOnly;
};

using Change = std::function<void(Inputs &, bool back)>;
} // namespace
// Lets the function type travel through a test data column, which stores its values as QVariant.
// The macro has to stand at global scope, hence after the namespace is closed.
Q_DECLARE_METATYPE(Change)

class TstInputSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void editSeen_data();
    void editSeen();
    void nothingTaken();
    void shownIsNoEdit();
    void popupIsNoEdit();
    void movedInputs();
    void rebuiltPage_data();
    void rebuiltPage();
    void inputsComeAndGone();
};

void TstInputSnapshot::editSeen_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("seen");
    // Streams the values in the order the columns were added, the change first and then seen,
    // whatever the order of its own parameters.
    const auto row = [](const char *name, bool seen, Change c) { QTest::newRow(name) << c << seen; };
    row("combo", true, [](Inputs &i, bool back) { i.combo->setCurrentIndex(back ? 0 : 2); });
    row("editable combo typed", true, [](Inputs &i, bool back) { i.editable->setEditText(back ? "x" : "z"); });
    row("spin box", true, [](Inputs &i, bool back) { i.spin->setValue(back ? 3 : 4); });
    row("spin box typed", true, [](Inputs &i, bool back) {
        // Writes into the line edit inside the spin box, as typing does, instead of going through
        // setValue.
        i.spin->findChild<QLineEdit *>()->setText(back ? "3" : "7");
    });
    row("double spin box", true, [](Inputs &i, bool back) { i.dspin->setValue(back ? 1.5 : 2.5); });
    row("line edit", true, [](Inputs &i, bool back) { i.line->setText(back ? "10.0.0.1" : "10.0.0.2"); });
    row("masked line edit", true, [](Inputs &i, bool back) { i.masked->setText(back ? "0.0.0.0" : "1.0.0.0"); });
    // Read-only text counts too: what matters is that the shown text differs, not who could have
    // changed it.
    row("read-only line edit", true, [](Inputs &i, bool back) { i.readout->setText(back ? "12" : "13"); });
    row("text edit", true, [](Inputs &i, bool back) { i.text->setPlainText(back ? "Стойка" : "Стойка 3"); });
    row("plain text edit", true, [](Inputs &i, bool back) { i.plain->setPlainText(back ? "plain" : "plain2"); });
    row("check box", true, [](Inputs &i, bool back) { i.check->setChecked(!back); });
    row("radio button", true, [](Inputs &i, bool back) { (back ? i.radio1 : i.radio2)->setChecked(true); });
    row("group box", true, [](Inputs &i, bool back) { i.group->setChecked(back); });
    row("input in a group box", true, [](Inputs &i, bool back) { i.inGroup->setValue(back ? 0 : 5); });
    row("dial", true, [](Inputs &i, bool back) { i.dial->setValue(back ? 0 : 12); });
    row("slider", true, [](Inputs &i, bool back) { i.slider->setValue(back ? 0 : 12); });
    row("table text", true, [](Inputs &i, bool back) { i.table->item(0, 0)->setText(back ? "t" : "u"); });
    row("table check", true, [](Inputs &i, bool back) {
        i.table->item(1, 1)->setCheckState(back ? Qt::Unchecked : Qt::Checked);
    });
    // Going from 2 rows to 3 and back drops only the empty third row, so the items in the first
    // two rows stay as they were noted.
    row("table row added", true, [](Inputs &i, bool back) { i.table->setRowCount(back ? 2 : 3); });
    // In the rows with seen false the widget really changes state, yet shows() must go on
    // returning true.
    row("checkable push button", false, [](Inputs &i, bool back) { i.toggle->setChecked(!back); });
    row("scroll bar", false, [](Inputs &i, bool back) { i.scroll->setValue(back ? 0 : 50); });
    row("marked not stored", false, [](Inputs &i, bool back) { i.viewOnly->setChecked(!back); });
}

void TstInputSnapshot::editSeen()
{
    QFETCH(Change, change);
    QFETCH(bool, seen);
    Inputs inputs;
    // Taken while the inputs hold their starting values; the check two lines down makes sure that
    // a fresh snapshot matches its own source before anything is changed.
    const TInputSnapshot snapshot(inputs.root.get());
    QVERIFY(snapshot.isTaken());
    QVERIFY(snapshot.shows(inputs.root.get()));
    change(inputs, false);
    // An edit is seen exactly when shows() turns false, hence the negation.
    QCOMPARE(!snapshot.shows(inputs.root.get()), seen);
    // Changed back by hand: no edit.
    change(inputs, true);
    QVERIFY(snapshot.shows(inputs.root.get()));
}

void TstInputSnapshot::nothingTaken()
{
    Inputs inputs;
    // A snapshot built without a widget has nothing to compare, so shows() answers true for any
    // inputs: the spin box at 9 instead of 3 is not reported as an edit.
    const TInputSnapshot none;
    QVERIFY(!none.isTaken());
    inputs.spin->setValue(9);
    QVERIFY(none.shows(inputs.root.get()));
}

void TstInputSnapshot::shownIsNoEdit()
{
    // Taken before the window is first shown, as a window is noted on
    // opening: what showing fills in (a spin box's text) is no edit.
    Inputs inputs;
    // No value is ever set on this box before the snapshot, unlike the other spin box, so its text
    // is left for showing to fill in.
    QSpinBox *neverSet = new QSpinBox(inputs.root.get());
    inputs.root->layout()->addWidget(neverSet);
    const TInputSnapshot snapshot(inputs.root.get());
    inputs.root->show();
    QVERIFY(QTest::qWaitForWindowExposed(inputs.root.get()));
    QCOMPARE(neverSet->text(), QStringLiteral("0"));
    QVERIFY(snapshot.shows(inputs.root.get()));
    // One real change after showing, from 0 to 1, proves that the earlier match did not come from
    // ignoring this box.
    neverSet->setValue(1);
    QVERIFY(!snapshot.shows(inputs.root.get()));
}

void TstInputSnapshot::popupIsNoEdit()
{
    // The list a combo box drops down is made when it is first shown.
    Inputs inputs;
    inputs.root->show();
    const TInputSnapshot snapshot(inputs.root.get());
    inputs.combo->showPopup();
    inputs.combo->hidePopup();
    // Makes sure the list view exists at the moment of the comparison, so that its own child
    // widgets are there to be passed over.
    QVERIFY(inputs.combo->view());
    QVERIFY(snapshot.shows(inputs.root.get()));
}

void TstInputSnapshot::movedInputs()
{
    // Pages moved between parents (into a tab widget's stack, say) keep what
    // they show: each input is compared with itself.
    QWidget root;
    QWidget *first = new QWidget(&root);
    QWidget *second = new QWidget(&root);
    QSpinBox *a = new QSpinBox(first);
    QSpinBox *b = new QSpinBox(second);
    a->setValue(1);
    b->setValue(2);
    // The children are noted in the order a, b with the values 1, 2.
    const TInputSnapshot snapshot(&root);
    first->setParent(nullptr);
    first->setParent(&root); // now behind the second page
    // Confirms that the move really changed the search order; otherwise the next check would prove
    // nothing.
    QCOMPARE(root.findChildren<QSpinBox *>().first(), b);
    QVERIFY(snapshot.shows(&root));
    // In the new order b, a the values now read 1, 2, the same sequence as was noted. Comparing by
    // position alone would miss this edit; comparing each input with itself finds a at 2 instead
    // of 1.
    a->setValue(2);
    b->setValue(1);
    QVERIFY(!snapshot.shows(&root));
    delete first;
}

namespace {
// A page of two spin boxes and a combo box, as a port mode builds it.
QWidget *buildPage(QWidget *parent, int a, int b, int choice)
{
    // The parent owns the page and the page owns its inputs, so deleting the page removes them
    // all. They are always created in the same order, which is what lets a rebuilt page be matched
    // with the earlier one.
    QWidget *page = new QWidget(parent);
    QSpinBox *sa = new QSpinBox(page);
    QSpinBox *sb = new QSpinBox(page);
    QComboBox *c = new QComboBox(page);
    c->addItems({"off", "on"});
    sa->setValue(a);
    sb->setValue(b);
    c->setCurrentIndex(choice);
    return page;
}
} // namespace

void TstInputSnapshot::rebuiltPage_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("same");
    // The expectations are relative to the page noted in rebuiltPage, which has 4, 7 and choice 1.
    QTest::newRow("as it was") << 4 << 7 << 1 << true;
    QTest::newRow("first value") << 5 << 7 << 1 << false;
    // The same two values in the other order are an edit: the inputs are matched by position, not
    // as a set of values.
    QTest::newRow("values swapped") << 7 << 4 << 1 << false;
    QTest::newRow("choice") << 4 << 7 << 0 << false;
}

void TstInputSnapshot::rebuiltPage()
{
    // The page goes and a new one comes in its place, one page of another
    // mode in between: compared in order, whatever memory the new inputs got.
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, choice);
    QFETCH(bool, same);
    QWidget root;
    // Stays alive through all the rebuilds, so the comparison has to cope with a mix of surviving
    // and replaced inputs.
    QLineEdit *kept = new QLineEdit(QStringLiteral("name"), &root);
    Q_UNUSED(kept);
    QWidget *page = buildPage(&root, 4, 7, 1);
    const TInputSnapshot snapshot(&root);
    // From here on the snapshot outlives the inputs it was taken from, and shows() must work
    // without them.
    delete page;
    page = buildPage(&root, 0, 0, 0);
    delete page;
    page = buildPage(&root, a, b, choice);
    QCOMPARE(snapshot.shows(&root), same);
}

void TstInputSnapshot::inputsComeAndGone()
{
    QWidget root;
    QSpinBox *a = new QSpinBox(&root);
    const TInputSnapshot snapshot(&root);
    // A new input is a difference by itself, even at its default value, because nothing was noted
    // for it. Once it is deleted the set is the noted one again and matches.
    QSpinBox *extra = new QSpinBox(&root);
    QVERIFY(!snapshot.shows(&root));
    delete extra;
    QVERIFY(snapshot.shows(&root));
    // A noted input that is gone without a replacement is a difference as well.
    delete a;
    QVERIFY(!snapshot.shows(&root));
}

QTEST_MAIN(TstInputSnapshot)
#include "tst_inputsnapshot.moc"
