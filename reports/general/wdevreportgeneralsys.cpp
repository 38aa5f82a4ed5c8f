/*
 * Shows processor clock, load and running time together with the use and status of the memory
 * regions. The constructor makes the widgets for both access modes and then lays out one of two
 * sets of rows. setReport parses a reply and writes every widget, shown or not, so it needs no
 * check of the mode.
 */
#include "reports/general/wdevreportgeneralsys.h"

#include "settings/common/wgraphicsled.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QProgressBar>

WDevReportGeneralSys::WDevReportGeneralSys(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    addTitle(grid, QStringLiteral("<b><bold>") + tr("Процессор") + QStringLiteral("</b>"));

    clockLabel = valueLabel(grid);
    addValueRow(grid, tr("Тактовая частота") + QStringLiteral(", ") + tr("MГц.") + QLatin1Char(':'), clockLabel);
    // Dashes stand in for the numbers until the first good reply. This row and the time row below
    // carry the same caption, being two parts of one running time.
    daysLabel = valueLabel(grid);
    daysLabel->setText(QStringLiteral("--") + tr("г.") + QStringLiteral("--") + tr("мес.") + QStringLiteral("--")
                       + tr("дн."));
    addValueRow(grid, tr("Время работы") + QLatin1Char(':'), daysLabel);
    timeLabel = valueLabel(grid);
    timeLabel->setText(QStringLiteral("--") + tr("ч.") + QStringLiteral("--") + tr("мин.") + QStringLiteral("--")
                       + tr("сек."));
    addValueRow(grid, tr("Время работы") + QLatin1Char(':'), timeLabel);
    cpuBar = newBar(grid);
    addValueRow(grid, tr("Загрузка процессора") + QStringLiteral(", %:"), cpuBar);

    for (int n = 0; n < GeneralMemRegions; ++n) {
        memLabels[n] = valueLabel(grid);
        memBars[n] = newBar(grid);
    }
    lamps = new WGraphicsLed(grid, 20, 20, 3, false);

    // Both branches keep index n for the same region, though the captions differ. For valueText
    // the regions start at row 4: here each takes two rows and the lamps are row 10, while in the
    // other branch each takes one and the lamps are row 7.
    if (mode == ModeService) {
        const char *const names[GeneralMemRegions] = {" DTCM", " AXI", " SRAM"};
        for (int n = 0; n < GeneralMemRegions; ++n) {
            addValueRow(grid,
                        tr("Размер") + QStringLiteral(" / ") + tr("Загрузка") + QLatin1String(names[n])
                            + QStringLiteral(", ") + tr("байт") + QLatin1Char(':'),
                        memLabels[n]);
            addValueRow(grid, tr("Загрузка") + QLatin1String(names[n]) + QStringLiteral(", %:"), memBars[n]);
        }
        addValueRow(grid, tr("Статус памяти") + QStringLiteral(", DTCM | AXI | SRAM:"), lamps);
    } else {
        const char *const names[GeneralMemRegions] = {" TCM", " RAM", " SRAM"};
        for (int n = 0; n < GeneralMemRegions; ++n) {
            // The size label has no row in this mode; it is hidden, yet setReport still writes it.
            memLabels[n]->hide();
            addValueRow(grid, tr("Загрузка") + QLatin1String(names[n]) + QStringLiteral(", %:"), memBars[n]);
        }
        addValueRow(grid, tr("Статус памяти") + QStringLiteral(",TCM | RAM | SRAM:"), lamps);
    }

    setObjectName(QStringLiteral("Система"));
    addSection(grid);
}

void WDevReportGeneralSys::setReport(QByteArray &payload)
{
    TReportGeneralSys r;
    if (!readGeneralSys(payload, r))
        return;
    clockLabel->setText(clockMhzText(r.clock));
    cpuBar->setValue(cpuLoadPercent(r.idle, r.busy));
    timeLabel->setText(bcdTimeText(r.time, {tr("ч."), tr("мин."), tr("сек.")}));
    daysLabel->setText(bcdDateText(r.days, {tr("г."), tr("мес."), tr("дн.")}));
    for (int n = 0; n < GeneralMemRegions; ++n) {
        memLabels[n]->setText(QString::number(r.size[n]) + QStringLiteral(" / ") + QString::number(r.used[n]));
        setBar(memBars[n], r.used[n], r.size[n]);
    }
    // Bit i of the status drives lamp i, in the order of the caption. A status of 5 (binary 101)
    // sets lamps 0 and 2 and clears lamp 1.
    for (quint8 i = 0; i < GeneralMemRegions; ++i)
        lamps->setLed(i, (r.memStatus >> i) & 1);
}
