#include "app/tfitscroll.h"

#include <QEvent>

TFitScroll::TFitScroll(QWidget *w, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(w);
    // A least size set on what the view holds reaches the view, not the
    // scroll area.
    viewport()->installEventFilter(this);
}

QSize TFitScroll::sizeHint() const
{
    const QWidget *w = widget();
    if (!w)
        return QScrollArea::sizeHint();
    // As a layout asks a widget: its hint, never below its least sizes.
    const QSize need = w->sizeHint()
                           .expandedTo(w->minimumSizeHint())
                           .boundedTo(w->maximumSize())
                           .expandedTo(w->minimumSize());
    const int f = 2 * frameWidth();
    return need + QSize(f, f);
}

QSize TFitScroll::minimumSizeHint() const
{
    const int f = 2 * frameWidth();
    return QSize(f, f);
}

bool TFitScroll::eventFilter(QObject *o, QEvent *e)
{
    // What the view holds asks for another size: so does the view.
    if ((o == widget() || o == viewport()) && e->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(o, e);
}
