/*
 * Displays one LCP connection, with its tab built in the constructor and refreshed by setReport.
 * The layout helpers create the labels and hand back their pointers, which setReport later writes
 * through. Each report consumes one record from the front of a payload shared by reference with
 * the caller.
 */
#include "reports/net/wdevreportnetlcp.h"

#include "reports/net/treportnetch.h"

#include <QLabel>
#include <QProgressBar>

WDevReportNetLcp::WDevReportNetLcp(QWidget *tabs, int mode, const QString &title)
    : WDevReportNetConn(tabs, mode)
{
    const QString colon = QStringLiteral(":");
    QWidget *conn = endpointGrid(&local, &peer);
    // QT_TR_NOOP only marks the caption for extraction and yields the source text, so this helper
    // receives it untranslated, unlike the tr() captions below.
    addSessionRows(conn, QT_TR_NOOP("Среднее время задержки в сети, сек."), &state, &connections, &delay);
    bar = addBarRow(conn, tr("Загрузка передающего буфера") + colon);

    QWidget *counters = createGrid({0.7, 0.15, 0.15});
    // A pair row hands back two labels: the packet label as the return value and the byte label
    // through the pointer. Rows with a single value pass null for the second.
    dataTxPackets = addPairRow(counters, tr("Отправлено пакетов данных/байт") + colon, true, &dataTxBytes);
    dataRxPackets = addPairRow(counters, tr("Принято пакетов данных/байт") + colon, true, &dataRxBytes);
    retransmits = addPairRow(counters, tr("Количество повторных передач") + colon, false, nullptr);
    retransmitTimer = addPairRow(counters, tr("Таймер повторной передачи") + QStringLiteral(", ") + tr("сек.") + colon,
                                 false, nullptr);
    audioTxPackets = addPairRow(counters, tr("Отправлено пакетов аудио/байт") + colon, true, &audioTxBytes);
    audioRxPackets = addPairRow(counters, tr("Принято пакетов аудио/байт") + colon, true, &audioRxBytes);
    audioLost = addPairRow(counters, tr("Потерянных аудио пакетов") + colon, false, nullptr);

    addSection(conn);
    addSection(counters);
    setName(QStringLiteral("LCP"), title);
}

void WDevReportNetLcp::setReport(QByteArray &payload)
{
    TReportNetLcp r;
    if (!readLcp(payload, r))
        return;
    // Cut the record off only after a successful read. The payload then starts at whatever follows
    // this record, while a failed read leaves both payload and labels as they were.
    payload.remove(0, NetLcpSize);
    local->setText(endpointText32(r.localIp, r.localPort));
    peer->setText(endpointText32(r.peerIp, r.peerPort));
    state->setText(lcpStateText(r.state));
    setBar(bar, r.sendUsed, r.sendSize);
    connections->setText(QString::number(r.connections));
    delay->setText(secondsText(r.delay));
    dataTxPackets->setText(QString::number(r.dataTxPackets));
    dataTxBytes->setText(QString::number(r.dataTxBytes));
    dataRxPackets->setText(QString::number(r.dataRxPackets));
    dataRxBytes->setText(QString::number(r.dataRxBytes));
    retransmits->setText(QString::number(r.retransmits));
    // This timer goes through the millisecond conversion, whereas the delay above uses
    // secondsText; the two fields are not interchangeable.
    retransmitTimer->setText(msAsSecondsText(r.retransmitTimer));
    audioTxPackets->setText(QString::number(r.audioTxPackets));
    audioTxBytes->setText(QString::number(r.audioTxBytes));
    audioRxPackets->setText(QString::number(r.audioRxPackets));
    audioRxBytes->setText(QString::number(r.audioRxBytes));
    audioLost->setText(QString::number(r.audioLost));
}
