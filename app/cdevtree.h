#if !defined(Z740_SHELL)
#error "app/cdevtree.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef CDEVTREE_H
#define CDEVTREE_H

#include <QTreeWidget>

// The device tree of the controller dock.
class CDevTree : public QTreeWidget
{
public:
    explicit CDevTree(QWidget *parent = nullptr) : QTreeWidget(parent) {}

    QSize sizeHint() const override
    {
        return QSize(190, parentWidget() ? parentWidget()->height() : 0);
    }
};

#endif // CDEVTREE_H
