/*
 * Sizes a tree widget by its content. One walk over the items gives a width, and both size hints
 * build on it. The width is measured anew on each request, and a change of rows makes the
 * enclosing layout ask again.
 */
#include "app/cdevtree.h"

#include "app/textroom.h"

#include <QScrollBar>
#include <QStyle>
#include <QTreeWidgetItemIterator>

CDevTree::CDevTree(QWidget *parent) : QTreeWidget(parent)
{
    // Items come and go with the access mode: the dock learns the new width.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { updateGeometry(); });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this] { updateGeometry(); });
}

int CDevTree::wholeWidth() const
{
    const int icon = iconSize().isValid() ? iconSize().width() : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // The item's focus frame margins on either side of its icon and text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    int need = 0;
    // The iterator visits collapsed items too, so opening a branch does not change the width. It
    // accepts only a non-const tree, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<CDevTree *>(this)); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        // With a decorated root a top-level item sits one step in and its child two: at an
        // indentation of 20 the child's content starts at 40.
        int depth = rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        const int iconW = item->icon(0).isNull() ? 0 : icon + 2 * margin;
        need = qMax(need, depth * indentation() + iconW + fontMetrics().horizontalAdvance(item->text(0)) + 2 * margin);
    }
    // The scroll bar's size hint counts even while the bar is hidden, so its appearing covers no
    // text.
    return need + textGap(this) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QSize CDevTree::sizeHint() const
{
    // The floor of 190 holds for the preferred width only; the minimum may be smaller.
    return QSize(qMax(190, wholeWidth()), parentWidget() ? parentWidget()->height() : 0);
}

QSize CDevTree::minimumSizeHint() const
{
    return QSize(wholeWidth(), QTreeWidget::minimumSizeHint().height());
}
