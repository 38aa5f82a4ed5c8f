/*
 * Fills two pages, one with the Ethernet link state, frame counters and buffer loads, the other
 * with the PHY counters. Both follow the same course: the constructor makes the value widgets,
 * places them in rows, fixes the grid's height and adds the grid as a section; setReport then
 * parses a reply and rewrites the widgets. A reply its reader refuses leaves the page as it was.
 */
#include "reports/general/wdevreportgeneraleth.h"

#include "reports/general/treportgeneral.h"

#include <QLabel>
#include <QProgressBar>

namespace {

QString ethTitle(const QString &caption)
{
    return QStringLiteral("<b><bold>") + caption + QStringLiteral("</b>");
}

// The grid's height is fixed to what its rows ask for.
void ethFixGridHeight(QWidget *grid)
{
    // The hint counts only rows already in the layout, so this has to be called after the last row
    // is added. Equal minimum and maximum then keep the layout from stretching or squeezing the
    // rows.
    const int h = grid->sizeHint().height();
    grid->setMinimumHeight(h);
    grid->setMaximumHeight(h);
}

} // namespace

WDevReportGeneralEth::WDevReportGeneralEth(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    for (QLabel *&l : labels)
        l = valueLabel(grid);
    // The bars are made apart from the labels because the label array holds text values only;
    // Labels, the last enumerator, is its size.
    txBar = newBar(grid);
    rxBar = newBar(grid);

    addValueRow(grid, tr("Состояние") + QLatin1Char(':'), labels[State]);
    addValueRow(grid, tr("Скорость передачи") + QLatin1Char(':'), labels[Speed]);
    addValueRow(grid, tr("Режим работы") + QLatin1Char(':'), labels[Mode]);
    addTitle(grid, ethTitle(tr("Счетчики TX кадров")));
    addValueRow(grid, tr("Количество кадров") + QLatin1Char(':'), labels[TxFrames]);
    addValueRow(grid, tr("Количество единичных коллизии") + QLatin1Char(':'), labels[Single]);
    addValueRow(grid, tr("Количество множественных коллизий") + QLatin1Char(':'), labels[Multi]);
    addValueRow(grid, tr("Загрузка буфера передатчика") + QStringLiteral(", %:"), txBar);
    addTitle(grid, ethTitle(tr("Счетчики RX кадров")));
    addValueRow(grid, tr("Количество кадров, без ошибок") + QLatin1Char(':'), labels[RxFrames]);
    addValueRow(grid, tr("Количество ошибок") + QStringLiteral(" CRC:"), labels[Crc]);
    addValueRow(grid, tr("Количество ошибок выравнивания") + QLatin1Char(':'), labels[Align]);
    addValueRow(grid, tr("Загрузка буфера приемника") + QStringLiteral(", %:"), rxBar);

    setObjectName(QStringLiteral("Ethernet"));
    ethFixGridHeight(grid);
    addSection(grid);
}

void WDevReportGeneralEth::setReport(QByteArray &payload)
{
    TReportGeneralEth r;
    if (!readGeneralEth(payload, r))
        return;
    // Bit 0 is link on, bit 1 is 100 Mbit/s, bit 2 is full duplex. Flags 7 show 100BASE-TX and
    // full duplex, 3 the same speed with half duplex. With bit 0 clear, as in 6, the speed and
    // duplex bits are ignored and dashes are shown.
    if (r.flags & 1) {
        labels[State]->setText(tr("Включен"));
        labels[Speed]->setText(r.flags & 2 ? QStringLiteral("100BASE-TX") : QStringLiteral("10BASE-T"));
        labels[Mode]->setText(r.flags & 4 ? QStringLiteral("Full duplex") : QStringLiteral("Half duplex"));
    } else {
        labels[State]->setText(tr("Отключен"));
        labels[Speed]->setText(QStringLiteral("-"));
        labels[Mode]->setText(QStringLiteral("-"));
    }
    // Counters and bars are written whatever the link state, so the totals can still be read while
    // the link is off.
    labels[TxFrames]->setText(QString::number(r.txFrames));
    labels[Single]->setText(QString::number(r.singleCollisions));
    labels[Multi]->setText(QString::number(r.multiCollisions));
    labels[RxFrames]->setText(QString::number(r.rxFrames));
    labels[Crc]->setText(QString::number(r.crcErrors));
    labels[Align]->setText(QString::number(r.alignErrors));
    setBar(txBar, r.txUsed, r.txSize);
    setBar(rxBar, r.rxUsed, r.rxSize);
}

WDevReportGeneralPhy::WDevReportGeneralPhy(QWidget *tabs, int mode) : WDevReportGeneralPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    for (QLabel *&l : labels)
        l = valueLabel(grid);
    // The labels have no names here: index 0 is the link count, 1 the receive errors, 2 the
    // carrier errors. setReport relies on the same order.
    addValueRow(grid, tr("Счетчик подключений") + QLatin1Char(':'), labels[0]);
    addTitle(grid, ethTitle(tr("Счетчики количества ошибок")));
    addValueRow(grid, tr("Ошибки при приеме") + QLatin1Char(':'), labels[1]);
    addValueRow(grid, tr("Ошибки при обнаружения несущей") + QLatin1Char(':'), labels[2]);

    setObjectName(QStringLiteral("PHY"));
    ethFixGridHeight(grid);
    addSection(grid);
}

void WDevReportGeneralPhy::setReport(QByteArray &payload)
{
    TReportGeneralPhy r;
    if (!readGeneralPhy(payload, r))
        return;
    labels[0]->setText(QString::number(r.links));
    labels[1]->setText(QString::number(r.rxErrors));
    labels[2]->setText(QString::number(r.carrierErrors));
}
