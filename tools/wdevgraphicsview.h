#ifndef WDEVGRAPHICSVIEW_H
#define WDEVGRAPHICSVIEW_H

#include <QGraphicsView>

// The oscilloscope's view: says when it or its viewport has been resized,
// so that the plot can fit the scene to it again. The view's own handling
// runs first: it renews the scroll ranges for the new size and keeps the
// point its resize anchor names in place.
class WDevGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    using QGraphicsView::QGraphicsView;

signals:
    void fit();

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QGraphicsView::resizeEvent(event);
        emit fit();
    }
};

#endif // WDEVGRAPHICSVIEW_H
