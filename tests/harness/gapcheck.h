#ifndef GAPCHECK_H
#define GAPCHECK_H

// Checks that a shown window leaves room between what it shows, as the user
// reads it:
//   - two things side by side (a caption and its value, neighbouring
//     controls, a field and its unit) stand at least one character's width
//     apart (the width of "x" in the smaller of their two fonts);
//   - nothing touches the window's edge: everything keeps at least edgeRoom
//     pixels from the edges of the window's visible area (but a dividing
//     line, which may run from edge to edge).
// "Things" are what the user sees, not the widgets' boxes: a label is the
// room its text takes (by its alignment), a check or radio box its mark and
// its text, any other control (a field, a button, a combo box, a dial, a
// list) its whole box. Containers (plain widgets, frames without a frame,
// group boxes, stacks, tab widgets) are looked through. What a scroll area
// shows is its own business: the area is one thing.
//
//     const QStringList bad = gapProblems(window);
//     QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));

#include "tests/harness/textfit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace gapcheck {

// Pixels kept free between anything and the window's edge.
constexpr int edgeRoom = 2;

struct Shown
{
    const QWidget *w;
    QRect r; // in the window's coordinates
};

// Widgets that hold others and draw nothing of their own but a frame
// around them: everything but the controls and what draws by itself.
inline bool container(const QWidget *w)
{
    if (qobject_cast<const QGroupBox *>(w) || qobject_cast<const QStackedWidget *>(w)
        || qobject_cast<const QTabWidget *>(w) || qobject_cast<const QSplitter *>(w))
        return true;
    // A window's body that scrolls, drawn with no frame, shows only what it
    // holds.
    if (const QScrollArea *a = qobject_cast<const QScrollArea *>(w))
        if (a->frameShape() == QFrame::NoFrame && qobject_cast<const QMdiSubWindow *>(a->parentWidget()))
            return true;
    if (qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QProgressBar *>(w)
        || qobject_cast<const QTabBar *>(w))
        return false;
    for (const QObject *o : w->children())
        if (const QWidget *c = qobject_cast<const QWidget *>(o))
            if (!c->isWindow() && !c->isHidden())
                return true;
    return false;
}

// The part of `w` (in its own coordinates) the user sees drawn; empty when
// it draws nothing (an empty label).
inline QRect drawn(const QWidget *w)
{
    if (const QLabel *l = qobject_cast<const QLabel *>(w)) {
        if (!l->pixmap(Qt::ReturnByValue).isNull())
            return l->contentsRect();
        const QString text = labelPlainText(l);
        if (text.trimmed().isEmpty())
            return QRect();
        const QRect room = l->contentsRect().adjusted(l->margin(), 0, -l->margin(), 0);
        if (l->wordWrap() || l->frameShape() != QFrame::NoFrame)
            return l->rect();
        const int width = qMin(room.width(), textfit::widest(l->fontMetrics(), text));
        const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        int x = room.left();
        if (a & Qt::AlignRight)
            x = room.right() + 1 - width;
        else if (a & Qt::AlignHCenter)
            x = room.left() + (room.width() - width) / 2;
        return QRect(x, 0, width, l->height());
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        const QAbstractButton *b = static_cast<const QAbstractButton *>(w);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool check = qobject_cast<const QCheckBox *>(w);
        const QRect mark = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &opt, b);
        const QString text = textfit::plain(b->text());
        if (text.isEmpty())
            return QRect(mark.left(), 0, mark.width(), b->height());
        const QRect room = b->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &opt, b);
        const int end = qMin(room.right() + 1, room.left() + textfit::widest(b->fontMetrics(), text));
        return QRect(mark.left(), 0, end - mark.left(), b->height());
    }
    return w->rect();
}

// The title of a group box as drawn: its check box and its text.
inline QRect groupTitle(const QGroupBox *g)
{
    const QString text = textfit::plain(g->title());
    if (text.isEmpty() && !g->isCheckable())
        return QRect();
    const QStyleOptionGroupBox opt = groupTitleOption(g);
    QStyle *s = g->style();
    QRect label = s->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    label.setWidth(qMin(label.width(), g->fontMetrics().horizontalAdvance(text)));
    if (text.isEmpty())
        label = QRect();
    if (g->isCheckable())
        label |= s->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
    return label;
}

// Everything `top` shows, each as the part the user sees.
inline QList<Shown> shownThings(QWidget *top)
{
    QList<Shown> out;
    QList<QWidget *> todo;
    for (QObject *o : top->children())
        if (QWidget *w = qobject_cast<QWidget *>(o))
            todo << w;
    while (!todo.isEmpty()) {
        QWidget *w = todo.takeFirst();
        if (textfit::isWindowOf(w) || !w->isVisibleTo(top) || w->rect().isEmpty())
            continue;
        if (container(w)) {
            // A group box shows its title (and its check box).
            if (const QGroupBox *g = qobject_cast<const QGroupBox *>(w)) {
                const QRect r = groupTitle(g);
                if (!r.isEmpty())
                    out << Shown{w, QRect(w->mapTo(top, r.topLeft()), r.size())};
            }
            for (QObject *o : w->children())
                if (QWidget *c = qobject_cast<QWidget *>(o))
                    todo << c;
            continue;
        }
        const QRect r = drawn(w);
        if (!r.isEmpty())
            out << Shown{w, QRect(w->mapTo(top, r.topLeft()), r.size())};
    }
    return out;
}

// The smallest room the user reads as a space between two things.
inline int charWidth(const QWidget *a, const QWidget *b)
{
    return qMin(a->fontMetrics().horizontalAdvance(QLatin1Char('x')),
                b->fontMetrics().horizontalAdvance(QLatin1Char('x')));
}

inline QString named(const Shown &s)
{
    QString text;
    if (const QLabel *l = qobject_cast<const QLabel *>(s.w))
        text = labelPlainText(l);
    else if (const QAbstractButton *b = qobject_cast<const QAbstractButton *>(s.w))
        text = textfit::plain(b->text());
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.isEmpty() ? textfit::who(s.w) : textfit::who(s.w) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// Things side by side (sharing a line of the window) closer than a character.
inline void checkNeighbours(QStringList &out, const QList<Shown> &all)
{
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j) {
            const bool first = all.at(i).r.left() <= all.at(j).r.left();
            const Shown &a = first ? all.at(i) : all.at(j);
            const Shown &b = first ? all.at(j) : all.at(i);
            // Sharing a line: each reaches into the other's height.
            if (a.r.bottom() < b.r.top() || b.r.bottom() < a.r.top())
                continue;
            // A row of push buttons: their frames and margins keep their
            // texts apart.
            if (qobject_cast<const QPushButton *>(a.w) && qobject_cast<const QPushButton *>(b.w))
                continue;
            // Lying on each other is the overlap check's business.
            if (b.r.left() <= a.r.right())
                continue;
            const int gap = b.r.left() - a.r.right() - 1;
            const int need = charWidth(a.w, b.w);
            if (gap < need)
                out << QStringLiteral("%1 and %2 stand %3 px apart, need %4 px")
                           .arg(named(a), named(b)).arg(gap).arg(need);
        }
}

// Things closer than edgeRoom to the window's visible edges.
inline void checkEdges(QStringList &out, QWidget *top, const QList<Shown> &all)
{
    const QRect area = textfit::visibleArea(top).adjusted(edgeRoom, edgeRoom, -edgeRoom, -edgeRoom);
    for (const Shown &s : all) {
        // A dividing line may run from edge to edge.
        const QFrame *f = qobject_cast<const QFrame *>(s.w);
        if (f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine))
            continue;
        if (!area.contains(s.r))
            out << QStringLiteral("%1 at %2,%3 %4x%5 touches the window's edge (room %6,%7 %8x%9)")
                       .arg(named(s)).arg(s.r.x()).arg(s.r.y()).arg(s.r.width()).arg(s.r.height())
                       .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    }
}

} // namespace gapcheck

// Every place of a shown window where two things stand closer than a
// character or something touches the window's edge; one line per fault.
inline QStringList gapProblems(QWidget *top)
{
    QStringList out;
    const QList<gapcheck::Shown> all = gapcheck::shownThings(top);
    gapcheck::checkNeighbours(out, all);
    gapcheck::checkEdges(out, top, all);
    return out;
}

// Items of a tree whose text ends closer than a character to the tree's
// visible edge (a scroll bar's included): a font a little wider elides them.
inline QStringList treeEndProblems(QTreeWidget *t)
{
    QStringList out;
    const int room = t->viewport()->width();
    const int gap = t->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->isHidden() || item->text(0).isEmpty())
            continue;
        int depth = 0;
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        const int start = (depth + (t->rootIsDecorated() ? 1 : 0)) * t->indentation();
        const int icon = item->icon(0).isNull() ? 0 : textfit::treeIconWidth(t) + 4;
        const int end = start + icon + t->fontMetrics().horizontalAdvance(item->text(0)) + 4;
        if (end + gap > room)
            out << QStringLiteral("%1: tree item \"%2\" ends at %3 px, the tree shows %4 px, needs %5 px more")
                       .arg(textfit::who(t), item->text(0)).arg(end).arg(room).arg(end + gap - room);
    }
    return out;
}

#endif // GAPCHECK_H
