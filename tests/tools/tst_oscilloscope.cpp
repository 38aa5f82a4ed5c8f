// The oscilloscope window on its own: construction, sample acceptance and
// decoding, the sweep, the sample count, Reset, the RMS readout, the grid
// labels under the gains, random messages, the window shown whole with the
// application's own style and font, and the grid and its labels at every
// size and scale.
#include "tools/wdevoscilloscope.h"

#include "app/appsetup.h"
#include "link/tlink.h"
#include "source/accessmode.h"
#include "tests/harness/gapcheck.h"
#include "tests/harness/wholecheck.h"
#include "tests/harness/toolhelpers.h"

#include <QButtonGroup>
#include <QDial>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr int ScopeKind = 26;

QByteArray samplesOf(const QVector<qint16> &v)
{
    QByteArray a(2 * v.size(), '\0');
    for (int i = 0; i < v.size(); ++i)
        qToLittleEndian<qint16>(v[i], reinterpret_cast<uchar *>(a.data()) + 2 * i);
    return a;
}

// The plot's trace segments by position: segment k ends at x = k.
QMap<int, QLineF> segments(WDevOscilloscope *w)
{
    QMap<int, QLineF> out;
    const QList<QGraphicsItem *> items = w->findChild<QGraphicsView *>()->scene()->items();
    for (QGraphicsItem *i : items)
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(i))
            if (line->zValue() == 0)
                out.insert(int(line->line().x2()), line->line());
    return out;
}

QStringList labels(WDevOscilloscope *w, double z)
{
    QStringList out;
    const QList<QGraphicsItem *> items = w->findChild<QGraphicsView *>()->scene()->items();
    for (QGraphicsItem *i : items)
        if (auto *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(i))
            if (t->zValue() == z)
                out << t->text();
    return out;
}

QButtonGroup *scaleGroup(WDevOscilloscope *w, int buttons)
{
    const QList<QButtonGroup *> groups = w->findChildren<QButtonGroup *>();
    for (QButtonGroup *g : groups)
        if (g->buttons().size() == buttons)
            return g;
    return nullptr;
}

// The gain dial beside a scale group.
QDial *gainDial(QButtonGroup *g)
{
    return g->buttons().first()->parentWidget()->parentWidget()->findChild<QDial *>();
}

// The grid labels and the RMS text that the view shows (or, with `shown`
// false, leaves out), with their places in the view.
QList<QPair<QString, QRectF>> labelAreas(WDevOscilloscope *w, bool shown)
{
    QList<QPair<QString, QRectF>> out;
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const QRectF seen(view->viewport()->rect());
    const QList<QGraphicsItem *> items = view->scene()->items();
    for (QGraphicsItem *i : items) {
        auto *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(i);
        if (!t || t->isVisible() != shown)
            continue;
        const QRectF r = t->deviceTransform(view->viewportTransform()).mapRect(t->boundingRect());
        if (!shown || r.intersects(seen))
            out.append({t->text(), r});
    }
    return out;
}

QList<QPair<QString, QRectF>> shownLabels(WDevOscilloscope *w)
{
    return labelAreas(w, true);
}

QStringList shownTexts(WDevOscilloscope *w)
{
    QStringList out;
    for (const auto &l : shownLabels(w))
        out << l.first;
    return out;
}

// The view's edge cuts a label (by more than a rounding error).
bool cutByEdge(const QRectF &seen, const QRectF &r)
{
    return !seen.adjusted(-1e-3, -1e-3, 1e-3, 1e-3).contains(r);
}

// Two labels run into each other: side by side with less than 3 pixels
// between them (two numbers that read as one), or overlapping.
bool runInto(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.adjusted(-1.5, 0, 1.5, 0).intersected(b.adjusted(-1.5, 0, 1.5, 0));
    return both.width() > 0 && both.height() > 1;
}

// Labels that run into each other: side by side with less than 3 pixels
// between them (two numbers that read as one), or overlapping; and labels
// that the view's edge cuts.
QStringList crowdedLabels(WDevOscilloscope *w)
{
    QStringList out;
    const QList<QPair<QString, QRectF>> shown = shownLabels(w);
    const QRectF seen(w->findChild<QGraphicsView *>()->viewport()->rect());
    for (const auto &l : shown)
        if (cutByEdge(seen, l.second))
            out << QStringLiteral("\"%1\" is cut by the view's edge").arg(l.first);
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (runInto(shown.at(i).second, shown.at(j).second))
                out << QStringLiteral("\"%1\" runs into \"%2\"").arg(shown.at(i).first, shown.at(j).first);
    return out;
}

// Labels left out where there is room for them: every label the view does
// not show would be cut by the view's edge or run into one it shows.
QStringList leftOutProblems(WDevOscilloscope *w)
{
    QStringList out;
    const QList<QPair<QString, QRectF>> shown = shownLabels(w);
    const QRectF seen(w->findChild<QGraphicsView *>()->viewport()->rect());
    for (const auto &l : labelAreas(w, false)) {
        bool crowded = cutByEdge(seen, l.second);
        for (const auto &s : shown)
            crowded = crowded || runInto(l.second, s.second);
        if (!crowded)
            out << QStringLiteral("\"%1\" is left out at %2,%3 with room to show")
                       .arg(l.first).arg(l.second.x()).arg(l.second.y());
    }
    return out;
}

// The scene coordinates of the grid lines across (vertical) or along the
// plot, in order.
QList<double> gridLines(WDevOscilloscope *w, bool vertical)
{
    QList<double> out;
    const QList<QGraphicsItem *> items = w->findChild<QGraphicsView *>()->scene()->items();
    for (QGraphicsItem *i : items)
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(i))
            if (line->zValue() == -1000 && (line->line().dx() == 0) == vertical)
                out << (vertical ? line->line().x1() : line->line().y1());
    std::sort(out.begin(), out.end());
    return out;
}

// The sample positions as the user reads them: each position shown names
// the vertical grid line it stands beside, the nearest one at or left of its
// text, to the sample (that line's position rounded), and stands a few
// pixels from it.
QStringList positionProblems(WDevOscilloscope *w)
{
    QStringList out;
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const QList<double> lines = gridLines(w, true);
    if (lines.size() != 11)
        return {QStringLiteral("%1 vertical grid lines").arg(lines.size())};
    for (const auto &l : shownLabels(w)) {
        bool number = false;
        const int k = l.first.toInt(&number);
        if (!number)
            continue;
        int line = -1;
        double at = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const double x = view->viewportTransform().map(QPointF(lines.at(i), 0)).x();
            if (x <= l.second.left() + 0.5) {
                line = i;
                at = x;
            }
        }
        if (line < 0)
            out << QStringLiteral("\"%1\" at %2 stands left of every line").arg(l.first).arg(l.second.left());
        else if (qAbs(k - lines.at(line)) > 0.5 + 1e-9)
            out << QStringLiteral("\"%1\" stands beside the line of sample %2").arg(l.first).arg(lines.at(line));
        else if (l.second.left() - at > 6)
            out << QStringLiteral("\"%1\" stands %2 pixels right of its line").arg(l.first).arg(l.second.left() - at);
    }
    return out;
}

// Unmagnified across, the plot shows the sweep of n positions from the
// viewport's left edge to its right edge, and the vertical grid lines stand
// at its tenths.
QStringList tenthsProblems(WDevOscilloscope *w, int n)
{
    QStringList out;
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const QList<double> lines = gridLines(w, true);
    const double width = view->viewport()->width();
    for (int i = 0; i < lines.size() && lines.size() == 11; ++i) {
        const double x = view->viewportTransform().map(QPointF(lines.at(i), 0)).x();
        if (qAbs(lines.at(i) - i * n / 10.0) > 1e-6 * n || qAbs(x - i * width / 10) > 1)
            out << QStringLiteral("line %1 stands at sample %2, pixel %3 of %4")
                       .arg(i).arg(lines.at(i)).arg(x).arg(width);
    }
    return out;
}

// An amplitude as the grid gives it with `decimals` decimals: zero has no
// sign.
QString amplitudeText(double a, int decimals)
{
    const QString text = QString::number(a, 'f', decimals);
    return text.toDouble() == 0 ? QString::number(0.0, 'f', decimals) : text;
}

// The zero line: a horizontal grid line at amplitude 0 (within half a
// pixel, the view scrolls by whole pixels), named "0.00..." without a sign.
QStringList zeroLineProblems(WDevOscilloscope *w, int decimals)
{
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const double zero = view->viewportTransform().map(QPointF(0, 1)).y();
    for (double y : gridLines(w, false))
        if (qAbs(view->viewportTransform().map(QPointF(0, y)).y() - zero) <= 0.5)
            return shownTexts(w).contains(amplitudeText(0, decimals))
                       ? QStringList()
                       : QStringList{QStringLiteral("the zero line has no label \"%1\": %2")
                                         .arg(amplitudeText(0, decimals), shownTexts(w).join(' '))};
    QStringList lines;
    for (double y : gridLines(w, false))
        lines << QString::number(1 - y);
    return {QStringLiteral("no zero line at pixel %1; lines at amplitudes %2").arg(zero).arg(lines.join(' '))};
}

// The amplitude scale as the user reads it: every horizontal grid line in
// view (at most under the view's frame) has its amplitude shown, and every
// amplitude shown names a line in view, with its text's middle on that line
// (within a pixel and a half); where the line lies so near the top or the
// foot of the viewport that the centred text would stick out, the text lies
// inside along that edge. Where it would run into the positions on the
// foot there (the lowest amplitude in the bottom left corner), it stands on
// top of them instead, the positions keeping the foot. (That no label runs
// into another or is cut by the view's edge is crowdedLabels' part.)
QStringList amplitudeProblems(WDevOscilloscope *w)
{
    QStringList out;
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const QList<double> lines = gridLines(w, false);
    if (lines.size() != 11)
        return {QStringLiteral("%1 horizontal grid lines").arg(lines.size())};
    const double bottom = view->viewport()->height();
    const double frame = 2 * view->frameWidth();
    QList<QRectF> positions;
    for (const auto &l : shownLabels(w)) {
        bool number = false;
        l.first.toInt(&number);
        if (number)
            positions << l.second;
    }
    QSet<int> named;
    for (const auto &l : shownLabels(w)) {
        const QString text = l.first;
        const QRectF r = l.second;
        if (text.startsWith(QLatin1String("RMS")) || !text.contains(QLatin1Char('.')))
            continue;
        // Its line: the one whose amplitude the text gives, to its last
        // decimal.
        const double unit = std::pow(10.0, -(text.size() - text.indexOf(QLatin1Char('.')) - 1));
        int line = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (qAbs(text.toDouble() - (1 - lines.at(i))) <= 0.51 * unit)
                line = i;
        if (line < 0) {
            out << QStringLiteral("\"%1\" names no grid line").arg(text);
            continue;
        }
        named << line;
        const double y = view->viewportTransform().map(QPointF(0, lines.at(line))).y();
        double top = y - r.height() / 2; // where the text's top belongs
        if (y < -frame || y > bottom + frame)
            out << QStringLiteral("\"%1\" names a line out of view, at %2").arg(text).arg(y);
        top = qMax(0.0, qMin(top, bottom - r.height()));
        // Standing on the foot's positions: right above the one its own
        // place at the left edge would run into.
        const QRectF own(0, top, r.width(), r.height());
        bool onPositions = false;
        for (const QRectF &p : qAsConst(positions))
            onPositions = onPositions || (runInto(own, p) && qAbs(r.bottom() - p.top()) <= 1.5);
        if (qAbs(r.top() - top) > 1.5 && !onPositions)
            out << QStringLiteral("\"%1\" spans %2-%3, its line lies at %4 (viewport %5 high)")
                       .arg(text).arg(r.top()).arg(r.bottom()).arg(y).arg(bottom);
    }
    for (int i = 0; i < lines.size(); ++i) {
        const double y = view->viewportTransform().map(QPointF(0, lines.at(i))).y();
        if (y >= -frame && y <= bottom + frame && !named.contains(i))
            out << QStringLiteral("the line of amplitude %1, at %2, has no label").arg(1 - lines.at(i)).arg(y);
    }
    return out;
}

// No grid line runs through a label (looked at in the drawn view: no pixel
// of a grid line's colour inside a label).
QStringList axisProblems(WDevOscilloscope *w)
{
    QStringList out;
    const QList<QPair<QString, QRectF>> shown = shownLabels(w);
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    const QImage drawn = view->viewport()->grab().toImage();
    const QRgb line = QColor(Qt::darkGray).rgb();
    for (const auto &l : shown) {
        // A line along the label's edge (the one it hangs from) does not
        // cross its text.
        const QRect r = l.second.toAlignedRect().adjusted(1, 1, -1, -1).intersected(drawn.rect());
        int crossed = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                crossed += (drawn.pixel(x, y) & 0xFFFFFF) == (line & 0xFFFFFF);
        if (crossed)
            out << QStringLiteral("a grid line runs through \"%1\" (%2 pixels)").arg(l.first).arg(crossed);
    }
    return out;
}
} // namespace

class TstOscilloscope : public QObject, ToolWindowRig<WDevOscilloscope>
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void construction();
    void acceptance_data();
    void acceptance();
    void sweepWraps();
    void sampleCountKeepsDials();
    void resetSetsDials();
    void rmsReadout();
    void gainLabels_data();
    void gainLabels();
    void linkDownStops();
    void randomMessages();
    void shownWhole_data();
    void shownWhole();
    void gridAtEverySize_data();
    void gridAtEverySize();
    void gridThroughChanges();
    void scrolledBandsHaveGrid_data();
    void scrolledBandsHaveGrid();
    void everySampleLabel_data();
    void everySampleLabel();

private:
    // Shows the window in an area of the room the main window's document
    // area has at its size `size` ("as opened": 1600 x 1000; "small area":
    // 800 x 600).
    void showIn(const QString &size);
    WDevOscilloscope *make(int index);
    void start();
    QLineEdit *edit(const QString &prefix);
    void pressScale(QButtonGroup *group, int id);
};

void TstOscilloscope::initTestCase()
{
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void TstOscilloscope::init()
{
    renew(ModeUser);
    area->resize(800, 600);
}

void TstOscilloscope::cleanup()
{
    release();
}

WDevOscilloscope *TstOscilloscope::make(int index)
{
    return add(new WDevOscilloscope(nullptr, ScopeKind | (index << 16), link.get()));
}

void TstOscilloscope::start()
{
    // Start is disabled without a link; checking it still runs the window.
    childWithText<QPushButton>(w, QStringLiteral("Старт"))->setChecked(true);
}

QLineEdit *TstOscilloscope::edit(const QString &prefix)
{
    const QList<QLineEdit *> all = w->findChildren<QLineEdit *>();
    for (QLineEdit *e : all)
        if (e->text().startsWith(prefix))
            return e;
    return nullptr;
}

// Presses a scale's radio button as the user does (the scale follows the
// press, even of the button already checked).
void TstOscilloscope::pressScale(QButtonGroup *group, int id)
{
    QTest::mousePress(group->button(id), Qt::LeftButton);
    QTest::mouseRelease(group->button(id), Qt::LeftButton);
}

void TstOscilloscope::construction()
{
    make(0);
    QCOMPARE(w->findChild<QSpinBox *>()->value(), 320);
    QCOMPARE(w->findChild<QSpinBox *>()->minimum(), 10);
    QCOMPARE(w->findChild<QSpinBox *>()->maximum(), 32767);
    QVERIFY(edit("Y=1x1"));
    QVERIFY(edit("X=1x1"));
    // Reset ran: the generator's dials and their texts.
    QVERIFY(edit("1000"));
    QVERIFY(edit("0.350"));
    QGroupBox *gen = childWithText<QGroupBox>(w, QStringLiteral("Генератор"));
    QVERIFY(gen);
    QVERIFY(gen->isCheckable());
    QVERIFY(!gen->isChecked());
    QVERIFY(childWithText<QGroupBox>(w, QStringLiteral("Осциллограф")));
    QCOMPARE(labels(w, -998), QStringList{QStringLiteral("RMS=------ mB")});
    QCOMPARE(labels(w, -999).size(), 21);
    // No link: Start is disabled and so is the generator.
    QPushButton *startButton = childWithText<QPushButton>(w, QStringLiteral("Старт"));
    QVERIFY(startButton);
    QVERIFY(!startButton->isEnabled());
    QVERIFY(!gen->isEnabled());
    QVERIFY(childWithText<QPushButton>(w, QStringLiteral("Сброс")));
    QVERIFY(childWithText<QPushButton>(w, QStringLiteral("Закрыть")));
}

void TstOscilloscope::acceptance_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QVector<double>>("values");

    const QByteArray two = samplesOf({16384, -16384});
    QTest::newRow("samples") << true << toolMsg(26, 2, 2, two) << QVector<double>{16384 / 32767.0, -16384 / 32767.0};
    QTest::newRow("odd payload") << true << toolMsg(26, 2, 2, two + 'x') << QVector<double>{16384 / 32767.0, -16384 / 32767.0};
    QTest::newRow("full scale") << true << toolMsg(26, 2, 2, samplesOf({32767, -32768}))
                                << QVector<double>{1.0, -32768 / 32767.0};
    QTest::newRow("one byte") << true << toolMsg(26, 2, 2, "x") << QVector<double>{};
    QTest::newRow("empty payload") << true << toolMsg(26, 2, 2, QByteArray()) << QVector<double>{};
    // The module is not looked at.
    QTest::newRow("other module") << true << toolMsg(7, 2, 2, two) << QVector<double>{16384 / 32767.0, -16384 / 32767.0};
    QTest::newRow("stopped") << false << toolMsg(26, 2, 2, two) << QVector<double>{};
    QTest::newRow("failed") << true << toolMsg(26, 2, 2, two, 0) << QVector<double>{};
    QTest::newRow("run answer") << true << toolMsg(26, 0, 2, two) << QVector<double>{};
    QTest::newRow("other index") << true << toolMsg(26, 2, 1, two) << QVector<double>{};
    QTest::newRow("status only") << true << QByteArray(1, 1) << QVector<double>{};
    QTest::newRow("short header") << true << toolMsg(26, 2, 2, QByteArray()).left(8) << QVector<double>{};
    QTest::newRow("empty") << true << QByteArray() << QVector<double>{};
}

void TstOscilloscope::acceptance()
{
    QFETCH(bool, running);
    QFETCH(QByteArray, msg);
    QFETCH(QVector<double>, values);
    make(2);
    if (running)
        start();
    w->readData(msg);
    const QMap<int, QLineF> s = segments(w);
    QCOMPARE(s.size(), values.size());
    for (int k = 0; k < values.size(); ++k) {
        QCOMPARE(s.value(k).p2(), QPointF(k, 1 - values[k]));
        QCOMPARE(s.value(k).p1(), k == 0 ? QPointF(0, 1 - values[0]) : QPointF(k - 1, 1 - values[k - 1]));
    }
}

void TstOscilloscope::sweepWraps()
{
    make(0);
    start();
    QVector<qint16> v;
    for (int i = 0; i < 322; ++i)
        v << qint16(i * 10);
    QByteArray msg = toolMsg(26, 2, 0, samplesOf(v));
    w->readData(msg);
    const QMap<int, QLineF> s = segments(w);
    QCOMPARE(s.size(), 320);
    const auto y = [](int i) { return 1 - i * 10 / 32767.0; };
    // The 321st sample is a point at x = 0; the 322nd joins it to x = 1.
    QCOMPARE(s.value(0), QLineF(0, y(320), 0, y(320)));
    QCOMPARE(s.value(1), QLineF(0, y(320), 1, y(321)));
    // Right of the write position the previous sweep stays.
    QCOMPARE(s.value(2), QLineF(1, y(1), 2, y(2)));
    QCOMPARE(s.value(319), QLineF(318, y(318), 319, y(319)));
}

void TstOscilloscope::sampleCountKeepsDials()
{
    make(0);
    start();
    QList<QDial *> dials = w->findChildren<QDial *>();
    QDial *frq = nullptr, *lvl = nullptr;
    for (QDial *d : dials) {
        if (d->maximum() == 32767 && d->minimum() == 807)
            frq = d;
        else if (d->maximum() == 32767)
            lvl = d;
    }
    QVERIFY(frq && lvl);
    frq->setValue(4096);
    lvl->setValue(100);
    QByteArray msg = toolMsg(26, 2, 0, samplesOf(QVector<qint16>(50, 1000)));
    w->readData(msg);
    QCOMPARE(segments(w).size(), 50);
    w->findChild<QSpinBox *>()->setValue(20);
    QCOMPARE(segments(w).size(), 0);
    QCOMPARE(frq->value(), 4096);
    QCOMPARE(lvl->value(), 100);
    QVERIFY(edit("500"));
    // The new sweep is 20 positions long.
    msg = toolMsg(26, 2, 0, samplesOf(QVector<qint16>(25, 1000)));
    w->readData(msg);
    QCOMPARE(segments(w).size(), 20);
    QCOMPARE(segments(w).value(0).p1(), QPointF(0, 1 - 1000 / 32767.0));
}

void TstOscilloscope::resetSetsDials()
{
    make(0);
    start();
    QList<QDial *> dials = w->findChildren<QDial *>();
    for (QDial *d : dials)
        if (d->maximum() == 32767)
            d->setValue(d->minimum());
    QVERIFY(edit("99"));
    QVERIFY(edit("0.000"));
    QByteArray msg = toolMsg(26, 2, 0, samplesOf(QVector<qint16>(10, 5)));
    w->readData(msg);
    childWithText<QPushButton>(w, QStringLiteral("Сброс"))->click();
    QCOMPARE(segments(w).size(), 0);
    QVERIFY(edit("1000"));
    QVERIFY(edit("0.350"));
    // Reset works while stopped too.
    childWithText<QPushButton>(w, QStringLiteral("Стоп"))->setChecked(false);
    for (QDial *d : dials)
        if (d->maximum() == 32767)
            d->setValue(d->maximum());
    QVERIFY(edit("4000"));
    QVERIFY(edit("0.707"));
    childWithText<QPushButton>(w, QStringLiteral("Сброс"))->click();
    QVERIFY(edit("1000"));
}

void TstOscilloscope::rmsReadout()
{
    make(0);
    start();
    // 10 blocks of 320 samples (each closed by one more) fill the ring.
    const qint16 c = 11468;
    for (int i = 0; i < 10; ++i) {
        QByteArray msg = toolMsg(26, 2, 0, samplesOf(QVector<qint16>(321, c)));
        w->readData(msg);
    }
    const QString expected = QStringLiteral("RMS=") + QString::number(c / 32767.0 * 1000, 'f', 2) + QStringLiteral(" mB");
    QCOMPARE(labels(w, -998), QStringList{expected});
    QCOMPARE(expected, QStringLiteral("RMS=349.99 mB"));
}

void TstOscilloscope::gainLabels_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("dial");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("x1 dial 5") << 1 << 5 << 2 << "Y=1x5";
    QTest::newRow("x10 dial 5") << 10 << 5 << 3 << "Y=1x50";
    QTest::newRow("x10 dial 3") << 10 << 3 << 3 << "Y=1x30";
    QTest::newRow("x100 dial 20") << 100 << 20 << 5 << "Y=1x2000";
    QTest::newRow("x1 dial 1") << 1 << 1 << 2 << "Y=1x1";
}

void TstOscilloscope::gainLabels()
{
    QFETCH(int, scale);
    QFETCH(int, dial);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    make(0);
    area->show();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    QButtonGroup *y = scaleGroup(w, 3);
    QVERIFY(y);
    gainDial(y)->setValue(dial);
    QTest::mousePress(y->button(scale), Qt::LeftButton);
    QTest::mouseRelease(y->button(scale), Qt::LeftButton);
    QVERIFY(edit(text));
    QCOMPARE(edit("Y=")->text(), text);
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    // The visible amplitude range shrinks by the gain; the labels follow it.
    const QRectF visible = view->mapToScene(view->rect()).boundingRect();
    QVERIFY2(qAbs(visible.height() - 2.0 / (scale * dial)) < 0.1 * 2.0 / (scale * dial),
             qPrintable(QString::number(visible.height())));
    int yLabels = 0;
    const QStringList all = labels(w, -999);
    for (const QString &l : all) {
        const int dot = l.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        ++yLabels;
        QCOMPARE(l.size() - dot - 1, decimals);
    }
    QCOMPARE(yLabels, 11);
}

void TstOscilloscope::linkDownStops()
{
    make(0);
    start();
    QGroupBox *gen = childWithText<QGroupBox>(w, QStringLiteral("Генератор"));
    QVERIFY(gen->isEnabled());
    gen->setChecked(true);
    QPushButton *b = childWithText<QPushButton>(w, QStringLiteral("Стоп"));
    QVERIFY(b);
    // The link reports a change while it is down: the window stops.
    QMetaObject::invokeMethod(link.get(), "sgConnect");
    QVERIFY(!b->isChecked());
    QCOMPARE(b->text(), QStringLiteral("Старт"));
    QVERIFY(!gen->isChecked());
    QVERIFY(!gen->isEnabled());
    QByteArray msg = toolMsg(26, 2, 0, samplesOf({1, 2, 3}));
    w->readData(msg);
    QCOMPARE(segments(w).size(), 0);
}

void TstOscilloscope::randomMessages()
{
    // Random messages of every index, kind and length, some cut short,
    // while the sample count changes: nothing beyond the sweep is drawn.
    make(3);
    start();
    QRandomGenerator rng(740);
    QSpinBox *len = w->findChild<QSpinBox *>();
    for (int round = 0; round < 400; ++round) {
        if (round % 50 == 0)
            len->setValue(10 + int(rng.bounded(300)));
        QByteArray payload(int(rng.bounded(rng.bounded(8) == 0 ? 3000 : 700)), '\0');
        for (char &c : payload)
            c = char(rng.bounded(256));
        QByteArray msg = toolMsg(rng.bounded(4) ? 26 : int(rng.bounded(65536)), rng.bounded(3) ? 2 : int(rng.bounded(256)),
                                 rng.bounded(2) ? 3 : int(rng.bounded(256)), payload, rng.bounded(10) ? 1 : int(rng.bounded(256)));
        if (rng.bounded(10) == 0)
            msg.truncate(int(rng.bounded(msg.size() + 1)));
        w->readData(msg);
        QVERIFY(segments(w).size() <= len->value());
    }
    QVERIFY(segments(w).size() > 0);
}

void TstOscilloscope::shownWhole_data()
{
    QTest::addColumn<int>("yScale");
    QTest::addColumn<int>("yDial");
    QTest::addColumn<int>("xScale");
    QTest::addColumn<int>("xDial");
    QTest::addColumn<int>("count");
    QTest::newRow("as opened") << 1 << 1 << 1 << 1 << 320;
    QTest::newRow("six decimals") << 100 << 100 << 1 << 1 << 320;
    QTest::newRow("three decimals, x10") << 10 << 7 << 10 << 3 << 320;
    QTest::newRow("longest sweep") << 1 << 1 << 1 << 1 << 32767;
    QTest::newRow("longest sweep magnified") << 100 << 37 << 10 << 100 << 32767;
    QTest::newRow("shortest sweep") << 1 << 1 << 1 << 1 << 10;
}

// Every widget inside the window, whole texts in every field, grid labels
// that never run into each other and amplitudes on their lines, whatever the
// gains and the sweep. As opened, the amplitudes show from "1.00" down to
// "-1.00" at the foot, and so do the positions from "32" on ("-1.00" stands
// on top of them in the bottom left corner).
void TstOscilloscope::shownWhole()
{
    QFETCH(int, yScale);
    QFETCH(int, yDial);
    QFETCH(int, xScale);
    QFETCH(int, xDial);
    QFETCH(int, count);
    make(0);
    area->show();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    w->findChild<QSpinBox *>()->setValue(count);
    QButtonGroup *y = scaleGroup(w, 3);
    QButtonGroup *x = scaleGroup(w, 2);
    gainDial(y)->setValue(yDial);
    y->button(yScale)->click();
    gainDial(x)->setValue(xDial);
    x->button(xScale)->click();
    // The generator's widest texts.
    const QList<QDial *> dials = w->findChildren<QDial *>();
    for (QDial *d : dials)
        if (d->maximum() == 32767)
            d->setValue(32767);
    QVERIFY(edit("4000"));
    QVERIFY(edit("0.707"));
    QCoreApplication::processEvents();

    const QStringList bad = wholeProblems(w) + gapProblems(w) + crowdedLabels(w) + amplitudeProblems(w) +
                            axisProblems(w) + positionProblems(w) + leftOutProblems(w);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    if (count == 320 && yDial == 1 && xDial == 1) {
        const QStringList texts = shownTexts(w);
        for (const char *t : {"1.00", "0.00", "-0.80", "-1.00", "32", "64", "96", "288"})
            QVERIFY2(texts.contains(QLatin1String(t)), qPrintable(texts.join(' ')));
    }
}

void TstOscilloscope::gridAtEverySize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("yScale");
    QTest::addColumn<bool>("scaleFirst");
    for (const char *size : {"as opened", "maximised", "restored", "smallest", "small area"})
        for (int scale : {1, 10, 100})
            for (bool first : {false, true})
                QTest::addRow("%s, x%d %s", size, scale, first ? "before" : "after") << QString(size) << scale << first;
}

// Whatever the window's size and the Y scale, pressed before or after the
// size changes: the positions name their lines, which stand at the sweep's
// tenths; the amplitudes of the whole scale show, its extremes and the zero
// line among them; labels are left out only where they would be cut or run
// into others. Maximised in a large area, every position shows. In the
// document area of the smallest main window (800 x 600) the window lies
// inside it, its controls whole.
void TstOscilloscope::gridAtEverySize()
{
    QFETCH(QString, size);
    QFETCH(int, yScale);
    QFETCH(bool, scaleFirst);
    // The room inside the area's frame.
    const QSize smallRoom(587, 385);
    const bool small = size == QLatin1String("small area");
    const int frame = 2 * area->frameWidth();
    area->resize(small ? smallRoom + QSize(frame, frame) : QSize(1600, 1000));
    make(0);
    area->show();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    if (small) {
        QStringList placed = areaProblems(w) + wholeProblems(w);
        if (area->viewport()->size() != smallRoom)
            placed << QStringLiteral("the area shows scroll bars");
        QVERIFY2(placed.isEmpty(), qPrintable(placed.join('\n')));
    }
    QButtonGroup *y = scaleGroup(w, 3);
    QVERIFY(y);
    if (scaleFirst)
        pressScale(y, yScale);
    if (size != QLatin1String("as opened") && !small)
        w->showMaximized();
    QCoreApplication::processEvents();
    if (size == QLatin1String("restored") || size == QLatin1String("smallest"))
        w->showNormal();
    if (size == QLatin1String("smallest"))
        w->resize(w->minimumSize());
    QCoreApplication::processEvents();
    if (!scaleFirst)
        pressScale(y, yScale);
    QCoreApplication::processEvents();

    const int decimals = int(std::log10(yScale)) + 2;
    const QStringList bad = crowdedLabels(w) + amplitudeProblems(w) + positionProblems(w) + tenthsProblems(w, 320) +
                            leftOutProblems(w) + zeroLineProblems(w, decimals);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    const QStringList texts = shownTexts(w);
    for (int i = 0; i <= 10; ++i) {
        const QString a = amplitudeText((1 - 0.2 * i) / yScale, decimals);
        QVERIFY2(texts.contains(a), qPrintable(a + QStringLiteral(" is not among ") + texts.join(' ')));
    }
    if (size == QLatin1String("maximised"))
        for (int i = 1; i <= 9; ++i)
            QVERIFY2(texts.contains(QString::number(32 * i)), qPrintable(texts.join(' ')));

    // The RMS text at its longest, after ten blocks at full scale: still
    // whole and clear of the labels. (At the smallest size, beside "0.0100",
    // there is no room for it: that amplitude gives way.)
    start();
    QByteArray msg = toolMsg(26, 2, 0, samplesOf(QVector<qint16>(10 * 321, 32767)));
    w->readData(msg);
    QCOMPARE(labels(w, -998), QStringList{QStringLiteral("RMS=1000.00 mB")});
    const QStringList after = crowdedLabels(w) + leftOutProblems(w) + zeroLineProblems(w, decimals);
    QVERIFY2(after.isEmpty(), qPrintable(after.join('\n')));
    for (int i = 1; i <= 10; ++i)
        QVERIFY(shownTexts(w).contains(amplitudeText((1 - 0.2 * i) / yScale, decimals)));
}

// A seeded run of what the user does to the plot: resizing, maximising and
// restoring the window, both gains and scales, the sample count, and what
// the controller does to it: samples that change the RMS text. After
// every step the labels name their lines and none is left out with room to
// show; the amplitude's middle stays on the zero line (nothing scrolls it
// away); unmagnified across, the grid stands at the sweep's tenths.
void TstOscilloscope::gridThroughChanges()
{
    area->resize(1600, 1000);
    make(1);
    area->show();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    QButtonGroup *y = scaleGroup(w, 3);
    QButtonGroup *x = scaleGroup(w, 2);
    QSpinBox *len = w->findChild<QSpinBox *>();
    start();
    QRandomGenerator rng(7407);
    int yScale = 1;
    int xScale = 1;
    for (int step = 0; step < 150; ++step) {
        QString did;
        switch (rng.bounded(8)) {
        case 0:
            w->showNormal();
            w->resize(w->minimumWidth() + int(rng.bounded(900)), w->minimumHeight() + int(rng.bounded(500)));
            did = QStringLiteral("resized to %1x%2").arg(w->width()).arg(w->height());
            break;
        case 1:
            if (w->isMaximized())
                w->showNormal();
            else
                w->showMaximized();
            did = w->isMaximized() ? QStringLiteral("maximised") : QStringLiteral("restored");
            break;
        case 2:
            yScale = QList<int>{1, 10, 100}.at(int(rng.bounded(3)));
            pressScale(y, yScale);
            did = QStringLiteral("Y x%1").arg(yScale);
            break;
        case 3:
            gainDial(y)->setValue(1 + int(rng.bounded(100)));
            did = QStringLiteral("Y dial %1").arg(gainDial(y)->value());
            break;
        case 4:
            xScale = rng.bounded(2) ? 10 : 1;
            pressScale(x, xScale);
            did = QStringLiteral("X x%1").arg(xScale);
            break;
        case 5:
            gainDial(x)->setValue(rng.bounded(3) ? 1 : 1 + int(rng.bounded(100)));
            did = QStringLiteral("X dial %1").arg(gainDial(x)->value());
            break;
        case 6: {
            // A sweep's worth of samples and one more closes a block: the
            // RMS text changes; ten at full scale give its longest,
            // "RMS=1000.00 mB".
            const qint16 c = rng.bounded(2) ? 32767 : qint16(rng.bounded(32768));
            const int blocks = len->value() > 1000 ? 1 : 10;
            QByteArray msg = toolMsg(26, 2, 1, samplesOf(QVector<qint16>(blocks * (len->value() + 1), c)));
            w->readData(msg);
            did = labels(w, -998).join(' ');
            break;
        }
        default:
            len->setValue(QList<int>{10, 100, 320, 1000, 32767}.at(int(rng.bounded(5))));
            did = QStringLiteral("%1 samples").arg(len->value());
            break;
        }
        QCoreApplication::processEvents();
        const int gain = yScale * gainDial(y)->value();
        QStringList bad = crowdedLabels(w) + amplitudeProblems(w) + positionProblems(w) + leftOutProblems(w) +
                          zeroLineProblems(w, int(std::log10(gain) + 2));
        if (xScale * gainDial(x)->value() == 1)
            bad += tenthsProblems(w, len->value());
        QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("step %1, %2 (Y gain %3, X gain %4):\n")
                                               .arg(step).arg(did).arg(gain).arg(xScale * gainDial(x)->value()) +
                                           bad.join('\n')));
    }
}

void TstOscilloscope::showIn(const QString &size)
{
    // The room inside the area's frame of the smallest main window.
    const QSize smallRoom(587, 385);
    const int frame = 2 * area->frameWidth();
    area->resize(size == QLatin1String("small area") ? smallRoom + QSize(frame, frame) : QSize(1600, 1000));
    make(0);
    area->show();
    w->show();
}

void TstOscilloscope::scrolledBandsHaveGrid_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("yScale");
    QTest::addColumn<double>("at");
    for (const char *size : {"as opened", "small area"})
        for (int scale : {10, 100})
            for (double at : {0.0, 0.5, 1.0})
                QTest::addRow("%s, x%d, scrolled %s", size, scale, at == 0 ? "to the top" : at == 1 ? "to the bottom"
                                                                                            : "to the middle")
                    << QString(size) << scale << at;
}

// Magnified, the plot scrolls; scrolled anywhere (by the wheel, the arrows
// or a click on the bar, which move no slider), the band in view has its
// grid lines across it from edge to edge and every amplitude line in it
// its label; the positions name their lines.
void TstOscilloscope::scrolledBandsHaveGrid()
{
    QFETCH(QString, size);
    QFETCH(int, yScale);
    QFETCH(double, at);
    showIn(size);
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    pressScale(scaleGroup(w, 3), yScale);
    QCoreApplication::processEvents();
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    QScrollBar *bar = view->verticalScrollBar();
    QVERIFY2(bar->maximum() > bar->minimum(), "the magnified plot does not scroll");
    bar->setValue(bar->minimum() + int(std::lround(at * (bar->maximum() - bar->minimum()))));
    QCoreApplication::processEvents();

    QStringList bad = crowdedLabels(w) + amplitudeProblems(w) + positionProblems(w) + leftOutProblems(w);
    // The lines stand a tenth of the band apart across all of it.
    const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
    const double height = view->viewport()->height();
    int across = 0;
    for (double y : gridLines(w, false)) {
        const double pixel = view->viewportTransform().map(QPointF(0, y)).y();
        across += pixel >= -1 && pixel <= height + 1;
    }
    if (across < 10)
        bad << QStringLiteral("%1 horizontal grid lines in a band %2 pixels high").arg(across).arg(height);
    const QList<QGraphicsItem *> items = view->scene()->items();
    for (QGraphicsItem *i : items)
        if (auto *line = qgraphicsitem_cast<QGraphicsLineItem *>(i))
            if (line->zValue() == -1000 && line->line().dx() == 0
                && (line->line().y1() > seen.top() + 1e-9 || line->line().y2() < seen.bottom() - 1e-9))
                bad << QStringLiteral("the vertical line at %1 runs %2 to %3, the band %4 to %5")
                           .arg(line->line().x1()).arg(line->line().y1()).arg(line->line().y2())
                           .arg(seen.top()).arg(seen.bottom());
    QVERIFY2(bad.isEmpty(), qPrintable(QStringLiteral("scrolled to %1 of %2:\n").arg(bar->value()).arg(bar->maximum())
                                       + bad.join('\n')));
}

void TstOscilloscope::everySampleLabel_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("yScale");
    for (const char *size : {"as opened", "small area"})
        for (int scale : {1, 10, 100})
            QTest::addRow("%s, x%d", size, scale) << QString(size) << scale;
}

// As opened and in the smallest main window, every sample line of the
// sweep of 320 keeps its label, "32" beside the amplitudes' corner too, no
// label runs into another, and every amplitude shows.
void TstOscilloscope::everySampleLabel()
{
    QFETCH(QString, size);
    QFETCH(int, yScale);
    showIn(size);
    QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    if (yScale > 1)
        pressScale(scaleGroup(w, 3), yScale);
    QCoreApplication::processEvents();
    const QStringList bad = crowdedLabels(w) + amplitudeProblems(w) + positionProblems(w) + axisProblems(w);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    const QStringList texts = shownTexts(w);
    for (int i = 1; i <= 9; ++i)
        QVERIFY2(texts.contains(QString::number(32 * i)), qPrintable(QString::number(32 * i) + " is not among "
                                                                      + texts.join(' ')));
    const int decimals = int(std::log10(yScale)) + 2;
    for (int i = 0; i <= 10; ++i) {
        const QString a = amplitudeText((1 - 0.2 * i) / yScale, decimals);
        QVERIFY2(texts.contains(a), qPrintable(a + QStringLiteral(" is not among ") + texts.join(' ')));
    }
}

QTEST_MAIN(TstOscilloscope)
#include "tst_oscilloscope.moc"
