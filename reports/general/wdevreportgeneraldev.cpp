/*
 * Builds a page of voltage and temperature readings as caption/value rows and refills it from each
 * reply. The constructor makes a label for every field whatever the mode, and the mode only
 * decides which of them get a row. Because of that, setReport can write all the labels without
 * asking for the mode. A reply that readGeneralDev refuses changes nothing, so the previous
 * readings stay on the page.
 */
#include "reports/general/wdevreportgeneraldev.h"

#include "reports/general/treportgeneral.h"
#include "source/accessmode.h"

#include <QLabel>

WDevReportGeneralDev::WDevReportGeneralDev(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    for (QLabel *&l : labels)
        l = valueLabel(grid);
    const bool service = mode == ModeService;
    const QString volts = tr("В.");

    // In the service mode this takes value row 0 and moves the others down: the 5,0 V reading is
    // row 1 for valueText there and row 0 otherwise.
    if (service)
        addValueRow(grid, tr("Состояние контроллера") + QStringLiteral(" :"), labels[State]);
    addTitle(grid, QStringLiteral("<b><bold>") + tr("Датчики напряжения и температуры"));
    addValueRow(grid, tr("Напряжение 5,0") + QLatin1Char(' ') + volts + QLatin1Char(':'), labels[V50]);
    addValueRow(grid, tr("Напряжение 3,3") + QLatin1Char(' ') + volts + QLatin1Char(':'), labels[V33]);
    addValueRow(grid, tr("Напряжение 1,8") + QLatin1Char(' ') + volts + QLatin1Char(':'), labels[V18]);
    addValueRow(grid, tr("Опорное напряжение 1,22") + QLatin1Char(' ') + volts + QLatin1Char(':'), labels[VRef]);
    addValueRow(grid, tr("Температура процессора") + QLatin1Char(' ') + tr("гр. С") + QLatin1Char(':'),
                labels[Temp]);
    if (service) {
        addValueRow(grid, tr("Напряжение резервного питания") + QStringLiteral(", ") + volts + QLatin1Char(':'),
                    labels[VBackup]);
        addValueRow(grid, tr("Напряжение версии платы") + QStringLiteral(", ") + volts + QLatin1Char(':'),
                    labels[VBoard]);
    } else {
        // These three got no row and so no place in the layout. They stay hidden but must exist,
        // as setReport writes them in both modes.
        for (Field f : {State, VBackup, VBoard})
            labels[f]->hide();
    }

    setObjectName(QStringLiteral("Датчики"));
    addSection(grid);
}

void WDevReportGeneralDev::setReport(QByteArray &payload)
{
    TReportGeneralDev r;
    if (!readGeneralDev(payload, r))
        return;
    labels[State]->setText(QString::number(r.state));
    labels[V50]->setText(volt412Text(r.v50));
    labels[V33]->setText(volt412Text(r.v33));
    labels[V18]->setText(volt412Text(r.v18));
    labels[VRef]->setText(volt412Text(r.vRef));
    labels[Temp]->setText(temp88Text(r.temperature));
    labels[VBackup]->setText(volt412Text(r.vBackup));
    labels[VBoard]->setText(volt412Text(r.vBoard));
}
