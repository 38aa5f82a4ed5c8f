#ifndef WHOLECHECK_H
#define WHOLECHECK_H

// Checks that a shown window shows all it holds, whole, as the user sees it:
// - every visible widget lies inside the visible area of each of its
//   ancestors up to the window (a document-area window's frame and title bar
//   are not part of that area);
// - no two visible sibling widgets overlap;
// - every tab of a tab bar lies inside the bar, with no scroll arrows;
// - a line edit or spin box shows its whole text;
// - every text fits its widget (textFitProblems of textfit.h).
// Widgets inside a scroll area's viewport scroll and are not looked at for
// the first two points. Call it on a shown window whose layout has run; it
// returns one line per problem, naming the widget.
//
//     const QStringList bad = wholeProblems(window);
//     QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));

#include "tests/harness/textfit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>

namespace wholecheck {

// The widget's path, with the text of a label or button.
inline QString name(const QWidget *w)
{
    QString text;
    if (const QLabel *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (const QAbstractButton *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    return text.isEmpty() ? textfit::who(w) : textfit::who(w) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The part of `w` (in its own coordinates) that its children can show in.
inline QRect shownArea(const QWidget *w)
{
    if (qobject_cast<const QMdiSubWindow *>(w))
        return w->contentsRect();
    return w->rect();
}

// True when `w` lies in the viewport of a scroll area below `top`.
inline bool scrolled(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        const QWidget *up = p->parentWidget();
        if (const QAbstractScrollArea *a = qobject_cast<const QAbstractScrollArea *>(up))
            if (a->viewport() == p)
                return true;
    }
    return false;
}

inline void checkInside(QStringList &out, QWidget *w, QWidget *top)
{
    if (w->width() <= 0 || w->height() <= 0 || scrolled(w, top))
        return;
    const QRect own(w->mapTo(top, QPoint(0, 0)), w->size());
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        const QRect area = shownArea(a);
        const QRect room = a == top ? area : QRect(a->mapTo(top, area.topLeft()), area.size());
        if (!room.contains(own)) {
            out << QStringLiteral("%1: %2 lies outside %3 (%4)")
                       .arg(name(w), rectText(own), textfit::who(a), rectText(room));
            return;
        }
        if (a == top)
            break;
    }
}

inline void checkSiblings(QStringList &out, QWidget *parent, QWidget *top)
{
    if (scrolled(parent, top))
        return;
    QList<QWidget *> shown;
    for (QObject *o : parent->children()) {
        QWidget *w = qobject_cast<QWidget *>(o);
        if (w && !w->isWindow() && w->isVisibleTo(top) && w->width() > 0 && w->height() > 0)
            shown << w;
    }
    // A scroll area's viewport and bars are its own business.
    if (qobject_cast<QAbstractScrollArea *>(parent))
        return;
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown.at(i)->geometry().intersects(shown.at(j)->geometry()))
                out << QStringLiteral("%1 (%2) overlaps %3 (%4)")
                           .arg(name(shown.at(i)), rectText(shown.at(i)->geometry()), name(shown.at(j)),
                                rectText(shown.at(j)->geometry()));
}

inline void checkTabBar(QStringList &out, QTabBar *bar)
{
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
            out << QStringLiteral("%1: tab \"%2\" at %3 lies outside the bar (%4)")
                       .arg(textfit::who(bar), bar->tabText(i), rectText(bar->tabRect(i)), rectText(bar->rect()));
    for (QToolButton *b : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (b->isVisibleTo(bar))
            out << QStringLiteral("%1: the tab bar shows scroll arrows").arg(textfit::who(bar));
}

// Room for the text of a line edit: the room its paint gives the text
// (lineEditTextRect); the text needs a pixel more for the cursor after it.
inline void checkLineEdit(QStringList &out, QLineEdit *e, const QWidget *named)
{
    const QString text = e->displayText();
    if (text.isEmpty())
        return;
    textfit::check(out, named, QStringLiteral("field text"), text, e->fontMetrics().horizontalAdvance(text) + 1,
                   lineEditTextRect(e).width());
}

} // namespace wholecheck

inline QStringList wholeProblems(QWidget *top)
{
    QStringList out;
    QList<QWidget *> all = top->findChildren<QWidget *>();
    for (QWidget *w : qAsConst(all)) {
        if (w->isWindow() || !w->isVisibleTo(top))
            continue;
        wholecheck::checkInside(out, w, top);
        if (QTabBar *bar = qobject_cast<QTabBar *>(w))
            wholecheck::checkTabBar(out, bar);
        if (QAbstractSpinBox *s = qobject_cast<QAbstractSpinBox *>(w)) {
            if (QLineEdit *e = s->findChild<QLineEdit *>())
                wholecheck::checkLineEdit(out, e, s);
        } else if (QLineEdit *e = qobject_cast<QLineEdit *>(w)) {
            if (!qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                wholecheck::checkLineEdit(out, e, e);
        }
    }
    all.prepend(top);
    for (QWidget *w : qAsConst(all))
        if (w == top || (!w->isWindow() && w->isVisibleTo(top)))
            wholecheck::checkSiblings(out, w, top);
    out << textFitProblems(top);
    return out;
}

// Checks that a document-area window lies inside the visible part of its
// area, and that every button it shows outside a scrolling page (its button
// row) is in view: inside the window and inside the area. One line per
// problem; nothing for a window outside a document area.
inline QStringList areaProblems(QMdiSubWindow *w)
{
    QStringList out;
    QWidget *area = w ? w->parentWidget() : nullptr;
    if (!area)
        return out;
    const QRect room = area->rect();
    if (!room.contains(w->geometry()))
        out << QStringLiteral("%1 (%2) lies past the document area (%3)")
                   .arg(textfit::who(w), wholecheck::rectText(w->geometry()), wholecheck::rectText(room));
    const QRect inner(w->mapTo(area, w->contentsRect().topLeft()), w->contentsRect().size());
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (!qobject_cast<QPushButton *>(b) || !b->isVisibleTo(w) || wholecheck::scrolled(b, w))
            continue;
        const QRect r(b->mapTo(area, QPoint(0, 0)), b->size());
        if (!inner.contains(r) || !room.contains(r))
            out << QStringLiteral("%1 (%2) is out of view: window %3, area %4")
                       .arg(wholecheck::name(b), wholecheck::rectText(r), wholecheck::rectText(inner),
                            wholecheck::rectText(room));
    }
    return out;
}

#endif // WHOLECHECK_H
