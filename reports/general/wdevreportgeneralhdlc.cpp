#include "reports/general/wdevreportgeneralhdlc.h"

#include "reports/general/treportgeneral.h"

#include <QLabel>
#include <QProgressBar>

WDevReportGeneralHdlc::WDevReportGeneralHdlc(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    txBytes = valueLabel(grid);
    txErrors = valueLabel(grid);
    txBar = newBar(grid);
    rxBytes = valueLabel(grid);
    rxErrors = valueLabel(grid);
    rxBlocked = valueLabel(grid);
    rxBar = newBar(grid);

    addValueRow(grid, tr("Передано байт") + QStringLiteral(" TX:"), txBytes);
    addValueRow(grid, tr("Количество ошибок") + QStringLiteral(" TX:"), txErrors);
    addValueRow(grid, tr("Загрузка буфера") + QStringLiteral(" TX, %:"), txBar);
    addValueRow(grid, tr("Принято байт") + QStringLiteral(" RX:"), rxBytes);
    addValueRow(grid, tr("Количество ошибок") + QStringLiteral(" RX:"), rxErrors);
    addValueRow(grid, tr("Количество блокированных кадров") + QStringLiteral(" RX:"), rxBlocked);
    addValueRow(grid, tr("Загрузка буфера") + QStringLiteral(" RX, %:"), rxBar);

    setObjectName(QStringLiteral("HDLC"));
    addSection(grid);
}

void WDevReportGeneralHdlc::setReport(QByteArray &payload)
{
    QVector<quint32> v;
    if (!readGeneralHdlc(payload, v))
        return;
    txBytes->setText(QString::number(v.at(0)));
    txErrors->setText(QString::number(v.at(1)));
    setBar(txBar, v.at(7), v.at(8));
    rxBytes->setText(QString::number(v.at(2)));
    rxErrors->setText(QString::number(v.at(3)));
    rxBlocked->setText(QString::number(v.at(4)));
    setBar(rxBar, v.at(5), v.at(6));
}
