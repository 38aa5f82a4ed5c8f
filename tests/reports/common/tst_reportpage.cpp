// The statistics page base (grids, rows, titles, sections, bars) and the
// lamp row the pages use.
#include "reports/common/wdevreportpage.h"
#include "settings/common/wgraphicsled.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// Gives the base class a concrete form. setReport does nothing because the tests call the building
// helpers directly and feed no report.
class Page : public WDevReportPage
{
public:
    using WDevReportPage::WDevReportPage;
    void setReport(QByteArray &) override {}
};

// Meant for widgets from createGrid, whose layout is a QGridLayout; for another layout the cast
// gives null, and callers use the result unchecked.
QGridLayout *gridLayout(QWidget *grid)
{
    return qobject_cast<QGridLayout *>(grid->layout());
}

// Null means an empty cell or an item that holds no widget, such as a spacer.
QWidget *at(QWidget *grid, int row, int column)
{
    QLayoutItem *item = gridLayout(grid)->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// A tab widget whose contents rectangle is `width` pixels wide.
QTabWidget *tabsOfWidth(QWidget *owner, int width)
{
    QTabWidget *tabs = new QTabWidget(owner);
    // With no margins the contents rectangle is as wide as the widget itself, so the resize below
    // sets it exactly.
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->resize(width, 300);
    return tabs;
}

// Ascending order lists siblings of equal height in the scene in the order they were added, which
// lets the tests use the list index as the lamp number. The pointers belong to the scene and are
// valid while the led exists.
QList<QGraphicsEllipseItem *> lamps(WGraphicsLed &led)
{
    QList<QGraphicsEllipseItem *> out;
    const QList<QGraphicsItem *> items = led.scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *i : items)
        if (QGraphicsEllipseItem *e = qgraphicsitem_cast<QGraphicsEllipseItem *>(i))
            out << e;
    return out;
}

// Reads the scene afresh on each call, so a call after setLabel sees the new text.
QStringList texts(WGraphicsLed &led)
{
    QStringList out;
    const QList<QGraphicsItem *> items = led.scene()->items(Qt::AscendingOrder);
    for (QGraphicsItem *i : items)
        if (QGraphicsSimpleTextItem *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(i))
            out << t->text();
    return out;
}

} // namespace

// No window is shown in these tests; sizes come from explicit resizes and from the minimums the
// page code sets.
class TstReportPage : public QObject
{
    Q_OBJECT

private slots:
    void pageTakesTabWidth();
    void gridColumns_data();
    void gridColumns();
    void rowsAndTitles();
    void addAtColumns();
    void sections();
    void bars_data();
    void bars();
    void voltText_data();
    void voltText();
    void copyData();
    void lampRowGeometry_data();
    void lampRowGeometry();
    void lampSwitching();
};

void TstReportPage::pageTakesTabWidth()
{
    // Declared before the page on purpose. The page becomes a child of the tab widget, so it must
    // be destroyed first and detach itself; otherwise the owner would try to delete an object
    // living on the stack.
    QWidget owner;
    QTabWidget *tabs = tabsOfWidth(&owner, 396);
    Page page(tabs, 1);
    QCOMPARE(page.parentWidget(), static_cast<QWidget *>(tabs));
    QCOMPARE(page.minimumWidth(), 396);
    QCOMPARE(page.width(), 396);
    QCOMPARE(page.baseWidth(), 396);
    // A page made after the tab widget widened (for an earlier page's
    // contents) gets the room the first page got.
    tabs->resize(500, 400);
    Page later(tabs, 1);
    QCOMPARE(later.minimumWidth(), 396);
    QCOMPARE(later.width(), 396);
    QCOMPARE(later.baseWidth(), 396);
}

void TstReportPage::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<double>>("ratios");
    QTest::addColumn<QVector<int>>("minimums");
    QTest::newRow("400: 0.75 0.25") << 400 << QVector<double>{0.75, 0.25} << QVector<int>{300, 100};
    // 398 * 0.35 is 139.3 and 398 * 0.65 is 258.7. Both are cut, giving 139 + 258 = 397, one pixel
    // less than the grid's width.
    QTest::newRow("398: 0.35 truncated") << 398 << QVector<double>{0.35, 0.65} << QVector<int>{139, 258};
    QTest::newRow("three columns") << 396 << QVector<double>{0.5, 0.25, 0.25} << QVector<int>{198, 99, 99};
}

void TstReportPage::gridColumns()
{
    QFETCH(int, width);
    QFETCH(QVector<double>, ratios);
    QFETCH(QVector<int>, minimums);
    QWidget owner;
    Page page(tabsOfWidth(&owner, width), 1);
    page.resize(width, 300);
    QWidget *grid = page.createGrid(ratios);
    QCOMPARE(grid->parentWidget(), static_cast<QWidget *>(&page));
    // Minimum and maximum are both the full width, so the pixel lost to truncation in the columns
    // does not narrow the grid.
    QCOMPARE(grid->minimumWidth(), width);
    QCOMPARE(grid->maximumWidth(), width);
    for (int i = 0; i < minimums.size(); ++i)
        QCOMPARE(gridLayout(grid)->columnMinimumWidth(i), minimums.at(i));
}

void TstReportPage::rowsAndTitles()
{
    QWidget owner;
    Page page(tabsOfWidth(&owner, 400), 1);
    QWidget *grid = page.createGrid({0.5, 0.5});
    // An empty title adds nothing, so the value below lands in row 0. An empty addRow, by
    // contrast, still takes up a row.
    WDevReportPage::addTitle(grid, QString());        // no row
    QLabel *value = new QLabel(grid);
    WDevReportPage::addRow(grid, QString(), value);   // row 0: column 1 only
    WDevReportPage::addRow(grid, QString(), nullptr); // row 1: empty
    WDevReportPage::addTitle(grid, QStringLiteral("T")); // row 2
    WDevReportPage::addRow(grid, QStringLiteral("L"), nullptr); // row 3
    QGridLayout *g = gridLayout(grid);
    QCOMPARE(at(grid, 0, 0), nullptr);
    QCOMPARE(at(grid, 0, 1), static_cast<QWidget *>(value));
    QCOMPARE(g->rowMinimumHeight(0), 20);
    // The empty row keeps the ordinary height of 20 and so works as a gap between rows.
    QCOMPARE(g->rowMinimumHeight(1), 20);
    QLabel *title = qobject_cast<QLabel *>(at(grid, 2, 0));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("T"));
    int row, column, rowSpan, columnSpan;
    // getItemPosition answers through its arguments. The title has to span both columns, and its
    // row gets no minimum height, unlike rows made by addRow.
    g->getItemPosition(g->indexOf(title), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(columnSpan, 2);
    QCOMPARE(g->rowMinimumHeight(2), 0);
    QCOMPARE(qobject_cast<QLabel *>(at(grid, 3, 0))->text(), QStringLiteral("L"));

    QLabel *v = WDevReportPage::valueLabel(grid);
    QCOMPARE(v->text(), QStringLiteral("-"));
    // Plain text shows a value with markup characters as written; QLabel's default format could
    // render it as rich text.
    QCOMPARE(v->textFormat(), Qt::PlainText);
}

void TstReportPage::addAtColumns()
{
    QWidget owner;
    Page page(tabsOfWidth(&owner, 400), 1);
    QWidget *grid = page.createGrid({0.4, 0.3, 0.3});
    QLabel *a = new QLabel(grid), *b = new QLabel(grid), *c = new QLabel(grid), *d = new QLabel(grid);
    // Opens row 0 with its label in column 0 and the other two columns free for addAt.
    WDevReportPage::addRow(grid, QStringLiteral("first"), nullptr); // row 0
    WDevReportPage::addAt(grid, 2, a, Qt::AlignRight);               // into row 0
    // Column 0 starts a new row here, while other columns join the last one: c goes to row 1
    // although column 1 of row 0 is still free.
    WDevReportPage::addAt(grid, 0, b, Qt::AlignLeft);                // row 1
    WDevReportPage::addAt(grid, 1, c, Qt::AlignLeft);                // row 1
    // The grid has columns 0 to 2, so column 3 is ignored. The label stays a child of the grid but
    // is never placed in the layout.
    WDevReportPage::addAt(grid, 3, d, Qt::AlignLeft);                // nothing
    QCOMPARE(at(grid, 0, 2), static_cast<QWidget *>(a));
    QCOMPARE(at(grid, 1, 0), static_cast<QWidget *>(b));
    QCOMPARE(at(grid, 1, 1), static_cast<QWidget *>(c));
    QCOMPARE(gridLayout(grid)->indexOf(d), -1);
    QCOMPARE(gridLayout(grid)->rowMinimumHeight(1), 20);
}

void TstReportPage::sections()
{
    QWidget owner;
    Page page(tabsOfWidth(&owner, 400), 1);
    QWidget *grid = page.createGrid({1.0});
    // The row goes in before addSection; the maximum height checked below equals the size hint of
    // the filled grid.
    WDevReportPage::addRow(grid, QStringLiteral("x"), nullptr);
    page.addHeader(QStringLiteral("H"));
    page.addSection(grid);
    page.addSeparator();
    page.addHeader(QString());
    // Header, grid, separator and the empty header: a header without text still takes a place,
    // whereas addTitle skips an empty one.
    QCOMPARE(page.sections()->count(), 4);
    QCOMPARE(page.sections()->itemAt(1)->widget(), grid);
    QCOMPARE(grid->maximumHeight(), grid->sizeHint().height());
    // Null is accepted and removes nothing, so the count falls from 4 to 3 through the grid alone.
    page.removeSection(nullptr);
    page.removeSection(grid);
    QCOMPARE(page.sections()->count(), 3);
    QVERIFY(grid->isHidden());
    // Removal hides the grid and takes it out of the layout but keeps it alive under the content
    // widget. That is why it can be added again, this time at the end, after the three sections
    // that remained.
    QCOMPARE(grid->parentWidget(), page.content());
    page.addSection(grid);
    QCOMPARE(page.sections()->count(), 4);
    QCOMPARE(page.sections()->itemAt(3)->widget(), grid);
}

void TstReportPage::bars_data()
{
    QTest::addColumn<quint64>("used");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<int>("value");
    // There is nothing to divide by, so the bar must show 0.
    QTest::newRow("size 0") << quint64(5) << quint64(0) << 0;
    QTest::newRow("empty") << quint64(0) << quint64(10) << 0;
    QTest::newRow("1 of 3 truncated") << quint64(1) << quint64(3) << 33;
    QTest::newRow("2 of 3 truncated") << quint64(2) << quint64(3) << 66;
    // Catches truncation of a floating-point product: in doubles 0.29 * 100 comes out just below
    // 29 and would be cut to 28.
    QTest::newRow("29 of 100") << quint64(29) << quint64(100) << 29;
    QTest::newRow("full") << quint64(7) << quint64(7) << 100;
    QTest::newRow("overfull") << quint64(9) << quint64(7) << 100;
    // used * 100 does not fit in 32 bits. The true share is just under 100 and is cut to 99.
    QTest::newRow("32-bit product would wrap") << quint64(0xFFFFFFF0u) << quint64(0xFFFFFFFFu) << 99;
    QTest::newRow("64-bit") << quint64(1) << ~quint64(0) << 0;
    // Here used * 100 overflows 64 bits as well, and as doubles both numbers round to the same
    // value, which would give 100. Only a full bar may show 100.
    QTest::newRow("64-bit near full") << (~quint64(0) - 1) << ~quint64(0) << 99;
}

void TstReportPage::bars()
{
    QFETCH(quint64, used);
    QFETCH(quint64, size);
    QFETCH(int, value);
    QProgressBar bar;
    // The width is cut to whole pixels, 150.7 to 150, and fixed by equal minimum and maximum
    // sizes.
    WDevReportPage::initBar(&bar, 150.7);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), 100);
    QCOMPARE(bar.minimumSize(), QSize(150, 20));
    QCOMPARE(bar.maximumSize(), QSize(150, 20));
    // No row expects 50, so a setBar that left the bar alone would fail in each of them.
    bar.setValue(50);
    WDevReportPage::setBar(&bar, used, size);
    QCOMPARE(bar.value(), value);
}

void TstReportPage::voltText_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.0000";
    // The raw value counts in steps of 1/4096: 4095 / 4096 is 0.99976, rounded to 0.9998, and 6144
    // / 4096 is 1.5.
    QTest::newRow("4095") << 4095 << "0.9998";
    QTest::newRow("4096") << 4096 << "1.0000";
    QTest::newRow("6144") << 6144 << "1.5000";
    QTest::newRow("65535") << 65535 << "15.9998";
}

void TstReportPage::voltText()
{
    QFETCH(int, v);
    QFETCH(QString, text);
    QWidget owner;
    Page page(tabsOfWidth(&owner, 400), 1);
    QCOMPARE(page.voltText(quint16(v)), text);
}

void TstReportPage::copyData()
{
    // The array has no terminator, so the comparisons below pass its length of 4 explicitly.
    char dst[4] = {'a', 'b', 'c', 'd'};
    WDevReportPage::copyData(dst, "xyzw", 0);
    QCOMPARE(QByteArray(dst, 4), QByteArray("abcd"));
    // Copies just the two bytes asked for; the untouched 'c' shows that no terminator is written
    // after them.
    WDevReportPage::copyData(dst, "xy", 2);
    QCOMPARE(QByteArray(dst, 4), QByteArray("xycd"));
}

void TstReportPage::lampRowGeometry_data()
{
    QTest::addColumn<double>("cell");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("diameter");
    // The diameter is 0.8 of the cell width: 18 * 0.8 = 14.4. In the next row 40 * 0.8 would be
    // 32, so the height of 20 limits it, and eight cells of 40 make the width 320.
    QTest::newRow("one 18x18") << 18.0 << 18.0 << 1 << QSize(18, 18) << 14.4;
    QTest::newRow("capped by height") << 40.0 << 20.0 << 8 << QSize(320, 20) << 20.0;
    QTest::newRow("no lamps") << 18.0 << 18.0 << 0 << QSize(0, 18) << 0.0;
    QTest::newRow("no width") << 0.0 << 18.0 << 4 << QSize(0, 18) << 0.0;
}

void TstReportPage::lampRowGeometry()
{
    QFETCH(double, cell);
    QFETCH(double, height);
    QFETCH(int, count);
    QFETCH(QSize, size);
    QFETCH(double, diameter);
    QWidget parent;
    WGraphicsLed led(&parent, cell, height, quint8(count), false);
    QCOMPARE(led.size(), size);
    QCOMPARE(led.minimumSize(), size);
    QCOMPARE(led.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QList<QGraphicsEllipseItem *> l = lamps(led);
    // A diameter of 0 marks the rows without lamps. Such a row still has its height, and both
    // setters must quietly do nothing on it.
    if (diameter == 0.0) {
        QVERIFY(l.isEmpty());
        led.setLed(0, true);
        led.setLabel(0, QStringLiteral("x"));
        QVERIFY(texts(led).isEmpty());
        return;
    }
    QCOMPARE(l.size(), count);
    // rect() leaves the outline out, while the boundingRect() used below includes it; the position
    // has to be worked out from the larger box.
    QCOMPARE(l.first()->rect().width(), diameter);
    // Each lamp, with its outline, is centred in its cell.
    const double c = double(size.width()) / count;
    for (int i = 0; i < count; ++i) {
        const QRectF box = l.at(i)->boundingRect();
        QCOMPARE(l.at(i)->pos(), QPointF(i * c + c / 2 - box.width() / 2, size.height() / 2.0 - box.height() / 2));
    }
}

void TstReportPage::lampSwitching()
{
    QWidget parent;
    QPalette pal = parent.palette();
    // Set before the led is made, since the led takes its dark colour from the parent when
    // constructed.
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    parent.setPalette(pal);
    WGraphicsLed led(&parent, 20, 20, 8, true);
    // Labels count from 1 but lamp numbers from 0, so lamp 0 carries the label "1".
    QCOMPARE(texts(led), QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Fetched once and used to the end: setLed must recolour these same items, not replace them.
    const QList<QGraphicsEllipseItem *> l = lamps(led);
    QCOMPARE(l.at(0)->brush().color(), QColor(10, 20, 30));

    led.setLed(0, true);
    QCOMPARE(l.at(0)->brush().color(), QColor(Qt::green));
    QVERIFY(led.isLit(0));
    // The dark fill is the colour at construction, whatever came after.
    pal.setColor(QPalette::Window, QColor(200, 0, 0));
    parent.setPalette(pal);
    led.setLed(0, false);
    QCOMPARE(l.at(0)->brush().color(), QColor(10, 20, 30));
    QVERIFY(!led.isLit(0));

    // Eight lamps are numbered 0 to 7, so 8 is the first number outside. Lamp 0 was switched off
    // above, so a single lit lamp would mean an out-of-range number had reached one.
    led.setLed(8, true);
    led.setLed(255, true);
    for (QGraphicsEllipseItem *e : l)
        QCOMPARE(e->brush().color(), QColor(10, 20, 30));

    led.setLabel(2, QStringLiteral("TX"));
    // An out-of-range label number is ignored in the same way and adds no text to the scene.
    led.setLabel(8, QStringLiteral("no"));
    QCOMPARE(texts(led).count(QStringLiteral("TX")), 1);
    QCOMPARE(texts(led).count(QStringLiteral("no")), 0);
}

QTEST_MAIN(TstReportPage)
#include "tst_reportpage.moc"
