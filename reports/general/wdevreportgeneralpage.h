#ifndef WDEVREPORTGENERALPAGE_H
#define WDEVREPORTGENERALPAGE_H

#include "reports/common/wdevreportpage.h"

#include <QVector>

class QLabel;
class QProgressBar;

// Base of the pages of the general statistics windows: a page as large as
// its tab widget's contents area when it is made, built from sections of
// caption/value rows. Grids have margins of 2 all round and a
// row spacing of 2. The value widgets of the rows are kept in row order, so
// a page's contents can be read back (valueText).
class WDevReportGeneralPage : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportGeneralPage(QWidget *tabs, int mode);

    QWidget *createGrid(const QVector<double> &ratios);

    // Value rows shown on the page, top to bottom.
    int valueRows() const { return values.size(); }
    // What value row `row` shows: a label's text, a bar's value in decimal,
    // or the lamps of a lamp row as "1" (lit) and "0".
    QString valueText(int row) const;

protected:
    // A caption/value row whose value is kept for valueText.
    void addValueRow(QWidget *grid, const QString &caption, QWidget *value);
    // A bar for a grid's value column (30 % of the page), prepared with initBar.
    QProgressBar *newBar(QWidget *grid) const;

private:
    QVector<QWidget *> values;
};

#endif // WDEVREPORTGENERALPAGE_H
