/*
 * Decodes the per-channel records of a connection, an RTP stream and a jitter buffer, and formats
 * their values for display. The readers share one pattern: refuse a short payload, fill a local
 * record from fixed offsets, then assign it whole to the output. The text functions keep no state
 * and work on single raw values, so they can be called in any order.
 */
#include "reports/net/treportnetch.h"

#include "reports/common/treportfmt.h"

bool readLcp(const QByteArray &payload, TReportNetLcp &out)
{
    if (payload.size() < NetLcpSize)
        return false;
    const TRecordReader r(payload);
    TReportNetLcp v;
    v.localIp = r.u32(0);
    v.peerIp = r.u32(4);
    v.localPort = r.u16(8);
    v.peerPort = r.u16(10);
    v.state = r.u16(12);
    v.sendSize = r.u16(14);
    v.sendUsed = r.u16(16);
    // The 16-bit fields end at byte 18 and this one starts at 20; the two bytes between are not
    // read.
    v.connections = r.u32(20);
    v.delay = r.u32(24);
    v.dataTxPackets = r.u32(28);
    v.dataTxBytes = r.u32(32);
    v.retransmits = r.u32(36);
    v.retransmitTimer = r.u32(40);
    v.dataRxPackets = r.u32(44);
    v.dataRxBytes = r.u32(48);
    v.audioTxPackets = r.u32(52);
    v.audioTxBytes = r.u32(56);
    v.audioRxPackets = r.u32(60);
    v.audioRxBytes = r.u32(64);
    v.audioLost = r.u32(68);
    out = v;
    return true;
}

QString lcpStateText(quint16 state)
{
    switch (state) {
    case 0: return QStringLiteral("Listen");
    case 1: return QStringLiteral("SynSent");
    case 2: return QStringLiteral("Connected");
    // Any value above 2 counts as an error state.
    default: return QStringLiteral("Error");
    }
}

bool readTcp(const QByteArray &payload, TReportNetTcp &out)
{
    if (payload.size() < NetTcpSize)
        return false;
    const TRecordReader r(payload);
    TReportNetTcp v;
    v.localIp = r.u32(0);
    v.peerIp = r.u32(4);
    v.delay = r.u32(8);
    // This timer takes 16 bits here but 32 in the LCP record, so the offsets of the two readers
    // cannot be shared.
    v.retransmitTimer = r.u16(12);
    v.localPort = r.u16(14);
    v.peerPort = r.u16(16);
    v.state = r.u16(18);
    v.rxSize = r.u16(20);
    v.rxUsed = r.u16(22);
    v.txSize = r.u16(24);
    v.txUsed = r.u16(26);
    v.connections = r.u32(28);
    v.txBytes = r.u32(32);
    v.txPackets = r.u32(36);
    v.rxBytes = r.u32(40);
    v.rxPackets = r.u32(44);
    v.rxErrors = r.u32(48);
    v.ackErrors = r.u32(52);
    v.retransmits = r.u32(56);
    out = v;
    return true;
}

bool readRtp(const QByteArray &payload, TReportNetRtp &out)
{
    if (payload.size() < NetRtpSize)
        return false;
    const TRecordReader r(payload);
    TReportNetRtp v;
    v.peerIp = r.u32(0);
    // Ports and payload types fill 32 bits each in this record, unlike the 16-bit ports of the two
    // above; endpointText32 takes its port in that width. The fields run in four blocks: sending
    // from 0, receiving from 28, the receiver report from 64 and the sender report from 84.
    v.peerPort = r.u32(4);
    v.txSsrc = r.u32(8);
    v.txType = r.u32(12);
    v.txSeq = r.u32(16);
    v.txPackets = r.u32(20);
    v.txBytes = r.u32(24);
    v.localIp = r.u32(28);
    v.localPort = r.u32(32);
    v.rxSsrc = r.u32(36);
    v.rxType = r.u32(40);
    v.rxSeq = r.u32(44);
    v.rxPackets = r.u32(48);
    v.rxLost = r.u32(52);
    v.rxJitter = r.u32(56);
    v.rxBytes = r.u32(60);
    v.rrLost = r.u32(64);
    v.rrHighestSeq = r.u32(68);
    v.rrJitter = r.u32(72);
    v.rrLsr = r.u32(76);
    v.rrDlsr = r.u32(80);
    v.srNtpSeconds = r.u32(84);
    v.srNtpFraction = r.u32(88);
    v.srRtpTime = r.u32(92);
    v.srPackets = r.u32(96);
    v.srOctets = r.u32(100);
    out = v;
    return true;
}

bool readDecJBuf(const QByteArray &payload, TReportDecJBuf &out)
{
    if (payload.size() < DecJBufSize)
        return false;
    const TRecordReader r(payload);
    TReportDecJBuf v;
    v.jitter = r.u32(0);
    v.size = r.u32(4);
    v.load = r.u32(8);
    v.decoded = r.u32(12);
    v.lost = r.u32(16);
    out = v;
    return true;
}

double lossPercent(quint32 lost, quint32 decoded)
{
    // The base is the decoded count alone, not decoded plus lost: 5 lost against 200 decoded give
    // 2.5. With nothing decoded yet the result is 0, which avoids a division by zero.
    return decoded ? double(lost) / double(decoded) * 100.0 : 0.0;
}

QString endpointText32(quint32 ip, quint32 port)
{
    return ipText(ip) + QStringLiteral(" [") + QString::number(port) + QStringLiteral("]");
}

QString streamText(quint32 ssrc, quint32 type)
{
    // The source identifier is in lower-case hex without leading zeros, the type in decimal:
    // 0x00AB and 8 give "0xab [8]".
    return QStringLiteral("0x") + QString::number(ssrc, 16) + QStringLiteral(" [") + QString::number(type)
        + QStringLiteral("]");
}

QString fixed1616Text(quint32 v)
{
    // The high half is the whole part and the low half counts 1/65536ths: 0x00018000 gives 1 +
    // 32768/65536, shown as 1.5000.
    return QString::number(double(v & 0xFFFF) / 65536.0 + double(v >> 16), 'f', 4);
}

QString secondsText(quint32 v)
{
    // The input is in units of 1/65536 s, so 98304 gives 1.500.
    return QString::number(double(v) / 65536.0, 'f', 3);
}

QString msAsSecondsText(quint32 ms)
{
    return QString::number(double(ms) / 1000.0, 'f', 3);
}

QString ntpText(quint32 seconds, quint32 fraction)
{
    // Years and months have fixed mean lengths in seconds, so the split is plain arithmetic, not a
    // calendar. NTP time counts from 1900, hence the offset on the year; the other parts are whole
    // units elapsed and start at 0. For example, 34276730 seconds are one year, month, day, hour,
    // minute and second, giving 1901:1:1:1:1:1.
    const quint32 Year = 31556926, Month = 2629743, Day = 86400;
    const quint32 y = seconds / Year + 1900;
    quint32 r = seconds % Year;
    const quint32 mo = r / Month;
    r %= Month;
    const quint32 d = r / Day;
    r %= Day;
    const quint32 h = r / 3600;
    const quint32 mi = (r % 3600) / 60;
    const quint32 s = r % 60;
    // Scales the 32-bit fraction to ten-thousandths of a second: 2147483648, half a second, gives
    // 5000. Using double avoids the overflow a 32-bit product would have.
    const quint32 f = quint32(double(fraction) * 10000.0 / 4294967295.0);
    return QStringLiteral("%1:%2:%3:%4:%5:%6,%7").arg(y).arg(mo).arg(d).arg(h).arg(mi).arg(s).arg(f);
}
