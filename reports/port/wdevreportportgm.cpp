// Pages of the ports that serve Motorola GM equipment: the control panel and
// the radio.
#include "reports/common/treportfmt.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportportmodes.h"
#include "settings/common/wgraphicsled.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace {
QString sourceText(const char *context, const char *source)
{
    // The helpers hand over untranslated text, which is looked up here under the page's class
    // name. A null source means there is no text for the code, and a dash is shown in its place.
    return source ? QCoreApplication::translate(context, source) : QStringLiteral("-");
}
} // namespace

WDevReportPortGmp::WDevReportPortGmp(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortGmp::Size)
{
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowSyncCount | RowSyncTimer,
                                     RowTransmitter);
    QWidget *grid = createGrid({0.65, 0.1, 0.25});
    // The value columns take 0.1 and 0.25 of the page, together the 0.35 that wideColumn is based
    // on. For a page 1000 pixels wide this gives 348 pixels.
    const double w = wideColumn();
    linkLed = lamps(grid, w, 1, false);
    panelState = valueLabel(grid);
    addPairRow(grid, tr("Панель [Состояние]") + QStringLiteral(":"), linkLed, panelState);
    panelModel = valueLabel(grid);
    // With no second widget the label spans both value columns, so a long model name is not held
    // to the narrow one.
    addPairRow(grid, tr("Модель панели") + QStringLiteral(":"), panelModel, nullptr);
    signalLeds = lamps(grid, w, 3, false);
    detLed = signalLeds;
    // Lamp 2 is DET and is lit from the head flags by the base; showRecord sets only PTT and VOX
    // in this row.
    detIndex = 2;
    addPairRow(grid, tr("Cигналы") + QStringLiteral(" PTT|VOX|DET:"), signalLeds, nullptr);
    hook = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Сигнал") + QStringLiteral(" HOOK:"), hook, nullptr);
    // Besides the three widgets returned here, this call sets headBar, so the RXD bar follows the
    // head while the TXD bar is filled in showRecord.
    gmLinkRows(grid, w, &txBar, &rxErrors, &retries);
    finish(tr("Режим интерфейса, панель") + QStringLiteral(" MOTOROLA GM"), common, grid);
}

void WDevReportPortGmp::showRecord(const QByteArray &record)
{
    TReportPortGmp r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // The bit places differ from those of the handset page: VOX is bit 2, PTT bit 3 and HOOK bit
    // 4. A value of 0x18 lights PTT and HOOK.
    setLamp(signalLeds, 0, r.signalBits, 3);
    setLamp(signalLeds, 1, r.signalBits, 2);
    setLamp(hook, 0, r.signalBits, 4);
    panelState->setText(sourceText("WDevReportPortGmp", gmPanelStateSource(r.state)));
    panelModel->setText(sourceText("WDevReportPortGmp", gmPanelModelSource(r.model)));
    setBar(txBar, r.txUsed, r.txSize);
    rxErrors->setText(QString::number(r.rxErrors));
    retries->setText(QString::number(r.retries));
}

WDevReportPortGmr::WDevReportPortGmr(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortGmr::Size)
{
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowPtt | RowSyncCount
                                         | RowSyncTimer,
                                     RowTransmitter | RowPtt);
    QWidget *grid = createGrid({0.65, 0.05, 0.25});
    // The value columns add up to 0.3 of the page here, hence the narrower width; wideColumn would
    // make the bars wider than their cells.
    const double w = narrowColumn();
    linkLed = lamps(grid, w, 1, false);
    radioState = valueLabel(grid);
    addPairRow(grid, tr("Cоединение с радиостанцией") + QStringLiteral(":"), linkLed, radioState);
    radioPtt = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Состояние") + QStringLiteral(" РТТ ") + tr("радиостанции") + QStringLiteral(":"),
               radioPtt, nullptr);
    signalLeds = lamps(grid, w, 2, false);
    detLed = signalLeds;
    // This row has no PTT lamp, so DET is lamp 1 rather than 2.
    detIndex = 1;
    addPairRow(grid, tr("Cигналы") + QStringLiteral(", VOX|DET:"), signalLeds, nullptr);
    gmLinkRows(grid, w, &txBar, &rxErrors, &retries);
    // The BAT lamp and both voltages come from the head and are shown by the base. Only the VDD
    // lamp is left for showRecord.
    batLed = lamps(grid, w, 1, false);
    voltage1 = valueLabel(grid);
    addPairRow(grid, tr("Линия") + QStringLiteral(" BAT [") + tr("напряжение") + QStringLiteral(", ") + tr("В")
                   + QStringLiteral("]:"),
               batLed, voltage1);
    vddLed = lamps(grid, w, 1, false);
    voltage2 = valueLabel(grid);
    addPairRow(grid, tr("Линия") + QStringLiteral(" VDD [") + tr("напряжение") + QStringLiteral(", ") + tr("В")
                   + QStringLiteral("]:"),
               vddLed, voltage2);
    // Puts both voltages in brackets, matching the bracketed unit in their captions. The flag is
    // read each time a head is shown.
    framedVoltages = true;
    finish(tr("Режим интерфейса") + QStringLiteral(" MOTOROLA GM"), common, grid);
}

void WDevReportPortGmr::showRecord(const QByteArray &record)
{
    TReportPortGmr r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // Any value other than zero counts as pressed; no single bit is picked out.
    radioPtt->setLed(0, r.radioPtt != 0);
    // These are the flags of the mode record, not those of the head. Bit 3 here is VOX, while bit
    // 3 of the head flags lights the DET lamp beside it.
    setLamp(signalLeds, 0, r.flags, 3);
    setLamp(vddLed, 0, r.flags, 2);
    rxErrors->setText(QString::number(r.rxErrors));
    retries->setText(QString::number(r.retries));
    radioState->setText(sourceText("WDevReportPortGmr", gmRadioStateSource(r.state)));
    setBar(txBar, r.txUsed, r.txSize);
}
