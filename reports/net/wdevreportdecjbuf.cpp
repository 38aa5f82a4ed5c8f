/*
 * Builds a page of two titled groups of value rows and refills them from each buffer record. The
 * constructor makes every label up front, so setReport only converts the numbers and sets texts.
 */
#include "reports/net/wdevreportdecjbuf.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnetch.h"

#include <QLabel>

WDevReportDecJBuf::WDevReportDecJBuf(QWidget *tabs, int mode, const QString &title)
    : WDevReportNetConn(tabs, mode)
{
    auto bold = [](const QString &t) { return QStringLiteral("<b><bold>") + t + QStringLiteral("</b>"); };
    // Gives "text, unit:", or "text:" when the unit is empty, as for the frame counts.
    auto caption = [](const QString &text, const QString &unit) {
        return unit.isEmpty() ? text + QStringLiteral(":") : text + QStringLiteral(", ") + unit + QStringLiteral(":");
    };
    const QString ms = tr("мсек.");
    QWidget *grid = createGrid({0.7, 0.3});
    addTitle(grid, bold(tr("Данные аудио потока")));
    jitter = addValueRow(grid, caption(tr("Джитттер принятых пакетов"), ms));
    addTitle(grid, bold(tr("Параметры декодера")));
    size = addValueRow(grid, caption(tr("Размер буфера"), ms));
    load = addValueRow(grid, caption(tr("Средняя загрузка буфера"), ms));
    decoded = addValueRow(grid, caption(tr("Количество декодированных кадров"), QString()));
    lost = addValueRow(grid, caption(tr("Количество потерянных кадров"), QString()));
    loss = addValueRow(grid, tr("Среднее значение потерь кадров") + QStringLiteral(", %:"));
    addSection(grid);
    setName(QStringLiteral("Audio"), title);
}

void WDevReportDecJBuf::setReport(QByteArray &payload)
{
    TReportDecJBuf r;
    // A payload under 20 bytes leaves the texts of the previous report in place.
    if (!readDecJBuf(payload, r))
        return;
    jitter->setText(fixedText(fixed1616Ms(r.jitter), 2));
    // Size and load come in eighths of a millisecond: 480 * 0.125 is shown as 60 ms.
    size->setText(fixedText(r.size * 0.125, 2));
    load->setText(fixedText(r.load * 0.125, 2));
    decoded->setText(QString::number(r.decoded));
    lost->setText(QString::number(r.lost));
    // Lost goes first: 5 lost against 1000 decoded give 0.5 percent.
    loss->setText(fixedText(lossPercent(r.lost, r.decoded), 4));
}
