/*
 * Displays one TCP connection with two buffer bars and its traffic and error counters. The
 * constructor stores the widgets that the inherited row helpers create, and setReport writes a
 * decoded record into them. Since setReport also strips that record from the caller's payload,
 * successive calls on one payload walk through successive records.
 */
#include "reports/net/wdevreportnettcp.h"

#include "reports/net/treportnetch.h"
#include "source/tables.h"

#include <QLabel>
#include <QProgressBar>

WDevReportNetTcp::WDevReportNetTcp(QWidget *tabs, int mode, const QString &title)
    : WDevReportNetConn(tabs, mode)
{
    const QString colon = QStringLiteral(":");
    QWidget *conn = endpointGrid(&local, &peer);
    // The caption is passed as source text, only marked for translation, and the helper fills in
    // the three label pointers.
    addSessionRows(conn, QT_TR_NOOP("Время задержки в сети, сек."), &state, &connections, &delay);
    rxBar = addBarRow(conn, tr("Загрузка приемного буфера") + colon);
    txBar = addBarRow(conn, tr("Загрузка передающего буфера") + colon);

    QWidget *counters = createGrid({0.7, 0.15, 0.15});
    txPackets = addPairRow(counters, tr("Отправлено пакетов данных/байт") + colon, true, &txBytes);
    rxPackets = addPairRow(counters, tr("Принято пакетов данных/байт") + colon, true, &rxBytes);
    rxErrors = addPairRow(counters, tr("Количество ошибок при приеме") + colon, false, nullptr);
    ackErrors = addPairRow(counters, tr("Количество ошибок при подтверждении") + colon, false, nullptr);
    retransmits = addPairRow(counters, tr("Количество повторных передач") + colon, false, nullptr);
    retransmitTimer = addPairRow(counters, tr("Таймер повторной передачи, сек") + colon, false, nullptr);

    addSection(conn);
    addSection(counters);
    setName(QStringLiteral("TCP"), title);
}

void WDevReportNetTcp::setReport(QByteArray &payload)
{
    TReportNetTcp r;
    if (!readTcp(payload, r))
        return;
    // Done only once readTcp has accepted the record; on failure the payload is not shortened and
    // the page keeps its earlier values.
    payload.remove(0, NetTcpSize);
    local->setText(endpointText32(r.localIp, r.localPort));
    peer->setText(endpointText32(r.peerIp, r.peerPort));
    state->setText(tcpStateName(r.state));
    // Both bars take the used amount first and the buffer size second, matching the argument order
    // of setBar.
    setBar(rxBar, r.rxUsed, r.rxSize);
    setBar(txBar, r.txUsed, r.txSize);
    connections->setText(QString::number(r.connections));
    txPackets->setText(QString::number(r.txPackets));
    txBytes->setText(QString::number(r.txBytes));
    rxPackets->setText(QString::number(r.rxPackets));
    rxBytes->setText(QString::number(r.rxBytes));
    rxErrors->setText(QString::number(r.rxErrors));
    ackErrors->setText(QString::number(r.ackErrors));
    retransmits->setText(QString::number(r.retransmits));
    delay->setText(secondsText(r.delay));
    retransmitTimer->setText(msAsSecondsText(r.retransmitTimer));
}
