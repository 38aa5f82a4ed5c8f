#include "reports/net/wdevreportnetconn.h"

#include <QGridLayout>
#include <QLabel>

WDevReportNetConn::WDevReportNetConn(QWidget *tabs, int mode) : WDevReportPage(tabs, mode) {}

QStringList WDevReportNetConn::values() const
{
    QStringList out;
    for (const QLabel *l : labels)
        out << l->text();
    return out;
}

QLabel *WDevReportNetConn::newValue(QWidget *grid)
{
    QLabel *l = valueLabel(grid);
    labels.append(l);
    return l;
}

QLabel *WDevReportNetConn::addValueRow(QWidget *grid, const QString &caption)
{
    QLabel *l = newValue(grid);
    addRow(grid, caption, l);
    return l;
}

QLabel *WDevReportNetConn::addPairRow(QWidget *grid, const QString &caption, bool pair, QLabel **second)
{
    addAt(grid, 0, new QLabel(caption, grid), Qt::AlignLeft);
    QLabel *first = newValue(grid);
    addAt(grid, 1, first, Qt::AlignLeft);
    QLabel *other = nullptr;
    if (pair) {
        other = newValue(grid);
        addAt(grid, 2, other, Qt::AlignLeft);
    }
    if (second)
        *second = other;
    return first;
}

void WDevReportNetConn::addQuadRow(QWidget *grid, const QString &caption1, QLabel **value1,
                                   const QString &caption2, QLabel **value2)
{
    // Column 0 starts the row; the others fill it.
    addAt(grid, 0, new QLabel(caption1, grid), Qt::AlignLeft);
    addAt(grid, 1, value1 ? (*value1 = newValue(grid)) : new QLabel(grid), Qt::AlignLeft);
    addAt(grid, 2, new QLabel(caption2, grid), Qt::AlignLeft);
    addAt(grid, 3, value2 ? (*value2 = newValue(grid)) : new QLabel(grid), Qt::AlignLeft);
}

void WDevReportNetConn::setName(const QString &name, const QString &title)
{
    setObjectName(name);
    if (!title.isEmpty())
        setObjectName(title);
}
