#ifndef TEXTFIT_H
#define TEXTFIT_H

// Checks that a window shows whole what it holds, as the user sees it:
//   - every text is readable whole in the room it is given: labels, buttons,
//     check and radio boxes, group box titles, tab titles, combo box items and
//     tree items;
//   - every line edit and spin box shows its text from the first character
//     (as drawn, after its last paint), and the text fits it;
//   - every widget lies inside the visible area of each of its ancestors up
//     to its window (inside a document-area window: under its title bar and
//     inside its frame); what a scroll area scrolls is not held to its view;
//   - no two sibling widgets overlap, but where a window stacks them on
//     purpose (stackedOnPurpose).
// tabsOutOfView adds, for windows that need it, that every tab is in view.
// Call it on a shown window (its layout must have run); it returns one line
// per fault, naming the window, the tab page and the widget path, the text
// and the sizes. Hidden widgets are not looked at: they show nothing.
//
//     const QStringList cut = textFitProblems(window);
//     QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

#include "app/textroom.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace textfit {

inline QString plainTab(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// The tab title of `page` when it is a page of a tab widget, else empty.
inline QString tabTitle(const QWidget *page)
{
    const QStackedWidget *stack = qobject_cast<const QStackedWidget *>(page->parentWidget());
    const QTabWidget *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return QString();
    const int i = tabs->indexOf(const_cast<QWidget *>(page));
    return i < 0 ? QString() : tabs->tabText(i);
}

// The window a widget belongs to: a document-area window or a top level.
inline bool isWindowOf(const QWidget *w)
{
    return w->isWindow() || qobject_cast<const QMdiSubWindow *>(w);
}

// Path of a widget from its window down: each step by its object name or
// class, a tab page with its title in brackets, the window with its title.
inline QString who(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        QString name = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                 : p->objectName();
        const QString tab = tabTitle(p);
        if (!tab.isEmpty())
            name += QStringLiteral("[%1]").arg(plainTab(tab));
        if (isWindowOf(p) && !p->windowTitle().isEmpty())
            name += QStringLiteral("\"%1\"").arg(p->windowTitle());
        path = path.isEmpty() ? name : name + "/" + path;
        if (isWindowOf(p))
            break;
    }
    return path;
}

inline QString plain(QString text)
{
    // A mnemonic "&" is not drawn; "&&" is one "&".
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The widest line of a text.
inline int widest(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

inline void check(QStringList &out, const QWidget *w, const QString &what, const QString &text, int need,
                  int room)
{
    if (need > room)
        out << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5 px").arg(who(w), what, text).arg(need).arg(room);
}

inline void checkLabel(QStringList &out, const QLabel *l)
{
    if (l->text().isEmpty())
        return;
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        r.setWidth(r.width() - indent);
    const bool rich = l->textFormat() == Qt::RichText
                      || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QString text = l->text();
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    const QFontMetrics fm = l->fontMetrics();
    if (l->wordWrap()) {
        // Every word fits a line, and all the lines fit the height.
        for (const QString &word : text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            check(out, l, QStringLiteral("word of label"), word, fm.horizontalAdvance(word), r.width());
        const int need = fm.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap, text).height();
        if (need > r.height())
            out << QStringLiteral("%1: label \"%2\" needs %3 px of height, has %4 px")
                       .arg(who(l), text).arg(need).arg(r.height());
        return;
    }
    check(out, l, QStringLiteral("label"), text, widest(fm, text), r.width());
    const int lines = text.count(QLatin1Char('\n')) + 1;
    const int needH = lines == 1 ? fm.height() : fm.lineSpacing() * (lines - 1) + fm.height();
    // A line may lose a pixel or two of its descent; whole lines must show.
    if (needH - fm.descent() > r.height())
        out << QStringLiteral("%1: label \"%2\" needs %3 px of height, has %4 px")
                   .arg(who(l), text).arg(needH).arg(r.height());
}

inline void checkButton(QStringList &out, QAbstractButton *b)
{
    const QString text = plain(b->text());
    if (text.isEmpty())
        return;
    const QFontMetrics fm = b->fontMetrics();
    const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    QStyle *s = b->style();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (qobject_cast<QPushButton *>(b)) {
        const int frame = s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2
                          + s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        check(out, b, QStringLiteral("button"), text, widest(fm, text) + iconW, b->width() - 2 * frame);
    } else if (qobject_cast<QCheckBox *>(b)) {
        const QRect r = s->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
        check(out, b, QStringLiteral("check box"), text, widest(fm, text) + iconW, r.width());
    } else if (qobject_cast<QRadioButton *>(b)) {
        const QRect r = s->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
        check(out, b, QStringLiteral("radio button"), text, widest(fm, text) + iconW, r.width());
    } else if (QToolButton *t = qobject_cast<QToolButton *>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
            return; // the text is only its tool tip
        check(out, b, QStringLiteral("tool button"), text, widest(fm, text), b->width() - 4);
    } else {
        check(out, b, QStringLiteral("button"), text, widest(fm, text) + iconW, b->width());
    }
}

inline void checkCombo(QStringList &out, QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.iconSize = c->iconSize();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm = c->fontMetrics();
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        const int iconW = c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4;
        // The label is drawn a pixel inside the field on either side.
        check(out, c, QStringLiteral("combo item %1").arg(i), text, fm.horizontalAdvance(text) + iconW,
              field.width() - 2);
    }
}

// Width of a tree's item icons: its own icon size, else the style's.
inline int treeIconWidth(const QTreeWidget *t)
{
    return t->iconSize().isValid() ? t->iconSize().width()
                                   : t->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, t);
}

inline void checkTree(QStringList &out, QTreeWidget *t)
{
    t->expandAll();
    t->doItemsLayout();
    const int room = t->viewport()->width();
    const QFontMetrics fm(t->font());
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->isHidden())
            continue;
        for (int col = 0; col < t->columnCount(); ++col) {
            const QString text = item->text(col);
            if (text.isEmpty() || t->isColumnHidden(col))
                continue;
            const QRect cell = t->visualItemRect(item);
            const int x = t->header()->sectionViewportPosition(col)
                          + (col == 0 ? cell.x() - t->header()->sectionViewportPosition(0) : 0);
            const int iconW = item->icon(col).isNull() ? 0 : treeIconWidth(t) + 2 * margin;
            const int end = qMin(room, t->header()->sectionViewportPosition(col) + t->header()->sectionSize(col));
            check(out, t, QStringLiteral("tree item"), text,
                  fm.horizontalAdvance(text) + iconW + 2 * margin, end - x);
        }
    }
}

inline void checkGroup(QStringList &out, QGroupBox *g)
{
    const QString text = plain(g->title());
    if (text.isEmpty())
        return;
    check(out, g, QStringLiteral("group title"), text, g->fontMetrics().horizontalAdvance(text), groupTitleRoom(g));
}

inline void checkTabs(QStringList &out, QTabBar *bar)
{
    if (bar->elideMode() == Qt::ElideNone && !bar->usesScrollButtons())
        return; // the tabs take the width their texts need
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = plain(bar->tabText(i));
        const int iconW = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4;
        check(out, bar, QStringLiteral("tab %1").arg(i), text,
              bar->fontMetrics().horizontalAdvance(text) + iconW, bar->tabRect(i).width() - 8);
    }
}


// A line edit (a spin box's own one included) must show its text from the
// first character and hold it whole. What is drawn is what the edit's last
// paint scrolled to; the edit is rendered once so that the paint has run.
inline void checkLineEdit(QStringList &out, QLineEdit *e)
{
    const QString text = e->displayText();
    if (text.isEmpty())
        return;
    const QRect r = lineEditTextRect(e);
    const int room = r.width();
    // A masked edit shows every place of its mask, blanks included.
    const int need = e->fontMetrics().horizontalAdvance(text) + 1;
    const QWidget *shown = qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ? e->parentWidget() : e;
    if (need > room)
        out << QStringLiteral("%1: %2 text \"%3\" needs %4 px, has %5 px")
                   .arg(who(shown), QLatin1String(shown == e ? "line edit" : "spin box"), text)
                   .arg(need).arg(room);
    e->grab();
    const int first = e->cursorPositionAt(QPoint(r.x() + 1, r.center().y()));
    if (first != 0)
        out << QStringLiteral("%1: %2 shows \"%3\" from character %4, not from the first")
                   .arg(who(shown), QLatin1String(shown == e ? "line edit" : "spin box"), text)
                   .arg(first + 1);
}

// The area of `a` its children can be seen in: a document-area window's
// inside under its title bar, else the whole widget.
inline QRect visibleArea(const QWidget *a)
{
    if (qobject_cast<const QMdiSubWindow *>(a))
        return a->contentsRect();
    return a->rect();
}

// Whether `a` is the view of a scroll area: what it shows may be scrolled.
inline bool isScrollView(const QWidget *a)
{
    const QAbstractScrollArea *area = qobject_cast<const QAbstractScrollArea *>(a->parentWidget());
    return area && area->viewport() == a;
}

// Whether what `w` shows in scroll view `a` may lie beyond it at `r`: only
// where a scroll bar reaches it and the document-area window holding the
// view may not grow that way (it fills its area in that direction).
inline bool scrollsThere(const QWidget *a, const QRect &r)
{
    const QAbstractScrollArea *area = qobject_cast<const QAbstractScrollArea *>(a->parentWidget());
    const QMdiSubWindow *sub = nullptr;
    for (const QWidget *p = a; p && !sub; p = p->parentWidget())
        sub = qobject_cast<const QMdiSubWindow *>(p);
    const QMdiArea *doc = sub ? sub->mdiArea() : nullptr;
    if (!area || !doc)
        return false;
    const QSize room = doc->viewport()->size();
    const bool wide = r.width() > a->width(), tall = r.height() > a->height();
    if (wide && (sub->width() < room.width() || !area->horizontalScrollBar()->isVisible()))
        return false;
    if (tall && (sub->height() < room.height() || !area->verticalScrollBar()->isVisible()))
        return false;
    return true;
}

// The nearest ancestor of `w` (up to its window) whose visible area does not
// hold all of `w`, or null.
inline const QWidget *leftAncestor(const QWidget *w, QRect *where)
{
    if (isWindowOf(w) || w->rect().isEmpty())
        return nullptr;
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        const QRect r(w->mapTo(a, QPoint(0, 0)), w->size());
        if (!visibleArea(a).contains(r) && !(isScrollView(a) && scrollsThere(a, r))) {
            *where = r;
            return a;
        }
        if (isWindowOf(a) || isScrollView(a))
            break;
    }
    return nullptr;
}

// A widget is named when it sticks out and its parent does not: the children
// of a widget that sticks out go with it.
inline void checkInside(QStringList &out, const QWidget *w)
{
    QRect r;
    const QWidget *a = leftAncestor(w, &r);
    if (!a)
        return;
    QRect pr;
    if (w->parentWidget() && leftAncestor(w->parentWidget(), &pr))
        return;
    const QRect area = visibleArea(a);
    out << QStringLiteral("%1: at %2,%3 %4x%5 sticks out of %6 (visible %7,%8 %9x%10)")
               .arg(who(w)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
               .arg(who(a)).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

// The places where windows stack sibling widgets on purpose. Qt's own
// compound widgets lay out their parts themselves: a tab widget's bar laps
// over its pages' frame by the style's overlap.
inline bool stackedOnPurpose(const QWidget *a, const QWidget *b)
{
    Q_UNUSED(b);
    const QWidget *parent = a->parentWidget();
    // A tab widget's bar laps over its pages' frame by the style's overlap;
    // a tab bar's two scroll arrows share their edge.
    return qobject_cast<const QTabWidget *>(parent) || qobject_cast<const QTabBar *>(parent);
}

inline void checkSiblings(QStringList &out, const QWidget *parent, const QWidget *root)
{
    QList<const QWidget *> kids;
    for (QObject *o : parent->children()) {
        const QWidget *k = qobject_cast<const QWidget *>(o);
        if (k && !isWindowOf(k) && k->isVisibleTo(root) && !k->geometry().isEmpty())
            kids << k;
    }
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j) {
            const QRect both = kids.at(i)->geometry().intersected(kids.at(j)->geometry());
            if (both.isEmpty() || stackedOnPurpose(kids.at(i), kids.at(j)))
                continue;
            out << QStringLiteral("%1 and %2 overlap at %3,%4 %5x%6")
                       .arg(who(kids.at(i)), kids.at(j)->objectName().isEmpty()
                                                 ? QString::fromLatin1(kids.at(j)->metaObject()->className())
                                                 : kids.at(j)->objectName())
                       .arg(both.x()).arg(both.y()).arg(both.width()).arg(both.height());
        }
}

} // namespace textfit

// Tab bars whose tabs do not all fit in view at once (some behind the scroll
// arrows): for windows whose every tab must be reachable with one click.
inline QStringList tabsOutOfView(QWidget *root)
{
    QStringList out;
    for (QTabBar *bar : root->findChildren<QTabBar *>()) {
        if (!bar->isVisibleTo(root))
            continue;
        int all = 0;
        for (int i = 0; i < bar->count(); ++i)
            all += bar->isTabVisible(i) ? bar->tabRect(i).width() : 0;
        if (all > bar->width())
            out << QStringLiteral("%1: tabs need %2 px, have %3 px").arg(textfit::who(bar)).arg(all).arg(bar->width());
    }
    return out;
}

inline QStringList textFitProblems(QWidget *root)
{
    QStringList out;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (QLabel *l = qobject_cast<QLabel *>(w))
            textfit::checkLabel(out, l);
        else if (QAbstractButton *b = qobject_cast<QAbstractButton *>(w))
            textfit::checkButton(out, b);
        else if (QComboBox *c = qobject_cast<QComboBox *>(w))
            textfit::checkCombo(out, c);
        else if (QTreeWidget *t = qobject_cast<QTreeWidget *>(w))
            textfit::checkTree(out, t);
        else if (QGroupBox *g = qobject_cast<QGroupBox *>(w))
            textfit::checkGroup(out, g);
        else if (QTabBar *tb = qobject_cast<QTabBar *>(w))
            textfit::checkTabs(out, tb);
        else if (QLineEdit *e = qobject_cast<QLineEdit *>(w))
            textfit::checkLineEdit(out, e);
        if (w != root)
            textfit::checkInside(out, w);
        textfit::checkSiblings(out, w, root);
    }
    return out;
}

#endif // TEXTFIT_H
