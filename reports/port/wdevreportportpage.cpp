/*
 * Builds the rows that port pages share and fills them from incoming port records. A derived
 * constructor creates its sections, stores the widgets for head fields in the base members and
 * calls finish to put the sections on the page. For each report the base reads and shows the head,
 * cuts off the mode record and passes it to the derived showRecord. A member left null means that
 * the page has no such row, and the display code skips it, so pages can differ in rows without
 * code of their own for the head.
 */
#include "reports/port/wdevreportportpage.h"

#include "reports/common/treportfmt.h"
#include "reports/port/treportport.h"
#include "settings/common/wgraphicsled.h"
#include "source/tables.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVariant>

WDevReportPortPage::WDevReportPortPage(QWidget *tabs, int mode, int recordSize)
    : WDevReportPage(tabs, mode), recordSize(recordSize)
{
}

void WDevReportPortPage::addPairRow(QWidget *grid, const QString &label, QWidget *first, QWidget *second)
{
    // Without a grid layout the row is not added and the widgets are not placed; no error is
    // reported.
    QGridLayout *g = grid ? qobject_cast<QGridLayout *>(grid->layout()) : nullptr;
    if (!g)
        return;
    // Rows are counted as the page base counts them, so that rows of both
    // kinds can follow each other in one grid.
    const int row = g->property("z740Rows").toInt();
    // An unset property reads as 0, so the first row is row 0. The count has to be stored back, or
    // the next row would be laid over this one.
    g->setProperty("z740Rows", row + 1);
    g->addWidget(new QLabel(label, grid), row, 0, Qt::AlignLeft);
    if (first && second) {
        g->addWidget(first, row, 1, Qt::AlignLeft);
        g->addWidget(second, row, 2, Qt::AlignLeft);
    } else if (first || second) {
        // A single widget starts in column 1 and spans two columns, whichever of the two arguments
        // it was passed in.
        g->addWidget(first ? first : second, row, 1, 1, 2, Qt::AlignLeft);
    }
    g->setRowMinimumHeight(row, 20);
}

QWidget *WDevReportPortPage::commonSection(unsigned rows, unsigned spaced)
{
    QWidget *grid = createGrid({0.65, 0.35});
    auto caption = [spaced](unsigned row, const QString &text) {
        return text + ((spaced & row) ? QStringLiteral(" :") : QStringLiteral(":"));
    };
    // The member is written only when its row is wanted. Otherwise it keeps its null, which is
    // what later tells showMask to skip it.
    auto lampRow = [&](unsigned row, const QString &text, WGraphicsLed **leds) {
        if (!(rows & row))
            return;
        *leds = lamps(grid, wideColumn(), 8, true);
        addRow(grid, caption(row, text), *leds);
    };
    lampRow(RowIp, tr("IP соединения"), &ipLeds);
    lampRow(RowRemote, tr("Удаленные устройства"), &remoteLeds);
    lampRow(RowDetector, tr("Детектор сигнала"), &detectorLeds);
    lampRow(RowTransmitter, tr("Управление передатчиком"), &transmitterLeds);
    lampRow(RowPtt, tr("Клавиша РТТ"), &pttLeds);
    if (rows & RowBuffer) {
        // There is one headBar per page. A page that makes this bar in its mode section must leave
        // RowBuffer out, because a second assignment would leave the first bar without updates.
        headBar = bar(grid, wideColumn());
        addRow(grid, caption(RowBuffer, tr("Загрузка буфера команд")), headBar);
    }
    if (rows & RowSyncCount) {
        syncCount = valueLabel(grid);
        addRow(grid, caption(RowSyncCount, tr("Счетчик сброса синхронизации")), syncCount);
    }
    if (rows & RowSyncTimer) {
        syncTimer = valueLabel(grid);
        addRow(grid, caption(RowSyncTimer, tr("Таймер синхронизации, мсек")), syncTimer);
    }
    return grid;
}

WGraphicsLed *WDevReportPortPage::lamps(QWidget *grid, double width, quint8 count, bool numbered)
{
    // The width is always divided by eight, whatever the count, so a single lamp is as wide as
    // each lamp in a full row and the columns of lamps line up.
    return new WGraphicsLed(grid, width / 8, 20, count, numbered);
}

WGraphicsLed *WDevReportPortPage::contactLamps(QWidget *grid, double width)
{
    WGraphicsLed *leds = lamps(grid, width, 8, false);
    // The table of contact numbers must hold at least eight entries, in the order of the mask
    // bits, because showMask lights lamp i from bit i.
    for (quint8 i = 0; i < 8; ++i)
        leds->setLabel(i, connectorPins[i]);
    return leds;
}

WGraphicsLed *WDevReportPortPage::connectorRows(QWidget *grid, double width)
{
    // Both labels go into base members, so the head fills them without help from the page. The
    // contact lamps belong to the mode record and are returned for the page to keep.
    voltage1 = valueLabel(grid);
    addRow(grid, tr("Контакт") + QStringLiteral(" BAT, ") + tr("напряжение В") + QStringLiteral(":"), voltage1);
    voltage2 = valueLabel(grid);
    addRow(grid, tr("Контакт") + QStringLiteral(" RSSI, ") + tr("напряжение В") + QStringLiteral(":"), voltage2);
    WGraphicsLed *contacts = contactLamps(grid, width);
    addRow(grid, tr("Активный уровень контактов") + QStringLiteral(":"), contacts);
    return contacts;
}

QProgressBar *WDevReportPortPage::bar(QWidget *grid, double width)
{
    QProgressBar *b = new QProgressBar(grid);
    initBar(b, width);
    return b;
}

QWidget *WDevReportPortPage::radioIoStart(QWidget **common)
{
    *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowPtt | RowSyncCount | RowSyncTimer,
                            RowTransmitter | RowPtt);
    QWidget *grid = createGrid({0.65, 0.35});
    linkLed = lamps(grid, wideColumn(), 1, false);
    addRow(grid, ownTr("Cоединение с радиостанцией") + QStringLiteral(":"), linkLed);
    return grid;
}

void WDevReportPortPage::radioIoRows(QWidget *grid, WGraphicsLed **signalLeds, WGraphicsLed **contacts)
{
    const double w = wideColumn();
    *signalLeds = lamps(grid, w, 3, false);
    // The same lamp row has two sources: the page sets CSQ and VOX from its record, and the base
    // sets lamp 2 from the head flags.
    detLed = *signalLeds;
    detIndex = 2;
    addRow(grid, ownTr("Cигналы") + QStringLiteral(", CSQ|VOX|DET:"), *signalLeds);
    *contacts = connectorRows(grid, w);
    headBar = bar(grid, w);
    addRow(grid, ownTr("Загрузка буфера команд") + QStringLiteral(":"), headBar);
}

void WDevReportPortPage::gmLinkRows(QWidget *grid, double width, QProgressBar **txBar, QLabel **rxErrors,
                                    QLabel **retries)
{
    *txBar = bar(grid, width);
    addPairRow(grid, ownTr("Загрузка буфера") + QStringLiteral(" TXD:"), *txBar, nullptr);
    // The receive bar is the head's buffer bar; the other three widgets are handed back because
    // their values come from the mode record.
    headBar = bar(grid, width);
    addPairRow(grid, ownTr("Загрузка буфера") + QStringLiteral(" RXD:"), headBar, nullptr);
    *rxErrors = valueLabel(grid);
    addPairRow(grid, ownTr("Количество ошибок при приеме") + QStringLiteral(":"), *rxErrors, nullptr);
    *retries = valueLabel(grid);
    addPairRow(grid, ownTr("Количество повторных передач") + QStringLiteral(":"), *retries, nullptr);
}

void WDevReportPortPage::finish(const QString &title, QWidget *first, QWidget *second)
{
    addHeader(QStringLiteral("<b><bold>") + title + QStringLiteral("</b>"));
    addSeparator();
    addSection(first);
    addSeparator();
    addSection(second);
    setObjectName(tr("Общая"));
}

void WDevReportPortPage::setReport(QByteArray &payload)
{
    // An unreadable head leaves both the payload and the page untouched. With a record size of 20,
    // a payload of 60 bytes loses 32 for the head and 20 for the record, and 8 remain. One of 40
    // bytes still updates the head, but its last 8 bytes are too few for the record and stay in
    // the payload.
    TReportPortHead head;
    if (!readPortHead(payload, head))
        return;
    payload.remove(0, ReportPortHeadSize);
    showHead(head);
    if (payload.size() < recordSize)
        return;
    // The record is copied out before its bytes are removed, as it could not be taken from the
    // payload afterwards.
    const QByteArray record = payload.left(recordSize);
    payload.remove(0, recordSize);
    showRecord(record);
}

void WDevReportPortPage::showHead(const TReportPortHead &h)
{
    showMask(ipLeds, h.ipMask);
    if (headBar)
        setBar(headBar, h.bufferUsed, h.bufferSize);
    if (syncCount)
        syncCount->setText(QString::number(h.syncResets));
    if (syncTimer)
        syncTimer->setText(syncTimerText(h.syncTimer));
    // No null tests are needed for the lamps, since setLamp makes them. Flags of 0x0A light the
    // link lamp through bit 1 and the DET lamp through bit 3, and leave BAT dark.
    setLamp(linkLed, 0, h.flags, 1);
    setLamp(batLed, 0, h.flags, 0);
    setLamp(detLed, detIndex, h.flags, 3);
    if (voltage1)
        voltage1->setText(voltageText(h.voltage1));
    if (voltage2)
        voltage2->setText(voltageText(h.voltage2));
}

QString WDevReportPortPage::voltageText(quint16 v) const
{
    const QString text = voltText(v);
    return framedVoltages ? QStringLiteral("  [ ") + text + QStringLiteral(" ]") : text;
}

void WDevReportPortPage::showMasks(const TReportPortMasks &masks)
{
    showMask(remoteLeds, masks.remote);
    showMask(detectorLeds, masks.detector);
    showMask(transmitterLeds, masks.transmitter);
    showMask(pttLeds, masks.ptt);
}

void WDevReportPortPage::showMask(WGraphicsLed *leds, quint32 mask)
{
    if (!leds)
        return;
    // Only the low eight bits are shown, and each lamp is set either way, so lamps of an earlier
    // mask go out. A mask of 0x05 leaves only lamps 0 and 2 lit.
    for (quint8 i = 0; i < 8; ++i)
        leds->setLed(i, (mask >> i) & 1u);
}

void WDevReportPortPage::setLamp(WGraphicsLed *leds, quint8 index, quint32 value, int bit)
{
    // The chosen bit is moved to the lowest place and the rest masked off: for value 0x0A, bit 3
    // gives 1 and bit 2 gives 0.
    if (leds)
        leds->setLed(index, (value >> bit) & 1u);
}
