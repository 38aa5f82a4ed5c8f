#if !defined(Z740_SHELL)
#error "app/cdevtree.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef CDEVTREE_H
#define CDEVTREE_H

#include <QTreeWidget>

// The device tree of the controller dock. It is wide enough for every item's
// text, opened or not, with a character to spare and room for its scroll bar:
// the dock never elides a name.
class CDevTree : public QTreeWidget
{
public:
    explicit CDevTree(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // Width every item's text needs.
    int wholeWidth() const;
};

#endif // CDEVTREE_H
