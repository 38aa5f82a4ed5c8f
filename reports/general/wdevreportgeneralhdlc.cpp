/*
 * Shows the byte, error and buffer figures of a serial HDLC link, transmit rows first and receive
 * rows after them. The constructor makes the widgets and lays them out once; setReport parses a
 * payload with readHdlc and rewrites them, or leaves them alone when parsing fails. Nothing here
 * depends on the access mode or on where the counters came from.
 */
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
    TReportHdlc r;
    if (!readHdlc(payload, r))
        return;
    txBytes->setText(QString::number(r.txBytes));
    txErrors->setText(QString::number(r.txErrors));
    // The bar takes the bytes used first and the buffer size second; swapped, they would show a
    // wrong load.
    setBar(txBar, r.txUsed, r.txSize);
    rxBytes->setText(QString::number(r.rxBytes));
    rxErrors->setText(QString::number(r.rxErrors));
    rxBlocked->setText(QString::number(r.rxBlocked));
    setBar(rxBar, r.rxUsed, r.rxSize);
}
