#ifndef TFITSCROLL_H
#define TFITSCROLL_H

#include <QScrollArea>

// A scroll area that asks for the whole size of what it holds, with no
// scroll bar (whether one shows now or not), and for little as its least:
// the window holding it grows to show its contents whole where the document
// area has the room, and they scroll where the window is smaller.
class TFitScroll : public QScrollArea
{
    Q_OBJECT

public:
    // Holds `w` (reparented to the view).
    explicit TFitScroll(QWidget *w, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

#endif // TFITSCROLL_H
