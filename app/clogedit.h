#if !defined(Z740_SHELL)
#error "app/clogedit.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef CLOGEDIT_H
#define CLOGEDIT_H

#include <QPlainTextEdit>

class QContextMenuEvent;
class QMenu;

// The log panel: newest line first, emptied with "Очистить" from its context
// menu. It shows whole lines, four as it comes up.
class CLogEdit : public QPlainTextEdit
{
public:
    explicit CLogEdit(QWidget *parent = nullptr) : QPlainTextEdit(parent) {}

    QSize sizeHint() const override;

    // The context menu with the standard entries and "Очистить"; the caller
    // owns it.
    QMenu *buildContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Whole lines only: the part of the panel a whole line does not fill
    // stays empty at the foot.
    void resizeEvent(QResizeEvent *event) override;

private:
    // Height of one line of the log's text.
    int lineHeight() const;
};

#endif // CLOGEDIT_H
