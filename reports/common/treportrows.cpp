/*
 * Keeps a pool of labels and moves rows of them into and out of a grid layout, with the shown map
 * recording which rows are placed. The table has to be destroyed before its grid: labels once
 * placed belong to the grid, and the destructor still asks each label for its parent.
 */
#include "reports/common/treportrows.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>

namespace {
const int ReportTableRowHeight = 18;
}

TReportRows::TReportRows(QWidget *grid, int count, int columns)
    : grid(grid), layout(qobject_cast<QGridLayout *>(grid->layout()))
{
    rows.resize(qMax(0, count));
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < columns; ++c) {
            QLabel *l = new QLabel();
            // Plain text keeps values from being read as markup.
            l->setTextFormat(Qt::PlainText);
            rows[i].append(l);
        }
        if (columns > 0)
            rows[i].first()->setText(QString::number(i + 1));
    }
}

TReportRows::~TReportRows()
{
    // Labels never placed have no parent; placed ones go with the grid
    // unless the table still owns them here.
    for (const QVector<QLabel *> &row : qAsConst(rows))
        for (QLabel *l : row)
            if (!l->parent())
                delete l;
}

void TReportRows::setHeader(const QStringList &texts)
{
    if (!layout)
        return;
    for (int c = 0; c < texts.size(); ++c)
        layout->addWidget(new QLabel(texts.at(c), grid), 0, c, Qt::AlignCenter);
    layout->setRowMinimumHeight(0, ReportTableRowHeight);
    layout->update();
    grid->setMinimumHeight(grid->sizeHint().height());
}

// May be called on every update: a row already placed is returned without touching the layout.
QVector<QLabel *> TReportRows::show(int index)
{
    if (index < 0 || index >= rows.size() || !layout)
        return QVector<QLabel *>();
    const QVector<QLabel *> &row = rows.at(index);
    if (shown.contains(index))
        return row;
    const int r = index + 1;
    for (int c = 0; c < row.size(); ++c) {
        layout->addWidget(row.at(c), r, c, Qt::AlignCenter);
        row.at(c)->show();
    }
    layout->setRowMinimumHeight(r, ReportTableRowHeight);
    shown.insert(index, true);
    fitGrid();
    return row;
}

// The labels remain children of the grid, ready for the next show.
void TReportRows::hide(int index)
{
    if (!shown.contains(index) || !layout)
        return;
    for (QLabel *l : rows.at(index)) {
        layout->removeWidget(l);
        l->hide();
    }
    shown.remove(index);
    fitGrid();
}

// Activating first makes the size hint count the row just added or removed; equal limits then fix
// the grid at that height.
void TReportRows::fitGrid()
{
    layout->update();
    layout->activate();
    const int h = grid->sizeHint().height();
    grid->setMinimumHeight(h);
    grid->setMaximumHeight(h);
}
