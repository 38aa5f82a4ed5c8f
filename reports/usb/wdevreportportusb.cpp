/*
 * Shows the USB driver records as tab pages and picks the page for a module code and command. The
 * constructors build all rows once and keep pointers to the value labels; setReport() then decodes
 * a payload and only rewrites texts and bars. A payload that the reader refuses leaves the page as
 * it was. The read-back methods return what the widgets show, not a stored record, so they follow
 * the last accepted report.
 */
#include "reports/usb/wdevreportportusb.h"

#include "link/tlinkmsg.h"
#include "reports/net/treportnet.h"
#include "reports/usb/wdevreportportxnl.h"
#include "source/tables.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace {

const Qt::Alignment usbCentred = Qt::AlignHCenter | Qt::AlignVCenter;

QString usbBold(const QString &text)
{
    return QStringLiteral("<b><bold>") + text + QStringLiteral("</b>");
}

QLabel *usbHeadLabel(QWidget *grid, const char *text)
{
    // QLatin1String takes the text byte for byte, so captions passed here must stay within
    // Latin-1; the Russian texts of these pages go through tr() instead.
    return new QLabel(usbBold(QLatin1String(text)), grid);
}

} // namespace

// --- OTG -------------------------------------------------------------------

WDevReportPortUsbOtg::WDevReportPortUsbOtg(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    // One caption column and five channel columns: 0.25 + 5 * 0.15 = 1.
    QWidget *grid = createGrid({0.25, 0.15, 0.15, 0.15, 0.15, 0.15});

    addAt(grid, 0, usbHeadLabel(grid, "CHANNEL"), Qt::AlignLeft);
    const char *const row1[UsbOtgChannels] = {"CTRL", "CTRL", "IRQ", "RXD", "TXD"};
    for (int c = 0; c < UsbOtgChannels; ++c)
        addAt(grid, unsigned(c + 1), usbHeadLabel(grid, row1[c]), usbCentred);
    // The second heading row fills only columns 1 and 2, where it tells the two CTRL channels
    // apart; the other three need no direction.
    addAt(grid, 0, usbHeadLabel(grid, "REG"), Qt::AlignLeft);
    addAt(grid, 1, usbHeadLabel(grid, "INP"), usbCentred);
    addAt(grid, 2, usbHeadLabel(grid, "OUT"), usbCentred);

    // The labels are made before any row, because each event row takes one label from every
    // channel. The references matter: they store the new pointers in the array itself.
    for (auto &channel : labels)
        for (QLabel *&l : channel)
            l = valueLabel(grid);

    // The order is that of the counters within a channel. The index here is the event index in
    // setReport() and counterText(), so moving a name would caption the wrong counter.
    const char *const events[UsbOtgEvents] = {"AHBERR", "ACK",   "XFRC", "STALL", "FRMOR",
                                              "DTERR",  "BBERR", "XERR", "NYET",  "NAK"};
    for (int e = 0; e < UsbOtgEvents; ++e) {
        QVector<QWidget *> cells;
        // The record runs channel by channel but the table runs event by event, so row e collects
        // labels[0][e] to labels[4][e].
        for (auto &channel : labels)
            cells << channel[e];
        addEventRow(grid, QLatin1String(events[e]), cells);
    }

    addHeader(usbBold(tr("Драйвер") + QStringLiteral(" USB OTG")));
    addSeparator();
    addSection(grid);
    setObjectName(QStringLiteral("OTG"));
    // Taken after the last section is added, so that the size hint covers the whole content.
    setBaseSize(sizeHint());
}

// Adds one row: the caption in column 0 and cell i in column i + 1. A null cell leaves its column
// empty without shifting the cells after it. With no caption and no cell to show, no row is begun.
void WDevReportPortUsbOtg::addEventRow(QWidget *grid, const QString &caption, const QVector<QWidget *> &cells)
{
    QGridLayout *g = qobject_cast<QGridLayout *>(grid->layout());
    if (!g)
        return;
    // The caption (or, without one, the first cell) starts the row.
    bool started = false;
    if (!caption.isEmpty()) {
        addAt(grid, 0, new QLabel(caption, grid), Qt::AlignLeft);
        started = true;
    }
    for (int i = 0; i < cells.size(); ++i) {
        if (!cells.at(i))
            continue;
        // Without a caption, an empty label in column 0 opens the row before its first real cell,
        // which would otherwise have no row of its own.
        if (!started) {
            addAt(grid, 0, new QLabel(grid), Qt::AlignLeft);
            started = true;
        }
        addAt(grid, unsigned(i + 1), cells.at(i), usbCentred);
    }
    g->update();
}

void WDevReportPortUsbOtg::setReport(QByteArray &payload)
{
    QVector<quint32> v;
    if (!readUsbOtg(payload, v))
        return;
    // Channel 2, event 3 is counter 2 * 10 + 3 = 23, shown in the IRQ column of the STALL row.
    for (int c = 0; c < UsbOtgChannels; ++c)
        for (int e = 0; e < UsbOtgEvents; ++e)
            labels[c][e]->setText(QString::number(v.at(c * UsbOtgEvents + e)));
}

QString WDevReportPortUsbOtg::counterText(int channel, int event) const
{
    if (channel < 0 || channel >= UsbOtgChannels || event < 0 || event >= UsbOtgEvents)
        return QString();
    return labels[channel][event]->text();
}

// --- CDC -------------------------------------------------------------------

WDevReportPortUsbCdc::WDevReportPortUsbCdc(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    addHeader(usbBold(tr("Драйвер") + QStringLiteral(" USB CDC")));
    addSeparator();

    const char *const sections[4] = {"Канал управления", "Канал прерываний", "Канал приема данных",
                                     "Канал передачи данных"};
    // Three captions for each section, in record order: section g owns rows 3 * g to 3 * g + 2, so
    // the last section takes 9 to 11. Some captions repeat, which leaves the position as the only
    // key to a counter.
    const char *const rows[UsbCdcCounters] = {
        "Транзакции исходящие",  "Транзакции входящие",          "Транзакции с ошибками",
        "Транзакции прерываний", "Транзакции без данных",        "Транзакции с ошибками",
        "Транзакции с данными",  "Транзакции не подтверждённые", "Транзакции с ошибками",
        "Транзакции с даннымии", "Транзакции не подтверждённые", "Транзакции с ошибками"};
    for (int g = 0; g < 4; ++g) {
        addHeader(tr(sections[g]));
        QWidget *grid = createGrid({0.65, 0.35});
        for (int i = 0; i < 3; ++i) {
            QLabel *l = valueLabel(grid);
            // Appending in loop order makes the label index equal to the counter index, which
            // setReport() and valueOf() depend on.
            labels << l;
            addRow(grid, tr(rows[3 * g + i]) + QLatin1Char(':'), l);
        }
        addSection(grid);
    }
    setObjectName(QStringLiteral("CDC"));
    setBaseSize(sizeHint());
}

void WDevReportPortUsbCdc::setReport(QByteArray &payload)
{
    QVector<quint32> v;
    if (!readCounters(payload, UsbCdcCounters, v))
        return;
    for (int i = 0; i < UsbCdcCounters; ++i)
        labels[i]->setText(QString::number(v.at(i)));
}

QString WDevReportPortUsbCdc::valueOf(int field) const
{
    return field >= 0 && field < labels.size() ? labels.at(field)->text() : QString();
}

// --- RNDIS -----------------------------------------------------------------

WDevReportPortUsbRndis::WDevReportPortUsbRndis(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    QWidget *grid = createGrid({0.65, 0.35});
    // The value column's share of the page width less 2 pixels, from the width the page has during
    // construction: 400 gives 138. The 0.35 has to match the second ratio of the grid.
    const double barWidth = width() * 0.35 - 2;

    // In the order of the Row enum, since the loop below uses one index for both caption and
    // label.
    const char *const captions[Rows] = {"Cостояние соединения",  "Размер пакета, байт",
                                        "Размер блока, байт",    "Размер кадра, байт",
                                        "Скорость передачи, бит/с", "МАС адрес"};
    for (int r = 0; r < Rows; ++r) {
        labels[r] = valueLabel(grid);
        addRow(grid, tr(captions[r]) + QLatin1Char(':'), labels[r]);
    }
    rxBar = new QProgressBar(grid);
    initBar(rxBar, barWidth);
    addRow(grid, tr("Загрузка приёмного буфера") + QStringLiteral(" %:"), rxBar);
    txBar = new QProgressBar(grid);
    initBar(txBar, barWidth);
    addRow(grid, tr("Загрузка передающего буфера") + QStringLiteral(" %:"), txBar);

    addHeader(usbBold(tr("Драйвер") + QStringLiteral(" RNDIS")));
    addSeparator();
    addSection(grid);
    setObjectName(QStringLiteral("RNDIS"));
    setBaseSize(sizeHint());
}

void WDevReportPortUsbRndis::setReport(QByteArray &payload)
{
    TReportUsbRndis r;
    if (!readUsbRndis(payload, r))
        return;
    // Labels are picked by enum name because the orders differ: the record holds packet, frame,
    // block, while the page shows packet, block, frame.
    labels[Packet]->setText(QString::number(r.packetSize));
    labels[Frame]->setText(QString::number(r.frameSize));
    labels[Block]->setText(QString::number(r.blockSize));
    labels[Speed]->setText(rndisSpeedText(r.speed));
    labels[State]->setText(rndisStateName(r.state));
    labels[Mac]->setText(rndisMacText(r.mac));
    // The used amount goes before the buffer size in both calls.
    setBar(rxBar, r.rxUsed, r.rxSize);
    setBar(txBar, r.txUsed, r.txSize);
}

QString WDevReportPortUsbRndis::valueOf(Row row) const
{
    // Rows is itself a value of the enum but has no label, so it gives an empty string like any
    // other value outside the table.
    return row >= 0 && row < Rows ? labels[row]->text() : QString();
}

int WDevReportPortUsbRndis::rxLoad() const
{
    return rxBar->value();
}

int WDevReportPortUsbRndis::txLoad() const
{
    return txBar->value();
}

// --- factory ---------------------------------------------------------------

TReportView *newPortUsbPage(quint8 code, quint8 command, QWidget *tabs, int mode)
{
    // The module code is tested before the command because command numbers repeat between modules:
    // command 2 is the CDC page in one and the XNL page in the other. Callers have to expect null
    // for a pair that has no page here.
    if (code == LinkModUsb) {
        switch (command) {
        case 1: return new WDevReportPortUsbOtg(tabs, mode);
        case 2: return new WDevReportPortUsbCdc(tabs, mode);
        case 3: return new WDevReportPortUsbRndis(tabs, mode);
        default: return nullptr;
        }
    }
    if (code == LinkModPort) {
        switch (command) {
        case 2: return new WDevReportPortUsbXnl(tabs, mode);
        case 3: return new WDevReportPortUsbXcmp(tabs, mode);
        default: return nullptr;
        }
    }
    return nullptr;
}
