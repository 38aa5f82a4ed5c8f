/*
 * Makes up plausible statistics and packs them into the binary records a client reads. A request
 * passes answer(), which logs it, picks the decoder or channel path, and for channels takes the
 * connection from the payload; the record builders then advance that connection's saved state and
 * write it out. State lives in hashes and is created with its default values on first use, so no
 * setup call is needed, and a reset just stores a fresh default. Since reading moves the counters,
 * two reads in a row give different records.
 */
#include "emulator/temustatsch.h"

#include "emulator/temudevice.h"
#include "emulator/temulog.h"

#include <QDateTime>
#include "emulator/temubytes.h"

namespace {

constexpr quint16 ChModuleNet = 17;
constexpr quint16 ChModuleHdlc = 18;
constexpr quint16 ChModuleDecoder = 24;
constexpr quint8 ChKindFirst = 9;
constexpr quint8 ChKindLast = 14;
constexpr quint8 Decoders = 8;
constexpr quint32 NtpFromUnix = 2208988800u;

quint32 chAddress(int a, int b, int c, int d)
{
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

// The controller's own address on a network, and a peer's.
quint32 chOwnAddress(quint16 module)
{
    return module == ChModuleNet ? chAddress(192, 168, 1, 3) : chAddress(172, 16, 0, 3);
}

quint32 chPeerAddress(quint16 module, quint8 channel)
{
    return module == ChModuleNet ? chAddress(192, 168, 1, 20 + channel) : chAddress(172, 16, 0, 2);
}

// Connections each kind names: LCP 0, TCP 0-2, RTP 0-5.
int chConnectionsOf(quint8 kind)
{
    // Kinds come in pairs, the odd one reading and the even one after it resetting. The default
    // stands for 13 and 14, as handlesConnection() admits nothing above.
    switch (kind) {
    case 9:
    case 10: return 1;
    case 11:
    case 12: return 3;
    default: return 6;
    }
}

} // namespace

TEmuStatsCh &TEmuStatsCh::of(TEmuDevice *device)
{
    // The device's child list serves as the registry: the constructor makes the object a child of
    // the device, so the next call finds it here and its counters carry on.
    TEmuStatsCh *s = device->findChild<TEmuStatsCh *>(QString(), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TEmuStatsCh(device);
    return *s;
}

bool TEmuStatsCh::handlesConnection(quint8 kind)
{
    return kind >= ChKindFirst && kind <= ChKindLast;
}

bool TEmuStatsCh::handlesChannel(const TEmuHeader &h)
{
    return (h.module == ChModuleNet || h.module == ChModuleHdlc) && handlesConnection(h.kind);
}

bool TEmuStatsCh::handlesDecoder(const TEmuHeader &h)
{
    return h.module == ChModuleDecoder && h.kind <= 1;
}

TEmuStatsCh::TEmuStatsCh(TEmuDevice *device) : QObject(device), device(device)
{
    // Starts the time base of the RTP timestamps in rtpRecord().
    clock.start();
}

QByteArray TEmuStatsCh::answer(const TEmuHeader &h, const QByteArray &payload)
{
    // Logged ahead of the checks, so requests that get an empty answer show up as well.
    EmuLog::statsRequest(h.module, h.kind, h.index, payload);

    if (h.module == ChModuleDecoder) {
        // Checked before the hash is touched, since decs[] would create an entry for any index.
        if (h.index >= Decoders)
            return QByteArray();
        Dec &s = decs[h.index];
        // Kind 0 clears the decoder and has no payload in its answer; any other kind is treated as
        // a read, so handlesDecoder() must have accepted the header.
        if (h.kind == 0) {
            s = Dec();
            return QByteArray();
        }
        return decRecord(s);
    }
    // A channel request names its connection; without one there is nothing
    // to answer, and an unknown connection gets its byte alone.
    if (payload.isEmpty())
        return QByteArray();
    const quint8 connection = quint8(payload.at(0));
    // For example, kind 11 knows connections 0 to 2, so a request for connection 3 gets the single
    // byte 03 and creates no state.
    if (connection >= chConnectionsOf(h.kind))
        return QByteArray(1, char(connection));
    return channelAnswer(h, connection);
}

QByteArray TEmuStatsCh::channelAnswer(const TEmuHeader &h, quint8 connection)
{
    // Module 17, channel 2, connection 1 gives 0x00110201. The kind is not part of the key because
    // LCP, TCP and RTP each have their own hash.
    const quint32 k = key(h.module, h.index, connection);
    QByteArray out(1, char(connection));
    switch (h.kind) {
    case 9:
        out += lcpRecord(h.module, h.index, lcps[k]);
        return out;
    case 11:
        out += tcpRecord(h.module, h.index, connection, tcps[k]);
        return out;
    case 13:
        out += rtpRecord(h.module, h.index, connection, rtps[k]);
        return out;
    case 10:
        // The fresh state starts at 0 again, so after a reset the link needs two reads to show as
        // connected.
        lcps[k] = Lcp();
        return QByteArray();
    case 12:
        tcps[k] = Tcp();
        return QByteArray();
    default:
        rtps[k] = Rtp();
        return QByteArray();
    }
}

QByteArray TEmuStatsCh::lcpRecord(quint16 module, quint8 channel, Lcp &s)
{
    // Connected most of the time; now and then the peer goes away and the
    // connection is made again.
    if (s.state == 2 && EmuBytes::some(20) == 0)
        s.state = 0;
    else if (s.state < 2 && ++s.state == 2)
        ++s.connections;
    // One packet count serves both directions, and bytes are that count times a size of at least
    // 40, so packet and byte totals stay believable together.
    const quint32 n = 1 + EmuBytes::some(20);
    s.dataTx += n;
    s.dataTxBytes += n * (40 + EmuBytes::some(200));
    s.dataRx += n;
    s.dataRxBytes += n * (40 + EmuBytes::some(200));
    s.retransmits += EmuBytes::some(2);
    // Audio grows by a fixed step of 50 packets and 8600 bytes per direction on each read,
    // whatever the time between reads.
    s.audioTx += 50;
    s.audioTxBytes += 50 * 172;
    s.audioRx += 50;
    s.audioRxBytes += 50 * 172;
    s.audioLost += EmuBytes::some(3);

    QByteArray b;
    EmuBytes::putU32(b, chOwnAddress(module));
    EmuBytes::putU32(b, chPeerAddress(module, channel));
    EmuBytes::putU16(b, 5000 + channel);
    EmuBytes::putU16(b, 5000);
    EmuBytes::putU16(b, s.state);
    EmuBytes::putU16(b, 2048);                 // send buffer size
    EmuBytes::putU16(b, EmuBytes::some(2049));       // used
    EmuBytes::putU16(b, 0);
    EmuBytes::putU32(b, s.connections);
    EmuBytes::putU32(b, 0x00000400u + EmuBytes::some(0x4000)); // mean delay, 16.16 s
    EmuBytes::putU32(b, s.dataTx);
    EmuBytes::putU32(b, s.dataTxBytes);
    EmuBytes::putU32(b, s.retransmits);
    EmuBytes::putU32(b, 200 + EmuBytes::some(800));  // retransmission timer, ms
    EmuBytes::putU32(b, s.dataRx);
    EmuBytes::putU32(b, s.dataRxBytes);
    EmuBytes::putU32(b, s.audioTx);
    EmuBytes::putU32(b, s.audioTxBytes);
    EmuBytes::putU32(b, s.audioRx);
    EmuBytes::putU32(b, s.audioRxBytes);
    EmuBytes::putU32(b, s.audioLost);
    return b;
}

QByteArray TEmuStatsCh::tcpRecord(quint16 module, quint8 channel, quint8 connection, Tcp &s)
{
    // Connected, with a short round of closing and opening again now and then.
    if (s.state == 4 && EmuBytes::some(30) == 0)
        s.state = 7;
    else if (s.state != 4 && ++s.state >= 10) {
        // A closing round shows 7, 8 and 9 on successive reads; the next step reaches 10, which
        // wraps to 4 and counts one more connection.
        s.state = 4;
        ++s.connections;
    }
    const quint32 n = 1 + EmuBytes::some(10);
    s.tx += n;
    s.txBytes += n * (8 + EmuBytes::some(300));
    s.rx += n;
    s.rxBytes += n * (8 + EmuBytes::some(300));
    // The comparison yields 0 or 1, so an error counter rises by at most one per read.
    s.rxErrors += EmuBytes::some(10) == 0;
    s.ackErrors += EmuBytes::some(10) == 0;
    s.retransmits += EmuBytes::some(4) == 0;

    QByteArray b;
    EmuBytes::putU32(b, chOwnAddress(module));
    EmuBytes::putU32(b, chPeerAddress(module, channel));
    EmuBytes::putU32(b, 0x00000100u + EmuBytes::some(0x2000)); // delay, 16.16 s
    EmuBytes::putU16(b, 100 + EmuBytes::some(900));            // retransmission timer, ms
    EmuBytes::putU16(b, 4001 + connection);
    // Channels are eight ports apart, which leaves room for the three connections: channel 2,
    // connection 1 gives 49169, facing port 4002 above.
    EmuBytes::putU16(b, 49152 + channel * 8 + connection);
    EmuBytes::putU16(b, s.state);
    EmuBytes::putU16(b, 1460);
    EmuBytes::putU16(b, EmuBytes::some(1461));
    EmuBytes::putU16(b, 1460);
    EmuBytes::putU16(b, EmuBytes::some(1461));
    EmuBytes::putU32(b, s.connections);
    EmuBytes::putU32(b, s.txBytes);
    EmuBytes::putU32(b, s.tx);
    EmuBytes::putU32(b, s.rxBytes);
    EmuBytes::putU32(b, s.rx);
    EmuBytes::putU32(b, s.rxErrors);
    EmuBytes::putU32(b, s.ackErrors);
    EmuBytes::putU32(b, s.retransmits);
    return b;
}

QByteArray TEmuStatsCh::rtpRecord(quint16 module, quint8 channel, quint8 connection, Rtp &s)
{
    // A zero ssrcTx marks a stream not yet started. The 1 + keeps the drawn identifiers off zero,
    // so they stay the same from read to read until a reset clears them.
    if (!s.ssrcTx) {
        s.ssrcTx = 1 + EmuBytes::some(0xFFFFFFFEu);
        s.ssrcRx = 1 + EmuBytes::some(0xFFFFFFFEu);
        s.txSeq = EmuBytes::some(65536);
        s.rxSeq = EmuBytes::some(65536);
    }
    const quint32 sent = 40 + EmuBytes::some(20), got = 40 + EmuBytes::some(20), lost = EmuBytes::some(3);
    // Sequence numbers are 16 bits wide and wrap: 65530 plus 50 packets gives 44. The packet total
    // beside it keeps counting.
    s.txSeq = (s.txSeq + sent) & 0xFFFF;
    s.tx += sent;
    s.txBytes += sent * 172;
    // Lost packets used up sequence numbers at the sender, so the highest number received moves on
    // by them too.
    s.rxSeq = (s.rxSeq + got + lost) & 0xFFFF;
    s.rx += got;
    s.rxLost += lost;
    s.rxBytes += got * 172;

    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const quint32 ntpSeconds = quint32(ms / 1000) + NtpFromUnix;
    // Turns milliseconds into a binary fraction of a second: 500 ms becomes 0x80000000.
    const quint32 ntpFraction = quint32((quint64(ms % 1000) << 32) / 1000);
    const quint32 port = 30000 + quint32(channel) * 10 + connection * 2;
    const quint32 jitter = EmuBytes::some(0x00010000u);

    QByteArray b;
    // Sent stream.
    EmuBytes::putU32(b, chPeerAddress(module, channel));
    EmuBytes::putU32(b, port);
    EmuBytes::putU32(b, s.ssrcTx);
    EmuBytes::putU32(b, 96 + connection);
    EmuBytes::putU32(b, s.txSeq);
    EmuBytes::putU32(b, s.tx);
    EmuBytes::putU32(b, s.txBytes);
    // Received stream.
    EmuBytes::putU32(b, chOwnAddress(module));
    EmuBytes::putU32(b, port);
    EmuBytes::putU32(b, s.ssrcRx);
    EmuBytes::putU32(b, 96 + connection);
    EmuBytes::putU32(b, s.rxSeq);
    EmuBytes::putU32(b, s.rx);
    EmuBytes::putU32(b, s.rxLost);
    EmuBytes::putU32(b, jitter);
    EmuBytes::putU32(b, s.rxBytes);
    // Receiver report block: fraction lost in the top byte, cumulative lost below.
    const quint32 fraction = s.rx ? qMin<quint32>(255, lost * 256 / (got + lost)) : 0;
    // The fraction covers only this read's interval, in 256ths: 50 received and 2 lost give 512 /
    // 52 = 9. The total below it is masked to 24 bits so that it cannot spill into the fraction.
    EmuBytes::putU32(b, (fraction << 24) | (s.rxLost & 0x00FFFFFFu));
    EmuBytes::putU32(b, s.rxSeq);
    EmuBytes::putU32(b, jitter);
    // This is the middle half of the 64-bit NTP time, the low 16 bits of the seconds followed by
    // the top 16 of the fraction. It has to agree with the one-second delay in the next field.
    EmuBytes::putU32(b, ((ntpSeconds - 1) << 16) | (ntpFraction >> 16)); // LSR: the report a second ago
    EmuBytes::putU32(b, 0x00010000u);                                     // DLSR: one second
    // Sender information.
    EmuBytes::putU32(b, ntpSeconds);
    EmuBytes::putU32(b, ntpFraction);
    // Elapsed milliseconds times 8, so one second adds 8000; the cast lets the value wrap at 32
    // bits as RTP timestamps do.
    EmuBytes::putU32(b, quint32(clock.elapsed() * 8)); // 8 kHz RTP clock
    EmuBytes::putU32(b, s.tx);
    EmuBytes::putU32(b, s.txBytes);
    return b;
}

QByteArray TEmuStatsCh::decRecord(Dec &s)
{
    // Unlike the channel records, a decoder record has no connection byte in front, as the
    // header's index already names the decoder.
    const quint32 got = 40 + EmuBytes::some(20), lost = EmuBytes::some(3);
    s.decoded += got;
    s.lost += lost;
    QByteArray b;
    EmuBytes::putU32(b, EmuBytes::some(0x00000800u));     // jitter, 16.16 s (up to about 31 ms)
    EmuBytes::putU32(b, 480);                       // 60 ms
    EmuBytes::putU32(b, 160 + EmuBytes::some(160));       // 20 to 40 ms
    EmuBytes::putU32(b, s.decoded);
    EmuBytes::putU32(b, s.lost);
    return b;
}
