/*
 * Records what the inputs below a widget show and tells later whether that still holds. take walks
 * the widget tree and asks snapshotInputValue for each widget's value, a list of strings that
 * starts with its kind. The constructor keeps the result, and shows takes a new one and compares
 * the two. An input should be marked with markNotStored before the snapshot, because take leaves
 * marked ones out and a later mark changes the count.
 */
#include "settings/common/inputsnapshot.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>

namespace {
const char *const InputNotStoredProperty = "z740NotStored";

// The cells under `parent`, row by row, with what they show and their check
// state, and the cells under each of them.
void snapshotModelValues(const QAbstractItemModel *model, const QModelIndex &parent, QStringList *out)
{
    const int rows = model->rowCount(parent);
    const int columns = model->columnCount(parent);
    // The size goes first so that tables of different shape differ: 2x3 and 3x2 with the same
    // cells in order would otherwise read alike.
    out->append(QString::number(rows) + QLatin1Char('x') + QString::number(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex at = model->index(r, c, parent);
            out->append(at.data(Qt::DisplayRole).toString());
            out->append(at.data(Qt::CheckStateRole).toString());
            // By Qt's convention child rows hang under column 0, so the other columns are not
            // searched.
            if (c == 0 && model->hasChildren(at))
                snapshotModelValues(model, at, out);
        }
    }
}

// What `w` shows as an input, its kind first; empty when it is none.
// `inner` is cleared for an input whose children are its own parts.
QStringList snapshotInputValue(const QWidget *w, bool *inner)
{
    *inner = true;
    // An editable combo box contains a line edit; clearing inner keeps it from being recorded a
    // second time. Its text may change while the index stays, so both are kept.
    if (const QComboBox *c = qobject_cast<const QComboBox *>(w)) {
        *inner = false;
        return {QStringLiteral("combo"), QString::number(c->currentIndex()), c->currentText()};
    }
    // A spin box's text is made when it is first shown: its value counts.
    if (const QSpinBox *s = qobject_cast<const QSpinBox *>(w)) {
        *inner = false;
        return {QStringLiteral("spin"), QString::number(s->value())};
    }
    if (const QDoubleSpinBox *s = qobject_cast<const QDoubleSpinBox *>(w)) {
        *inner = false;
        // 17 significant digits tell any two different doubles apart.
        return {QStringLiteral("spin"), QString::number(s->value(), 'g', 17)};
    }
    // The base class is tested after the two spin boxes derived from it, which would otherwise be
    // compared by text. Date and time edits end up here.
    if (const QAbstractSpinBox *s = qobject_cast<const QAbstractSpinBox *>(w)) {
        *inner = false;
        return {QStringLiteral("spin"), s->text()};
    }
    if (const QLineEdit *e = qobject_cast<const QLineEdit *>(w))
        return {QStringLiteral("line"), e->text()};
    if (const QTextEdit *t = qobject_cast<const QTextEdit *>(w)) {
        *inner = false;
        return {QStringLiteral("text"), t->toPlainText()};
    }
    if (const QPlainTextEdit *t = qobject_cast<const QPlainTextEdit *>(w)) {
        *inner = false;
        return {QStringLiteral("text"), t->toPlainText()};
    }
    if (const QAbstractItemView *v = qobject_cast<const QAbstractItemView *>(w)) {
        *inner = false;
        // The kind is kept even without a model, so the view still counts as an input.
        QStringList out{QStringLiteral("view")};
        if (v->model())
            snapshotModelValues(v->model(), v->rootIndex(), &out);
        return out;
    }
    // A scroll bar is also a QAbstractSlider and has to be turned away before the next test.
    if (qobject_cast<const QScrollBar *>(w))
        return {};
    if (const QAbstractSlider *s = qobject_cast<const QAbstractSlider *>(w))
        return {QStringLiteral("slider"), QString::number(s->value())};
    if (const QAbstractButton *b = qobject_cast<const QAbstractButton *>(w)) {
        // A push button is left out even when checkable, so a trial button that is pressed in does
        // not look like a changed setting.
        if (qobject_cast<const QPushButton *>(w) || !b->isCheckable())
            return {};
        return {QStringLiteral("check"), QString::number(b->isChecked())};
    }
    // inner stays true, so the inputs inside the group are recorded on their own, whether or not
    // the box is checkable.
    if (const QGroupBox *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->isCheckable())
            return {QStringLiteral("group"), QString::number(g->isChecked())};
    }
    return {};
}
} // namespace

// taken is set even for a null root; shows then expects to find no inputs.
TInputSnapshot::TInputSnapshot(const QWidget *root)
    : entries(take(root)), taken(true)
{
}

QVector<TInputSnapshot::Entry> TInputSnapshot::take(const QWidget *root)
{
    QVector<Entry> out;
    if (!root)
        return out;
    // Depth first, in the order of the children.
    QVector<const QWidget *> pending{root};
    while (!pending.isEmpty()) {
        const QWidget *w = pending.takeLast();
        bool inner = true;
        // The root itself is not recorded, only what lies inside it.
        const QStringList value = w == root ? QStringList() : snapshotInputValue(w, &inner);
        if (!value.isEmpty() && !w->property(InputNotStoredProperty).toBool())
            out.append({w, value});
        if (!inner)
            continue;
        const QObjectList &children = w->children();
        // takeLast takes from the end, so children are pushed in reverse: A, B, C go in as C, B, A
        // and come out as A, B, C.
        for (int i = children.size() - 1; i >= 0; --i)
            if (children.at(i)->isWidgetType())
                pending.append(static_cast<const QWidget *>(children.at(i)));
    }
    return out;
}

bool TInputSnapshot::shows(const QWidget *root) const
{
    if (!taken)
        return true;
    const QVector<Entry> now = take(root);
    QHash<const QWidget *, const QStringList *> then;
    // The QPointer of a deleted input is null. Leaving it out makes the map smaller than entries,
    // which rules out the same-inputs case, and a new widget at the old address is not mistaken
    // for the old one.
    for (const Entry &e : entries)
        if (e.input)
            then.insert(e.input.data(), &e.value);
    // The same inputs, none gone and none come: each compared with itself,
    // wherever it stands now.
    bool sameInputs = then.size() == entries.size() && now.size() == entries.size();
    // The walk meets a widget once, so with equal counts, finding each current input in the map
    // proves both sets equal.
    for (int i = 0; sameInputs && i < now.size(); ++i)
        sameInputs = then.contains(now.at(i).input.data());
    if (sameInputs) {
        for (const Entry &e : now)
            if (*then.value(e.input.data()) != e.value)
                return false;
        return true;
    }
    // Inputs have gone and others come: compared in their order.
    if (now.size() != entries.size())
        return false;
    // The kind is part of the value, so a checked box ("check", "1") does not match a line edit
    // showing "1" in its place.
    for (int i = 0; i < now.size(); ++i)
        if (now.at(i).value != entries.at(i).value)
            return false;
    return true;
}

void markNotStored(QWidget *input)
{
    if (input)
        input->setProperty(InputNotStoredProperty, true);
}
