#ifndef WDEVGRAPHICSVIEW_H
#define WDEVGRAPHICSVIEW_H

#include <QGraphicsView>

// The oscilloscope's view: says when it has been resized, so that the plot
// can fit the scene to it again.
class WDevGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    using QGraphicsView::QGraphicsView;

signals:
    void fit();

protected:
    void resizeEvent(QResizeEvent *) override { emit fit(); }
};

#endif // WDEVGRAPHICSVIEW_H
