// Arbitrary bytes through the connection records (LCP, TCP, RTP) and the
// decoder's jitter-buffer record, and the texts their pages make of them.
// Byte 0 picks the record; the rest is the payload.
#include "reports/common/treportfmt.h"
#include "reports/net/treportnetch.h"
#include "source/tables.h"
#include "tests/fuzz/recordcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// The three connection text functions list the fields as plain numbers first, then feed some of
// them again to the formatters. Values come straight from the input, so a used size may exceed its
// total and a total may be zero when barPercent gets them.
QString lcpText(const TReportNetLcp &r)
{
    return fieldsText({r.localIp, r.peerIp, r.localPort, r.peerPort, r.state, r.sendSize, r.sendUsed, r.connections,
                       r.delay, r.dataTxPackets, r.dataTxBytes, r.retransmits, r.retransmitTimer, r.dataRxPackets,
                       r.dataRxBytes, r.audioTxPackets, r.audioTxBytes, r.audioRxPackets, r.audioRxBytes,
                       r.audioLost})
           + endpointText32(r.localIp, r.localPort) + endpointText32(r.peerIp, r.peerPort) + lcpStateText(r.state)
           + secondsText(r.delay) + msAsSecondsText(r.retransmitTimer)
           + QString::number(barPercent(r.sendUsed, r.sendSize));
}

QString tcpText(const TReportNetTcp &r)
{
    return fieldsText({r.localIp, r.peerIp, r.delay, r.retransmitTimer, r.localPort, r.peerPort, r.state, r.rxSize,
                       r.rxUsed, r.txSize, r.txUsed, r.connections, r.txBytes, r.txPackets, r.rxBytes, r.rxPackets,
                       r.rxErrors, r.ackErrors, r.retransmits})
           + endpointText32(r.localIp, r.localPort) + tcpStateName(r.state) + secondsText(r.delay)
           + msAsSecondsText(r.retransmitTimer) + QString::number(barPercent(r.rxUsed, r.rxSize))
           + QString::number(barPercent(r.txUsed, r.txSize));
}

QString rtpText(const TReportNetRtp &r)
{
    // The top byte of rrLost is a fraction of 256: 0x40000000 gives 64 * 100 / 256 = 25.00. rrLsr
    // holds 16 bits of seconds over 16 bits of fraction, so it is split and the fraction moved to
    // the top half, as ntpText takes it: 0x00018000 becomes 1 second and 0x80000000, one half.
    return fieldsText({r.peerIp, r.peerPort, r.txSsrc, r.txType, r.txSeq, r.txPackets, r.txBytes, r.localIp,
                       r.localPort, r.rxSsrc, r.rxType, r.rxSeq, r.rxPackets, r.rxLost, r.rxJitter, r.rxBytes,
                       r.rrLost, r.rrHighestSeq, r.rrJitter, r.rrLsr, r.rrDlsr, r.srNtpSeconds, r.srNtpFraction,
                       r.srRtpTime, r.srPackets, r.srOctets})
           + endpointText32(r.localIp, r.localPort) + streamText(r.rxSsrc, r.rxType) + fixed1616Text(r.rxJitter)
           + ntpText(r.srNtpSeconds, r.srNtpFraction) + fixed1616Text(r.srRtpTime)
           + QString::number(double(r.rrLost >> 24) * 100.0 / 256.0, 'f', 2) + ntpText(r.rrLsr >> 16, r.rrLsr << 16)
           + fixed1616Text(r.rrDlsr);
}

QString jbufText(const TReportDecJBuf &r)
{
    const double loss = lossPercent(r.lost, r.decoded);
    // Written as a negated comparison so that NaN traps as well as a negative loss; loss < 0.0
    // would be false for NaN and let it through.
    if (!(loss >= 0.0))
        __builtin_trap();
    return fieldsText({r.jitter, r.size, r.load, r.decoded, r.lost}) + fixedText(fixed1616Ms(r.jitter), 2)
           + fixedText(r.size * 0.125, 2) + fixedText(loss, 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no selector, and size - 1 would wrap round.
    if (size == 0)
        return 0;
    const QByteArray payload(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    QString sink;
    // The remainder gives every selector byte a record: 0, 4 and 8 all reach LCP, while 3 and 7
    // fall to the jitter buffer.
    switch (data[0] % 4) {
    case 0:
        // The type, size, reader and text function in a call must all belong to the same record.
        sink = checkRecord<TReportNetLcp>(payload, NetLcpSize, readLcp, lcpText);
        break;
    case 1:
        sink = checkRecord<TReportNetTcp>(payload, NetTcpSize, readTcp, tcpText);
        break;
    case 2:
        sink = checkRecord<TReportNetRtp>(payload, NetRtpSize, readRtp, rtpText);
        break;
    default:
        sink = checkRecord<TReportDecJBuf>(payload, DecJBufSize, readDecJBuf, jbufText);
        break;
    }
    Q_UNUSED(sink);
    return 0;
}
