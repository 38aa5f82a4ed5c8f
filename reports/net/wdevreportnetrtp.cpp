/*
 * Presents one RTP stream pair together with its RTCP reports. The constructor builds an endpoint
 * grid and a four-column grid that sets RTP counters on the left against RTCP fields on the right.
 * setReport decodes one record, removes it from the front of the payload and rewrites the labels,
 * splitting the packed RTCP words on the way.
 */
#include "reports/net/wdevreportnetrtp.h"

#include "reports/net/treportnetch.h"

#include <QLabel>

namespace {

// QLatin1String maps each byte to one character, so the text passed in must be Latin-1; translated
// captions do not go through here.
QString rtpBold(const char *text)
{
    return QStringLiteral("<b><bold>") + QLatin1String(text) + QStringLiteral("</b>");
}

// The NTP time shown in the sender report row until the first record.
constexpr quint32 RtpFirstNtpSeconds = 0x83AB03A1u;
constexpr quint32 RtpFirstNtpFraction = 0xEB020B3Au;

} // namespace

WDevReportNetRtp::WDevReportNetRtp(QWidget *tabs, int mode, const QString &title)
    : WDevReportNetConn(tabs, mode)
{
    const QString colon = QStringLiteral(":");
    QWidget *conn = endpointGrid(&local, &peer);
    rxStream = addValueRow(conn, QStringLiteral("SSRC[PT] ") + tr("приемника") + colon);
    txStream = addValueRow(conn, QStringLiteral("SSRC[PT] ") + tr("передатчика") + colon);

    const QString seq = QStringLiteral("N ") + tr("пакета") + colon;
    const QString lost = tr("Потеряно");
    QWidget *rtcp = createGrid({0.15, 0.25, 0.15, 0.45});
    // Each quad row holds two caption and value pairs. A null pointer in place of a label address
    // marks a half without a value, as in these headings and the blank halves further down.
    addQuadRow(rtcp, rtpBold("RTP RX"), nullptr, rtpBold("RTCP SR"), nullptr);
    addQuadRow(rtcp, seq, &rxSeq, tr("Время") + QStringLiteral(" NTP:"), &srTime);
    addQuadRow(rtcp, tr("Джиттер") + colon, &rxJitter, tr("Время") + QStringLiteral(" RTP:"), &srRtpTime);
    addQuadRow(rtcp, QStringLiteral("Rx ") + tr("пакетов") + colon, &rxPackets,
               QStringLiteral("Tx ") + tr("пакетов") + colon, &srPackets);
    addQuadRow(rtcp, QStringLiteral("Rx ") + tr("байт") + colon, &rxBytes, QStringLiteral("Tx ") + tr("байт") + colon,
               &srOctets);
    addQuadRow(rtcp, lost + colon, &rxLost, QString(), nullptr);
    addQuadRow(rtcp, rtpBold("RTP TX"), nullptr, rtpBold("RTCP RR"), nullptr);
    addQuadRow(rtcp, seq, &txSeq, seq, &rrSeq);
    addQuadRow(rtcp, QStringLiteral("Tx ") + tr("пакетов") + colon, &txPackets, lost + colon, &rrLost);
    addQuadRow(rtcp, QStringLiteral("Tx ") + tr("байт") + colon, &txBytes, lost + QStringLiteral(" %:"), &rrFraction);
    addQuadRow(rtcp, QString(), nullptr, tr("Джиттер") + colon, &rrJitter);
    addQuadRow(rtcp, QString(), nullptr, tr("Время отч.") + colon, &rrLsr);
    addQuadRow(rtcp, QString(), nullptr, tr("Задержка") + colon, &rrDlsr);
    // Must follow the row that creates srTime, because the pointer is null until addQuadRow fills
    // it in.
    srTime->setText(ntpText(RtpFirstNtpSeconds, RtpFirstNtpFraction));

    addSection(conn);
    addSection(rtcp);
    adjustSize();
    setName(QStringLiteral("RTP"), title);
}

void WDevReportNetRtp::setReport(QByteArray &payload)
{
    TReportNetRtp r;
    if (!readRtp(payload, r))
        return;
    // Removing the record only after readRtp succeeds keeps an unreadable payload whole and leaves
    // the next record, if there is one, at the front.
    payload.remove(0, NetRtpSize);
    local->setText(endpointText32(r.localIp, r.localPort));
    rxStream->setText(streamText(r.rxSsrc, r.rxType));
    peer->setText(endpointText32(r.peerIp, r.peerPort));
    txStream->setText(streamText(r.txSsrc, r.txType));

    rxSeq->setText(QString::number(r.rxSeq));
    rxPackets->setText(QString::number(r.rxPackets));
    rxBytes->setText(QString::number(r.rxBytes));
    rxLost->setText(QString::number(r.rxLost));
    rxJitter->setText(fixed1616Text(r.rxJitter));

    txSeq->setText(QString::number(r.txSeq));
    txPackets->setText(QString::number(r.txPackets));
    txBytes->setText(QString::number(r.txBytes));

    srTime->setText(ntpText(r.srNtpSeconds, r.srNtpFraction));
    srRtpTime->setText(fixed1616Text(r.srRtpTime));
    srPackets->setText(QString::number(r.srPackets));
    srOctets->setText(QString::number(r.srOctets));

    rrSeq->setText(QString::number(r.rrHighestSeq));
    // One 32-bit word carries two values: the low 24 bits are the lost packet count, the top 8 the
    // lost fraction in 256ths. For 0x40000005 the count is 5 and the fraction 64 * 100 / 256,
    // shown as 25.00.
    rrLost->setText(QString::number(r.rrLost & 0x00FFFFFFu));
    rrFraction->setText(QString::number(double(r.rrLost >> 24) * 100.0 / 256.0, 'f', 2));
    rrJitter->setText(fixed1616Text(r.rrJitter));
    // LSR holds the middle 32 bits of an NTP timestamp, so it is spread back over seconds and
    // fraction. 0x12348000 gives seconds 0x1234 and fraction 0x80000000, half a second; the upper
    // 16 bits of the seconds are not in the report.
    rrLsr->setText(ntpText(r.rrLsr >> 16, r.rrLsr << 16));
    rrDlsr->setText(fixed1616Text(r.rrDlsr));
}
