#ifndef WDEVREPORTPAGE_H
#define WDEVREPORTPAGE_H

#include "reports/common/treportview.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// Base of the statistics pages shown on the tabs of a polling statistics
// window. A page is a fixed-width, top-aligned stack of sections: label
// grids (createGrid, filled with addTitle/addRow/addAt, then addSection),
// headers and separators, inside a scrolling view that fills the page. The
// width is that of the tab widget's contents when its first page was made;
// the window grows for a page whose contents need more, as far as the
// document area lets it, and the view scrolls beyond. Grids and bars are
// laid out on the width the page was made with, so that a widened page does
// not widen what it makes next.
class WDevReportPage : public QWidget, public TReportView
{
    Q_OBJECT

public:
    WDevReportPage(QWidget *tabs, int mode);

    QWidget *widget() override { return this; }

    // What the page asks for while its tab is shown; hidden behind another
    // tab it asks for nothing: the window holding it follows the page it
    // shows, whatever its other pages hold.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the page is in a tab widget that shows another one.
    bool behindOtherTab() const;

    // A grid widget of the page's width with one column per fraction; each
    // column gets the fraction of the page width as its minimum width.
    QWidget *createGrid(const QVector<double> &ratios);
    // New row: label in column 0 (none when empty), w in column 1 (none when
    // null); the row is at least 20 pixels high.
    static void addRow(QWidget *grid, const QString &label, QWidget *w);
    // Column 0 starts a new row; another column fills the last row. A column
    // not below the grid's column count places nothing.
    static void addAt(QWidget *grid, unsigned column, QWidget *w, Qt::Alignment alignment);
    // A centred label across all columns in a new row; nothing for an empty text.
    static void addTitle(QWidget *grid, const QString &text);
    void addHeader(const QString &text);
    void addSeparator();
    // Appends a finished section; it never grows taller than it asked to be.
    void addSection(QWidget *w);
    void removeSection(QWidget *w);

    // Range 0-100, value 0, fixed width x 20 pixels.
    static void initBar(QProgressBar *bar, double width);
    // The bar shows used x 100 / size, truncated; 0 for a size of 0, full
    // for more used than size.
    static void setBar(QProgressBar *bar, quint64 used, quint64 size);
    // v / 4096 with 4 decimals (volts from a reading in 1/4096 V).
    QString voltText(quint16 v) const;
    static void copyData(void *dst, const void *src, quint16 len);

    // A value label of a grid: plain text (values come from the controller),
    // "-" until the first record.
    static QLabel *valueLabel(QWidget *grid);

    // The width of the page room of the tab widget (0 for a page made
    // without one): the width its grids and bars are laid out on.
    int baseWidth() const { return madeWidth; }
    // The widget inside the page's scrolling view that holds the sections,
    // and its layout.
    QWidget *content() const;
    QVBoxLayout *sections() const { return box; }

protected:
    // A text through the translation call of the page's own class, for the
    // rows that a base places on behalf of the page.
    QString ownTr(const char *text) const;

    int mode;

private:
    QVBoxLayout *box;
    QScrollArea *scroll = nullptr;
    int madeWidth = 0;
};

#endif // WDEVREPORTPAGE_H
