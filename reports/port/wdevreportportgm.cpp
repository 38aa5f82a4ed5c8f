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
    return source ? QCoreApplication::translate(context, source) : QStringLiteral("-");
}
} // namespace

WDevReportPortGmp::WDevReportPortGmp(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, ReportPortGmPanelSize)
{
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowSyncCount | RowSyncTimer,
                                     RowTransmitter);
    QWidget *grid = createGrid({0.65, 0.1, 0.25});
    const double w = wideColumn();
    linkLed = lamps(grid, w, 1, false);
    panelState = valueLabel(grid);
    addPairRow(grid, tr("Панель [Состояние]") + QStringLiteral(":"), linkLed, panelState);
    panelModel = valueLabel(grid);
    addPairRow(grid, tr("Модель панели") + QStringLiteral(":"), panelModel, nullptr);
    signalLeds = lamps(grid, w, 3, false);
    detLed = signalLeds;
    detIndex = 2;
    addPairRow(grid, tr("Cигналы") + QStringLiteral(" PTT|VOX|DET:"), signalLeds, nullptr);
    hook = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Сигнал") + QStringLiteral(" HOOK:"), hook, nullptr);
    txBar = bar(grid, w);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" TXD:"), txBar, nullptr);
    headBar = bar(grid, w);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" RXD:"), headBar, nullptr);
    rxErrors = valueLabel(grid);
    addPairRow(grid, tr("Количество ошибок при приеме") + QStringLiteral(":"), rxErrors, nullptr);
    retries = valueLabel(grid);
    addPairRow(grid, tr("Количество повторных передач") + QStringLiteral(":"), retries, nullptr);
    finish(tr("Режим интерфейса, панель") + QStringLiteral(" MOTOROLA GM"), common, grid);
}

void WDevReportPortGmp::showRecord(const QByteArray &record)
{
    showMasks(record);
    const TRecordReader r(record);
    const quint8 lines = r.u8(20);
    setLamp(signalLeds, 0, lines, 3);
    setLamp(signalLeds, 1, lines, 2);
    setLamp(hook, 0, lines, 4);
    panelState->setText(sourceText("WDevReportPortGmp", gmPanelStateSource(r.u16(22))));
    panelModel->setText(sourceText("WDevReportPortGmp", gmPanelModelSource(r.u16(24))));
    setBar(txBar, r.u16(28), r.u16(26));
    rxErrors->setText(QString::number(r.u32(12)));
    retries->setText(QString::number(r.u32(16)));
}

WDevReportPortGmr::WDevReportPortGmr(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, ReportPortGmRadioSize)
{
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowPtt | RowSyncCount
                                         | RowSyncTimer,
                                     RowTransmitter | RowPtt);
    QWidget *grid = createGrid({0.65, 0.05, 0.25});
    const double w = narrowColumn();
    linkLed = lamps(grid, w, 1, false);
    radioState = valueLabel(grid);
    addPairRow(grid, tr("Cоединение с радиостанцией") + QStringLiteral(":"), linkLed, radioState);
    radioPtt = lamps(grid, w, 1, false);
    addPairRow(grid, tr("Состояние") + QStringLiteral(" РТТ ") + tr("радиостанции") + QStringLiteral(":"),
               radioPtt, nullptr);
    signalLeds = lamps(grid, w, 2, false);
    detLed = signalLeds;
    detIndex = 1;
    addPairRow(grid, tr("Cигналы") + QStringLiteral(", VOX|DET:"), signalLeds, nullptr);
    txBar = bar(grid, w);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" TXD:"), txBar, nullptr);
    headBar = bar(grid, w);
    addPairRow(grid, tr("Загрузка буфера") + QStringLiteral(" RXD:"), headBar, nullptr);
    rxErrors = valueLabel(grid);
    addPairRow(grid, tr("Количество ошибок при приеме") + QStringLiteral(":"), rxErrors, nullptr);
    retries = valueLabel(grid);
    addPairRow(grid, tr("Количество повторных передач") + QStringLiteral(":"), retries, nullptr);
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
    framedVoltages = true;
    finish(tr("Режим интерфейса") + QStringLiteral(" MOTOROLA GM"), common, grid);
}

void WDevReportPortGmr::showRecord(const QByteArray &record)
{
    showMasks(record);
    const TRecordReader r(record);
    radioPtt->setLed(0, r.u16(26) != 0);
    setLamp(signalLeds, 0, r.u8(24), 3);
    setLamp(vddLed, 0, r.u8(24), 2);
    rxErrors->setText(QString::number(r.u32(16)));
    retries->setText(QString::number(r.u32(20)));
    radioState->setText(sourceText("WDevReportPortGmr", gmRadioStateSource(r.u16(28))));
    setBar(txBar, r.u16(34), r.u16(32));
}
