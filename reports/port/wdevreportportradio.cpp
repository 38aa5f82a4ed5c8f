// Pages of the ports that serve a radio: DM, IO lines, APX and repeater.
#include "reports/common/treportfmt.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportportmodes.h"
#include "settings/common/wgraphicsled.h"

#include <QLabel>
#include <QProgressBar>

WDevReportPortDm::WDevReportPortDm(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortDm::Size)
{
    // No row is marked as spaced, so all captions of this section end in a plain colon, unlike
    // those of the other radio pages.
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowPtt | RowSyncCount
                                         | RowSyncTimer, 0);
    QWidget *grid = createGrid({0.65, 0.05, 0.25});
    const double w = narrowColumn();
    linkLed = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Cоединение с радиостанцией") + QStringLiteral(":"), linkLed, nullptr);
    radioPtt = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Состояние") + QStringLiteral(" РТТ ") + tr("радиостанции") + QStringLiteral(":"),
               radioPtt, nullptr);
    signalLeds = lamps(grid, w, 5, false);
    detLed = signalLeds;
    // DET is the last of five lamps and comes from the head; the four before it are set in
    // showRecord.
    detIndex = 4;
    addPairRow(grid, tr("Cигналы") + QStringLiteral(", SPKR|CALL|CSQ|VOX|DET:"), signalLeds, nullptr);
    // The radio reports no transmit buffer: the bar stays greyed out at 0.
    QProgressBar *txBar = bar(grid, w);
    txBar->setEnabled(false);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" TXD:"), txBar, nullptr);
    // This bar shows the buffer fill from the head. The TXD bar above is kept only in a local
    // variable, so no report changes it.
    headBar = bar(grid, w);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" RXD:"), headBar, nullptr);
    batLed = lamps(grid, w, 1, false);
    voltage1 = valueLabel(grid);
    addPairRow(grid, tr("Линия") + QStringLiteral(" BAT [") + tr("напряжение") + QStringLiteral(", ") + tr("В")
                   + QStringLiteral("]:"),
               batLed, voltage1);
    // RSSI has a voltage but no lamp, so its label takes both value columns, while the BAT row
    // above is split between lamp and label.
    voltage2 = valueLabel(grid);
    addPairRow(grid, tr("Линия") + QStringLiteral(" RSSI [") + tr("напряжение") + QStringLiteral(", ") + tr("В")
                   + QStringLiteral("]:"),
               voltage2, nullptr);
    framedVoltages = true;
    finish(tr("Режим интерфейса") + QStringLiteral(" MOTOROLA DM"), common, grid);
    // The size hint is taken after finish, when the title and both sections are in place; earlier
    // it would not count them.
    setBaseSize(sizeHint());
}

void WDevReportPortDm::showRecord(const QByteArray &record)
{
    TReportPortDm r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    setLamp(radioPtt, 0, r.radioState, 0);
    // Lamps 0 to 3 take bits 3 to 6. A value of 0x28 has bits 3 and 5 set and lights SPKR and CSQ.
    // The loop stops before lamp 4, which the head controls.
    for (quint8 i = 0; i < 4; ++i)
        setLamp(signalLeds, i, r.signalBits, 3 + i);
}

WDevReportPortSm::WDevReportPortSm(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortSm::Size)
{
    QWidget *common = nullptr;
    // This one call makes both sections: the mode grid is returned and the common section comes
    // back through the pointer, ready for finish.
    QWidget *grid = radioIoStart(&common);
    radioIoRows(grid, &signalLeds, &contacts);
    finish(tr("Режим интерфейса") + QStringLiteral(" - RADIO IO"), common, grid);
}

void WDevReportPortSm::showRecord(const QByteArray &record)
{
    TReportPortSm r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // CSQ is bit 1 and VOX bit 2. Lamp 2 is left alone because radioIoRows gave it to the head as
    // DET.
    setLamp(signalLeds, 0, r.signalBits, 1);
    setLamp(signalLeds, 1, r.signalBits, 2);
    showMask(contacts, r.contacts);
}

WDevReportPortApx::WDevReportPortApx(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortApx::Size)
{
    // Both grids have a value column of 0.35, so one width serves for the lamps and bars of the
    // whole page.
    const double w = wideColumn();
    QWidget *first = createGrid({0.65, 0.35});
    // This section is built by hand instead of with commonSection, so the head widgets must be put
    // into the base members here. The members for the remote, detector, transmitter and PTT rows
    // stay null.
    ipLeds = lamps(first, w, 8, true);
    addRow(first, tr("Подключение к IP каналам") + QStringLiteral(":"), ipLeds);
    terminals = lamps(first, w, 8, true);
    addRow(first, tr("Подключение терминалов управления") + QStringLiteral(":"), terminals);
    terminalPtt = lamps(first, w, 8, true);
    addRow(first, tr("Состояние") + QStringLiteral(" РТТ ") + tr("терминалов управления") + QStringLiteral(":"),
           terminalPtt);
    headBar = bar(first, w);
    addRow(first, tr("Загрузка буфера IP каналов") + QStringLiteral(":"), headBar);
    syncCount = valueLabel(first);
    addRow(first, tr("Счетчик сброса синхронизации") + QStringLiteral(":"), syncCount);
    syncTimer = valueLabel(first);
    addRow(first, tr("Таймер синхронизации, мсек") + QStringLiteral(":"), syncTimer);

    QWidget *grid = createGrid({0.65, 0.35});
    linkLed = lamps(grid, w, 1, false);
    addRow(grid, tr("Cоединение с радиостанцией") + QStringLiteral(":"), linkLed);
    signalLeds = lamps(grid, w, 5, false);
    detLed = signalLeds;
    detIndex = 4;
    addRow(grid, tr("Cигналы") + QStringLiteral(", SPKR|CALL|CSQ|VOX|DET:"), signalLeds);
    // Also sets voltage1 and voltage2. As framedVoltages keeps its default, this page shows the
    // voltages without brackets.
    contacts = connectorRows(grid, w);
    finish(tr("Режим интерфейса") + QStringLiteral(" MOTOROLA APX"), first, grid);
    setBaseSize(sizeHint());
}

void WDevReportPortApx::showRecord(const QByteArray &record)
{
    TReportPortApx r;
    if (!readPortRecord(record, r))
        return;
    // showMasks is not called, because this page has none of the rows it fills; the terminals' PTT
    // mask goes straight to its own lamps.
    showMask(terminalPtt, r.terminalPtt);
    // The same four signals as on the DM page sit two bits lower here, in bits 1 to 4. A value of
    // 0x12 lights SPKR and VOX.
    for (quint8 i = 0; i < 4; ++i)
        setLamp(signalLeds, i, r.signalBits, 1 + i);
    showMask(contacts, r.contacts);
}

WDevReportPortRep::WDevReportPortRep(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortRep::Size)
{
    QWidget *common = nullptr;
    QWidget *grid = radioIoStart(&common);
    // Rows appear in the order they are added, so the timer has to be made between the two helpers
    // to stand below the link row and above the signals.
    pttTimer = valueLabel(grid);
    addRow(grid, tr("Таймер сброса") + QStringLiteral(" РТТ, ") + tr("сек") + QStringLiteral(".:"), pttTimer);
    radioIoRows(grid, &signalLeds, &contacts);
    finish(tr("Режим интерфейса РЕТРАНСЛЯТОР"), common, grid);
}

void WDevReportPortRep::showRecord(const QByteArray &record)
{
    TReportPortRep r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // The number is shown as it arrives, without scaling; the caption gives the unit as seconds.
    pttTimer->setText(QString::number(r.pttTimer));
    setLamp(signalLeds, 0, r.signalBits, 1);
    setLamp(signalLeds, 1, r.signalBits, 2);
    // Bit i of the mask lights the lamp labelled with entry i of the connector pin table, so the
    // lamps read as contact numbers, not bit numbers.
    showMask(contacts, r.contacts);
}
