/*
 * Draws a row of lamps as ellipses in a graphics scene of its own. The constructor fixes the
 * view's size, divides the width into equal cells and centres one lamp in each; setLed, setLabel
 * and isLit then reach the lamps through the list built there. Whether a lamp is lit is kept
 * nowhere but in its brush.
 */
#include "settings/common/wgraphicsled.h"

#include <QFont>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace {

QFont ledLampFont()
{
    return QFont(QStringLiteral("Helvetica"), 8, QFont::Normal, false);
}

} // namespace

WGraphicsLed::WGraphicsLed(QWidget *parent, double cellWidth, double height, quint8 count,
                           bool numbered)
    : QGraphicsView(static_cast<QWidget *>(nullptr)), count(count)
{
    setParent(parent);
    // The scene belongs to the view and goes with it.
    lampScene = new QGraphicsScene(this);

    const QPen outline(QBrush(Qt::darkGray), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // A dark lamp is filled with the background's brush, so just its outline shows.
    offBrush = parent ? parent->palette().brush(QPalette::Window) : palette().brush(QPalette::Window);

    const double cells = cellWidth > 0 ? cellWidth * count : 0.0;
    // Cut to whole pixels: 3 cells of 15.5 give 46, so a cell becomes 46 / 3, about 15.33, and the
    // lamp 0.8 of that, about 12.27, or the height if that is less.
    const int w = int(cells);
    const int h = height > 0 ? int(height) : 0;
    setFixedSize(w, h);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lampScene->setItemIndexMethod(QGraphicsScene::NoIndex);

    setScene(lampScene);
    setSceneRect(0, 0, w, h);
    lampScene->setSceneRect(0, 0, w, h);
    lampScene->setBackgroundBrush(offBrush);

    // A row without lamps or without width has no cells to divide.
    if (count == 0 || w <= 0)
        return;
    const double cell = double(w) / count;
    double d = 0.8 * cell;
    if (d > h)
        d = h;

    for (int i = 0; i < count; ++i) {
        QGraphicsEllipseItem *lamp = new QGraphicsEllipseItem(0, 0, d, d);
        lamp->setPen(outline);
        lamp->setBrush(offBrush);
        lampScene->addItem(lamp);
        // The bounding rectangle includes the pen, so it is wider than d; centring by d alone
        // would be slightly off.
        const QRectF box = lamp->boundingRect();
        lamp->setPos(i * cell + cell / 2 - box.width() / 2, h / 2.0 - box.height() / 2);
        leds.append(lamp);
        if (numbered)
            centreText(i, QString::number(i + 1));
    }
}

void WGraphicsLed::centreText(int index, const QString &text)
{
    QGraphicsEllipseItem *lamp = leds.at(index);
    QGraphicsSimpleTextItem *item = new QGraphicsSimpleTextItem(text);
    // The font has to be set before the text's width is measured.
    item->setFont(ledLampFont());
    const double bw = lamp->boundingRect().width();
    const double tw = item->boundingRect().width();
    item->setPos(lamp->pos().x() + bw / 2 - tw / 2, lamp->pos().y());
    lampScene->addItem(item);
}

void WGraphicsLed::setLed(quint8 index, bool on)
{
    // Tested against the list, not the count: a row without width has no lamps even when the count
    // is above 0.
    if (index >= leds.size())
        return;
    leds.at(index)->setBrush(on ? QBrush(Qt::green) : offBrush);
}

void WGraphicsLed::setLabel(quint8 index, const QString &text)
{
    if (index >= leds.size())
        return;
    centreText(index, text);
}

bool WGraphicsLed::isLit(quint8 index) const
{
    return index < leds.size() && leds.at(index)->brush() == QBrush(Qt::green);
}
