// Pages of the ports without a radio: audio transit, handset terminal, and
// the port switched off; and the choice of the page by port mode.
#include "reports/common/treportfmt.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportportmodes.h"
#include "settings/common/wgraphicsled.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QProgressBar>

WDevReportPortAud::WDevReportPortAud(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortAud::Size)
{
    // The rows left out here keep their base pointers null, and the base then skips them when it
    // shows the head and the masks.
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowSyncCount,
                                     RowTransmitter);
    QWidget *grid = createGrid({0.65, 0.35});
    const double w = wideColumn();
    linkLed = lamps(grid, w, 1, false);
    addRow(grid, tr("Подключение аудио порта") + QStringLiteral(":"), linkLed);
    vox = lamps(grid, w, 1, false);
    addRow(grid, tr("Статус детектора сигнала (VOX)") + QStringLiteral(":"), vox);
    // Only the service mode has this bar. It is the page's only widget for the head's buffer fill,
    // so in other modes headBar stays null and that field is not shown.
    if (mode == ModeService) {
        headBar = bar(grid, w);
        addRow(grid, tr("Загрузка буфера терминалов") + QStringLiteral(":"), headBar);
    }
    finish(tr("Режим интерфейса - ТРАНЗИТ АУДИО"), common, grid);
}

void WDevReportPortAud::showRecord(const QByteArray &record)
{
    // A record that cannot be read leaves the lamps as the previous one set them; the head has
    // already been shown by then.
    TReportPortAud r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // The lamp follows bit 1 of the status: 2 lights it, 1 does not.
    setLamp(vox, 0, r.status, 1);
}

WDevReportPortMic::WDevReportPortMic(QWidget *tabs, int mode)
    : WDevReportPortPage(tabs, mode, TReportPortMic::Size)
{
    QWidget *common = commonSection(RowIp | RowRemote | RowDetector | RowTransmitter | RowBuffer | RowSyncCount
                                         | RowSyncTimer,
                                     RowTransmitter);
    QWidget *grid = createGrid({0.65, 0.35});
    const double w = wideColumn();
    linkLed = lamps(grid, w, 1, false);
    addRow(grid, tr("Статус порта") + QStringLiteral(":"), linkLed);
    signalLeds = lamps(grid, w, 3, false);
    // The third lamp belongs to the head, not to the mode record: the base lights it from the head
    // flags through detLed and detIndex. showRecord must therefore set lamps 0 and 1 only.
    detLed = signalLeds;
    detIndex = 2;
    addRow(grid, tr("Cигналы") + QStringLiteral(" PTT|VOX|DET:"), signalLeds);
    hook = lamps(grid, w, 1, false);
    addRow(grid, tr("Сигнал") + QStringLiteral(" HOOK:"), hook);
    contacts = contactLamps(grid, w);
    addRow(grid, tr("Активный уровень контактов") + QStringLiteral(":"), contacts);
    finish(tr("Режим интерфейса ТЕРМИНАЛ") + QStringLiteral(" IO"), common, grid);
}

void WDevReportPortMic::showRecord(const QByteArray &record)
{
    TReportPortMic r;
    if (!readPortRecord(record, r))
        return;
    showMasks(r.masks);
    // The bits do not follow the order of the lamps: PTT is bit 1, HOOK bit 2 and VOX bit 3. A
    // value of 0x0A lights PTT and VOX and leaves HOOK dark.
    setLamp(signalLeds, 0, r.signalBits, 1);
    setLamp(signalLeds, 1, r.signalBits, 3);
    setLamp(hook, 0, r.signalBits, 2);
    showMask(contacts, r.contacts);
}

WDevReportPortOff::WDevReportPortOff(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    addHeader(QStringLiteral("<b><bold>") + tr("Режим интерфейса - ОТКЛЮЧЁН") + QStringLiteral("</b>"));
    setObjectName(tr("Общая"));
}

void WDevReportPortOff::setReport(QByteArray &payload)
{
    // This page has no field to fill, so the payload is neither read nor shortened.
    Q_UNUSED(payload);
}

WDevReportPage *newPortModePage(quint8 portMode, QWidget *tabs, int mode)
{
    // The result is never null. Audio and test share one page, and a mode not listed, such as the
    // starting value 8, gets the page that shows only a title.
    switch (portMode) {
    case PortRecordMode::Apx: return new WDevReportPortApx(tabs, mode);
    case PortRecordMode::Audio:
    case PortRecordMode::Test: return new WDevReportPortAud(tabs, mode);
    case PortRecordMode::Dm: return new WDevReportPortDm(tabs, mode);
    case PortRecordMode::GmPanel: return new WDevReportPortGmp(tabs, mode);
    case PortRecordMode::GmRadio: return new WDevReportPortGmr(tabs, mode);
    case PortRecordMode::Handset: return new WDevReportPortMic(tabs, mode);
    case PortRecordMode::Repeater: return new WDevReportPortRep(tabs, mode);
    case PortRecordMode::RadioIo: return new WDevReportPortSm(tabs, mode);
    default: return new WDevReportPortOff(tabs, mode);
    }
}
