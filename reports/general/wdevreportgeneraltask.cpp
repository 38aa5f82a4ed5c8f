/*
 * Keeps a table of tasks and their stack use that grows as reports name more of them. setReport
 * asks rowFor for the row of each entry, and rowFor makes the missing rows and raises the grid's
 * height limit. Rows are matched to entries by position, not by task name. The table fills the
 * grid directly instead of using addValueRow, so its contents are read back through nameText,
 * sizesText and load, not valueText.
 */
#include "reports/general/wdevreportgeneraltask.h"

#include "reports/general/treportgeneral.h"
#include "source/accessmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

WDevReportGeneralTask::WDevReportGeneralTask(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    const bool service = mode == ModeService;
    grid = service ? createGrid({0.33, 0.33, 0.33}) : createGrid({0.4, 0.6});
    layout = qobject_cast<QGridLayout *>(grid->layout());
    auto head = [this](const QString &text, int column) {
        layout->addWidget(new QLabel(QStringLiteral("<b><bold>") + text + QStringLiteral("</b>"), grid), 0, column,
                          Qt::AlignCenter);
    };
    head(tr("Имя потока"), 0);
    head(tr("Стек, загрузка"), 1);
    if (service)
        head(tr("Размер/Резерв"), 2);

    setObjectName(QStringLiteral("RTOS"));
    addSection(grid);
}

WDevReportGeneralTask::~WDevReportGeneralTask()
{
    // This runs before the base classes delete their children, so grid and layout still exist. A
    // deleted widget leaves its parent's child list and is not deleted twice. Outside the service
    // mode the sizes label is in no cell, and removing it from the layout does nothing.
    for (const TTaskRow &r : qAsConst(rows)) {
        for (QWidget *w : {static_cast<QWidget *>(r.name), static_cast<QWidget *>(r.sizes),
                           static_cast<QWidget *>(r.bar)}) {
            layout->removeWidget(w);
            delete w;
        }
    }
    rows.clear();
}

WDevReportGeneralTask::TTaskRow &WDevReportGeneralTask::rowFor(int index)
{
    while (rows.size() <= index) {
        TTaskRow r;
        r.name = valueLabel(grid);
        r.bar = newBar(grid);
        r.sizes = valueLabel(grid);
        // Grid row 0 holds the headings, so table row 0 goes to grid row 1.
        const int gridRow = rows.size() + 1;
        layout->addWidget(r.name, gridRow, 0, Qt::AlignCenter);
        layout->addWidget(r.bar, gridRow, 1, Qt::AlignCenter);
        if (mode == ModeService)
            layout->addWidget(r.sizes, gridRow, 2, Qt::AlignCenter);
        // Shown now, so that the grid's size counts the new row at once.
        r.name->show();
        r.bar->show();
        // The label is made and filled in every mode, so sizesText works even where the column is
        // not shown.
        r.sizes->setVisible(mode == ModeService);
        rows.append(r);
    }
    // The section grows with the table, and the page's view with it (the
    // window follows the page's size as far as it may, the view scrolls
    // beyond).
    const int want = grid->sizeHint().height();
    if (want > grid->maximumHeight())
        grid->setMaximumHeight(want);
    // The reference is good only until the next row is appended; setReport finishes with it before
    // asking for another.
    return rows[index];
}

void WDevReportGeneralTask::setReport(QByteArray &payload)
{
    TReportGeneralTask t;
    if (!readGeneralTask(payload, t))
        return;
    for (int i = 0; i < t.entries.size(); ++i) {
        const TTaskEntry &e = t.entries.at(i);
        TTaskRow &r = rowFor(i);
        r.name->setText(e.name);
        r.sizes->setText(QString::number(e.stackSize) + QStringLiteral(" / ") + QString::number(e.reserve));
        // The load is the part of the stack outside the reserve: size 1024 and reserve 256 give
        // 768 of 1024. A reserve equal to or above the size gives 0, not a negative or wrapped
        // difference.
        setBar(r.bar, e.stackSize > e.reserve ? e.stackSize - e.reserve : 0, e.stackSize);
    }
}

QString WDevReportGeneralTask::nameText(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row).name->text() : QString();
}

QString WDevReportGeneralTask::sizesText(int row) const
{
    return row >= 0 && row < rows.size() ? rows.at(row).sizes->text() : QString();
}

int WDevReportGeneralTask::load(int row) const
{
    // -1 marks a row that does not exist, as 0 is a valid load.
    return row >= 0 && row < rows.size() ? rows.at(row).bar->value() : -1;
}
