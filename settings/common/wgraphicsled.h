#ifndef WGRAPHICSLED_H
#define WGRAPHICSLED_H

#include <QBrush>
#include <QGraphicsView>
#include <QList>

class QGraphicsEllipseItem;
class QGraphicsScene;

// A fixed-size row of round indicator lamps, dark or lit green, optionally
// numbered 1..count or carrying short texts. It takes no input; statistics
// pages place it in a grid cell and switch single lamps as records arrive.
class WGraphicsLed : public QGraphicsView
{
public:
    WGraphicsLed(QWidget *parent, double cellWidth, double height, quint8 count, bool numbered);

    // Lamp index (0 at the left) lit or dark; an index not below the count
    // is ignored.
    void setLed(quint8 index, bool on);
    // Puts a text on lamp index (texts placed earlier stay); an index not
    // below the count is ignored.
    void setLabel(quint8 index, const QString &text);

    quint8 lampCount() const { return count; }
    bool isLit(quint8 index) const;

private:
    void centreText(int index, const QString &text);

    quint8 count;
    QList<QGraphicsEllipseItem *> leds;
    QBrush offBrush;
    QGraphicsScene *lampScene;
};

#endif // WGRAPHICSLED_H
