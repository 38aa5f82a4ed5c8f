/*
 * Gives the statistics pages their common grid look and a way to read back what their rows show.
 * Derived pages add rows through addValueRow, which records each value widget, and valueText later
 * turns the recorded widget into text by its kind.
 */
#include "reports/general/wdevreportgeneralpage.h"

#include "settings/common/wgraphicsled.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

WDevReportGeneralPage::WDevReportGeneralPage(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
}

QWidget *WDevReportGeneralPage::createGrid(const QVector<double> &ratios)
{
    QWidget *grid = WDevReportPage::createGrid(ratios);
    if (QGridLayout *g = qobject_cast<QGridLayout *>(grid->layout())) {
        g->setContentsMargins(2, 2, 2, 2);
        g->setVerticalSpacing(2);
    }
    return grid;
}

void WDevReportGeneralPage::addValueRow(QWidget *grid, const QString &caption, QWidget *value)
{
    addRow(grid, caption, value);
    // The position in this list is the row number valueText takes, so the order of the calls
    // matters.
    values.append(value);
}

QProgressBar *WDevReportGeneralPage::newBar(QWidget *grid) const
{
    QProgressBar *bar = new QProgressBar(grid);
    initBar(bar, baseWidth() * 0.3 - 2);
    return bar;
}

QString WDevReportGeneralPage::valueText(int row) const
{
    // A row out of range gives null, which fails each cast below and ends as an empty string.
    QWidget *w = values.value(row, nullptr);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QProgressBar *>(w))
        return QString::number(b->value());
    if (auto *lamps = dynamic_cast<WGraphicsLed *>(w)) {
        QString out;
        for (quint8 i = 0; i < lamps->lampCount(); ++i)
            out += lamps->isLit(i) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    return QString();
}
