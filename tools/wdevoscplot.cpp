// The oscilloscope's plot: scene, sweep, grid, gains and the RMS text.
#include "tools/wdevoscilloscope.h"

#include "app/textroom.h"
#include "tools/wdevgraphicsview.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDial>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>

#include <cmath>

namespace {
const QPen &tracePen()
{
    static const QPen pen(QBrush(Qt::red), 0);
    return pen;
}

QGraphicsLineItem *gridLine(QGraphicsScene *scene, const QLineF &line)
{
    QGraphicsLineItem *item = new QGraphicsLineItem(line);
    item->setPen(QPen(QBrush(Qt::darkGray), 0));
    item->setZValue(-1000);
    scene->addItem(item);
    return item;
}

// The plot's background.
const QColor plotBackground(152, 240, 168);

// A grid label on the plot's background: no grid line runs through its text.
class GridLabel : public QGraphicsSimpleTextItem
{
public:
    explicit GridLabel(const QString &text) : QGraphicsSimpleTextItem(text) {}

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        painter->fillRect(boundingRect(), plotBackground);
        QGraphicsSimpleTextItem::paint(painter, option, widget);
    }
};

QGraphicsSimpleTextItem *label(QGraphicsScene *scene, const QString &text, const QPointF &at)
{
    QGraphicsSimpleTextItem *item = new GridLabel(text);
    item->setBrush(QBrush(Qt::black));
    item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    item->setZValue(-999);
    item->setPos(at);
    scene->addItem(item);
    return item;
}
} // namespace

QWidget *WDevOscilloscope::buildViewPanel()
{
    QWidget *panel = new QWidget(this);
    QVBoxLayout *v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    scene = new QGraphicsScene(this);
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    view = new WDevGraphicsView(scene, this);
    view->setDragMode(QGraphicsView::RubberBandDrag);
    view->setRenderHints(QPainter::TextAntialiasing);
    view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    view->setBackgroundBrush(QBrush(plotBackground));
    // Unmagnified, the sweep's start stands at the viewport's left edge and
    // its full amplitude at the top, so the grid's lines fall on whole
    // tenths of the sweep. A resize keeps the middle of what is shown (the
    // zero line when the amplitude is magnified) in the middle.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setResizeAnchor(QGraphicsView::AnchorViewCenter);
    v->addWidget(view, 132);
    connect(view, &WDevGraphicsView::fit, this, &WDevOscilloscope::slFit);
    connect(view->horizontalScrollBar(), &QScrollBar::sliderMoved, this, &WDevOscilloscope::slMove);
    connect(view->verticalScrollBar(), &QScrollBar::sliderMoved, this, &WDevOscilloscope::slMove);
    // The wheel, the arrows, a click on the bar and the keys scroll without
    // moving a slider: the grid and its labels follow every scroll.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &WDevOscilloscope::slMove);
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &WDevOscilloscope::slMove);
    return panel;
}

QWidget *WDevOscilloscope::buildGainWidget(QDial *&dial, const QList<int> &scales, IntSlot scaleSlot,
                                           IntSlot gainSlot)
{
    QWidget *w = new QWidget(this);
    QHBoxLayout *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(textGap(w));
    dial = new QDial(w);
    dial->setFixedSize(60, 60);
    dial->setRange(1, 100);
    dial->setSingleStep(1);
    dial->setPageStep(10);
    dial->setNotchesVisible(true);
    dial->setNotchTarget(1.5);
    h->addWidget(dial, 0, Qt::AlignCenter);

    QWidget *column = new QWidget(w);
    QVBoxLayout *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    QButtonGroup *group = new QButtonGroup(column);
    for (int id : scales) {
        QRadioButton *b = new QRadioButton(QStringLiteral("x%1").arg(id), column);
        b->setChecked(id == 1);
        group->addButton(b, id);
        v->addWidget(b, 0, Qt::AlignLeft);
    }
    column->setFixedSize(column->sizeHint());
    h->addWidget(column, 0, Qt::AlignCenter);
    w->setFixedSize(w->sizeHint());
    connect(group, &QButtonGroup::idPressed, this, scaleSlot);
    connect(dial, &QDial::valueChanged, this, gainSlot);
    return w;
}

void WDevOscilloscope::setupScene()
{
    const int n = lenBox->value();
    scene->setSceneRect(0, 0, n, 2);
    view->setSceneRect(0, 0, 0.99 * n, 1.98);
    createGrid();
    rmsText = new GridLabel(QStringLiteral("RMS=------ mB"));
    rmsText->setBrush(QBrush(Qt::magenta));
    QFont font = rmsText->font();
    font.setWeight(75);
    rmsText->setFont(font);
    rmsText->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    rmsText->setZValue(-998);
    placeRms();
    scene->addItem(rmsText);

    // The least width of the plot: the RMS text as it starts beside the
    // widest amplitude label (the most decimals the gains give, at scale
    // x100), 3 pixels apart, and the RMS text at its longest on its own a
    // tenth of the width from the right edge; a pixel either side for the
    // rounding to whole pixels, the view's frame and the scroll bar a
    // magnified amplitude brings. Narrower, the labels would be cut.
    const QFontMetricsF rmsFont(font);
    const QFontMetricsF labelFont(yLabels.first()->font());
    const int decimals = int(std::trunc(std::log10(100.0 * gainYDial->maximum()) + 2));
    const double amplitude = labelFont.horizontalAdvance(QString::number(-1.0, 'f', decimals));
    const double least = qMax(amplitude + 3 + rmsFont.horizontalAdvance(rmsText->text()),
                              rmsFont.horizontalAdvance(QStringLiteral("RMS=1000.00 mB")) / 0.9);
    view->setMinimumWidth(int(std::ceil(least)) + 2 + 2 * view->frameWidth()
                          + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view));
}

void WDevOscilloscope::createGrid()
{
    const double n = lenBox->value();
    scene->setSceneRect(0, 0, n, 2);
    hLines.clear();
    vLines.clear();
    xLabels.clear();
    yLabels.clear();
    for (int i = 0; i <= 10; ++i) {
        const double y = 0.2 * i;
        const double x = i * n / 10;
        hLines.append(gridLine(scene, QLineF(0, y, n, y)));
        vLines.append(gridLine(scene, QLineF(x, 0, x, 2)));
        // An amplitude label stands at the left edge, its text centred on
        // its line; a position label stands on the foot of the plot, a
        // little right of its own line.
        QGraphicsSimpleTextItem *amplitude = label(scene, QString::number(1 - y, 'f', 1), QPointF(0, y));
        amplitude->setTransform(QTransform::fromTranslate(0, -amplitude->boundingRect().height() / 2));
        yLabels.append(amplitude);
        if (i >= 1) {
            QGraphicsSimpleTextItem *item = label(scene, QString::number(x, 'g', 6), QPointF(x, 2));
            item->setTransform(QTransform::fromTranslate(4, -item->boundingRect().height()));
            xLabels.append(item);
        }
    }
}

QRectF WDevOscilloscope::visibleRect() const
{
    // What the viewport shows: the view's frame and scroll bars show none
    // of the scene, so counting them in would shift the grid off the sweep
    // and the zero line off amplitude 0.
    return view->viewportTransform().inverted().mapRect(QRectF(view->viewport()->rect()));
}

void WDevOscilloscope::drawGrid()
{
    const QRectF v = visibleRect();
    const QSize pixels = view->viewport()->size();
    if (!rmsText || v.isEmpty() || pixels.isEmpty())
        return;
    // The position labels stand on the foot of what the viewport shows
    // (inside the view's frame).
    const double foot = view->mapToScene(view->viewport()->rect().bottomLeft()).y();
    const int d = int(std::trunc(std::log10(scaleY * gainYDial->value()) + 2));
    // Lines a tenth of the visible area apart, on whole tenths counted from
    // sample 0 and amplitude 0, from the first at most a pixel outside the
    // top left corner. Unmagnified they run along the edges and through the
    // sweep's tenths; magnified, one of them is the zero line while
    // amplitude 0 is in view, whichever pixel the view scrolled to; and the
    // labels give round numbers.
    const double dx = v.width() / 10;
    const double dy = v.height() / 10;
    const double firstX = std::ceil((v.x() - v.width() / pixels.width()) / dx);
    const double firstY = std::ceil((v.y() - 1 - v.height() / pixels.height()) / dy);
    for (int i = 0; i <= 10; ++i) {
        const double xi = (firstX + i) * dx;
        const double yi = 1 + (firstY + i) * dy;
        hLines[i]->setLine(v.x(), yi, v.right(), yi);
        vLines[i]->setLine(xi, v.y(), xi, v.bottom());
        yLabels[i]->setText(QString::number(1 - yi, 'f', d));
        placeAmplitude(yLabels[i], QPointF(v.x(), yi));
        if (i >= 1) {
            xLabels[i - 1]->setText(QString::number(xi, 'f', 0));
            xLabels[i - 1]->setPos(xi, foot);
        }
    }
    placeRms();
    hideCrowdedLabels();
}

void WDevOscilloscope::hideCrowdedLabels()
{
    // Where the view is too small or the numbers too long for every label,
    // a label that would run into one placed before it is left out: the RMS
    // text first, then the amplitudes from the top, then the positions from
    // the left. So is a grid label that the view's edge would cut: a cut
    // number reads as another one. Side by side, labels keep a gap of 3
    // pixels, so that two numbers never read as one; one above the other
    // they may touch. Every position keeps its place on the foot: an
    // amplitude there (the lowest, in the bottom left corner) stands on top
    // of the positions, right of the amplitude above it where it would run
    // into that one.
    const QRectF seen(view->viewport()->rect());
    const auto area = [this](const QGraphicsSimpleTextItem *item) {
        return item->deviceTransform(view->viewportTransform())
            .mapRect(item->boundingRect())
            .adjusted(-1.5, 0.5, 1.5, -0.5);
    };
    // (A rounding error past the edge cuts nothing.)
    const auto inView = [&seen](const QRectF &r) {
        return seen.adjusted(-1e-3, 0, 1e-3, 0).contains(r.adjusted(1.5, 0, -1.5, 0));
    };

    QList<QGraphicsSimpleTextItem *> foot;
    for (QGraphicsSimpleTextItem *item : qAsConst(xLabels))
        if (inView(area(item)))
            foot << item;
    for (QGraphicsSimpleTextItem *item : qAsConst(yLabels)) {
        if (!inView(area(item)))
            continue;
        double top = area(item).bottom() + 0.5;
        for (const QGraphicsSimpleTextItem *position : qAsConst(foot))
            if (area(item).intersects(area(position)))
                top = qMin(top, area(position).top() - 0.5);
        const double up = area(item).bottom() + 0.5 - top;
        if (up <= 0)
            continue;
        item->setTransform(QTransform::fromTranslate(0, -up), true);
        double right = 0;
        for (const QGraphicsSimpleTextItem *other : qAsConst(yLabels))
            if (other != item && inView(area(other)) && area(item).intersects(area(other)))
                right = qMax(right, area(other).right() - area(item).left());
        if (right > 0)
            item->setTransform(QTransform::fromTranslate(std::ceil(right), 0), true);
    }

    // The RMS text makes way for the amplitudes where the viewport is wide
    // enough for both: it moves right, at most to the viewport's right edge.
    const QRectF rms = area(rmsText);
    double clear = rms.left();
    for (const QGraphicsSimpleTextItem *item : qAsConst(yLabels)) {
        const QRectF r = area(item);
        if (inView(r) && r.intersects(rms))
            clear = qMax(clear, r.right());
    }
    if (clear > rms.left() && rms.right() - 1.5 + clear - rms.left() <= seen.right())
        rmsText->setTransform(QTransform::fromTranslate(clear - rms.left(), 0), true);

    QList<QGraphicsSimpleTextItem *> order;
    order << rmsText << yLabels << xLabels;
    QList<QRectF> placed;
    for (QGraphicsSimpleTextItem *item : qAsConst(order)) {
        const QRectF r = area(item);
        bool free = item == rmsText || inView(r);
        for (const QRectF &p : qAsConst(placed))
            free = free && !p.intersects(r);
        item->setVisible(free);
        if (free)
            placed << r;
    }
}

void WDevOscilloscope::placeAmplitude(QGraphicsSimpleTextItem *item, const QPointF &at)
{
    // The text's middle on the line, so that the line it names reads at
    // once. A line at the top or the foot of the viewport (at most under
    // the view's frame) would leave half the text outside: there the text
    // lies along that edge, inside. A line farther out, under a scroll bar,
    // keeps its label centred, cut, and so left out. The text starts on
    // the viewport's first pixel column, not a rounding error left of it.
    item->setPos(at);
    const QPointF p = view->viewportTransform().map(at);
    const double height = item->boundingRect().height();
    const double bottom = view->viewport()->height();
    const double edge = 2 * view->frameWidth();
    double top = p.y() - height / 2;
    if (p.y() >= -edge && p.y() <= bottom + edge)
        top = qMax(0.0, qMin(top, bottom - height));
    item->setTransform(QTransform::fromTranslate(std::round(p.x()) - p.x(), top - p.y()));
}

void WDevOscilloscope::placeRms()
{
    const QRectF v = visibleRect();
    const QRectF t = view->mapToScene(rmsText->boundingRect().toRect()).boundingRect();
    rmsText->setPos(v.x() + v.width() - 0.1 * v.width() - t.width(), v.y() + 0.01 * v.height());
    rmsText->setTransform(QTransform());
}

void WDevOscilloscope::addSample(double v)
{
    rms.add(v);
    const double y = 1 - v;
    const int n = lenBox->value();
    int i = writeIndex;
    if (i >= n) {
        i = 0;
        writeIndex = 0;
    }
    const QPointF from = i == 0 ? QPointF(0, y) : segments.at(i - 1)->line().p2();
    const QLineF line(from, QPointF(i, y));
    if (i < segments.size()) {
        segments.at(i)->setLine(line);
    } else {
        QGraphicsLineItem *item = new QGraphicsLineItem(line);
        item->setPen(tracePen());
        item->setZValue(0);
        segments.append(item);
        scene->addItem(item);
    }
    writeIndex = quint16(i + 1);
}

void WDevOscilloscope::clearTrace()
{
    for (QGraphicsLineItem *item : qAsConst(segments)) {
        scene->removeItem(item);
        delete item;
    }
    segments.clear();
    writeIndex = 0;
    rms.reset();
}

void WDevOscilloscope::slFit()
{
    if (!rmsText)
        return;
    const QRectF s = scene->sceneRect();
    const QRectF v = visibleRect();
    if (s.isEmpty() || v.width() <= 0 || v.height() <= 0)
        return;
    view->scale(v.width() / s.width() * gainXDial->value() * scaleX,
                v.height() / s.height() * gainYDial->value() * scaleY);
    drawGrid();
}

void WDevOscilloscope::slGainX(int v)
{
    gainXText->setText(QStringLiteral("X=1x") + QString::number(v * scaleX, 'g', 6));
    const QRectF s = scene->sceneRect();
    const QRectF vis = visibleRect();
    if (vis.width() > 0 && !s.isEmpty())
        view->scale(vis.width() / s.width() * v * scaleX, 1);
    drawGrid();
}

void WDevOscilloscope::slGainY(int v)
{
    gainYText->setText(QStringLiteral("Y=1x") + QString::number(v * scaleY, 'g', 6));
    const QRectF s = scene->sceneRect();
    view->centerOn(s.width(), s.height() / 2);
    const QRectF vis = visibleRect();
    if (vis.height() > 0 && !s.isEmpty())
        view->scale(1, vis.height() / s.height() * v * scaleY);
    drawGrid();
}

void WDevOscilloscope::slScaleX(int id)
{
    scaleX = id;
    slGainX(gainXDial->value());
}

void WDevOscilloscope::slScaleY(int id)
{
    scaleY = id;
    slGainY(gainYDial->value());
}

void WDevOscilloscope::slMove(int)
{
    drawGrid();
}

void WDevOscilloscope::slLen(int n)
{
    scene->setSceneRect(0, 0, n, 2);
    rms.set(n, 10);
    view->setSceneRect(0, 0, 0.99 * n, 1.98);
    // A new sweep length starts a new trace; the generator's dials stay.
    clearTrace();
    slFit();
}

void WDevOscilloscope::slRms(qreal x)
{
    rmsText->setText(QStringLiteral("RMS=") + QString::number(x * 1000, 'f', 2) + QStringLiteral(" mB"));
    // A longer number must not reach past the view's edge or into a label.
    placeRms();
    hideCrowdedLabels();
}
