/*
 * Pushes two kinds of live messages to the RTP peer: oscilloscope samples and traced frames.
 * Requests coming in through take() only switch an index on or off or set its tone; the sending is
 * done by two timers, which run while at least one index of their kind is on. A tick does not
 * stand for one message: it works out from the elapsed time how many are due and sends the
 * difference to the number already sent. A failed send ends the loop for that index and leaves its
 * count alone, so a later tick tries again.
 */
#include "emulator/temustreams.h"

#include "emulator/temudevice.h"
#include "emulator/temulog.h"
#include "emulator/temurtp.h"

#include <QtEndian>

#include <cmath>

namespace {
constexpr quint16 ModuleTrace = 25;
constexpr quint16 ModuleScope = 26;
constexpr quint8 ScopeRun = 0;
constexpr quint8 ScopeGenerator = 1;
// Kinds 0 and 1 arrive as requests, while this one is outgoing and is refused by takeScope().
constexpr quint8 ScopeSamples = 2;
constexpr quint8 TraceSwitch = 0;
constexpr quint8 TraceFrame = 1;
constexpr int MaxCatchUp = 10; // messages sent at once after a stall, per index

// Addresses of the traced LAN conversation: the controller and a host.
const quint8 ControllerMac[6] = {0x02, 0x00, 0x5A, 0x07, 0x40, 0x01};
const quint8 HostMac[6] = {0x02, 0x00, 0x5A, 0x00, 0x00, 0x32};
constexpr quint32 ControllerIp = 0xC0A80103u; // 192.168.1.3
constexpr quint32 HostIp = 0xC0A80132u;       // 192.168.1.50

// Writes in place without a bounds check: the array must already hold at + 2 bytes.
void put16(QByteArray &a, int at, quint16 v)
{
    qToBigEndian<quint16>(v, reinterpret_cast<uchar *>(a.data()) + at);
}

void put32(QByteArray &a, int at, quint32 v)
{
    qToBigEndian<quint32>(v, reinterpret_cast<uchar *>(a.data()) + at);
}

// Ones' complement sum of 16-bit big-endian words, folded; `sum` carries a
// partial sum in.
quint16 checksum(const QByteArray &a, int from, int len, quint32 sum = 0)
{
    const uchar *p = reinterpret_cast<const uchar *>(a.constData()) + from;
    for (int i = 0; i + 1 < len; i += 2)
        sum += quint32(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high half of a word whose low half is zero.
    if (len & 1)
        sum += quint32(p[len - 1] << 8);
    // One fold can carry again, hence the loop: 0x1FFFF becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}
} // namespace

TEmuStreams::TEmuStreams(TEmuDevice *d, QObject *parent) : QObject(parent), device(d)
{
    scopeTimer.setTimerType(Qt::PreciseTimer);
    // Ticking twice per message keeps the lateness of a message small. A tick that finds nothing
    // due sends nothing.
    scopeTimer.setInterval(MessageMs / 2);
    connect(&scopeTimer, &QTimer::timeout, this, &TEmuStreams::slScope);
    traceTimer.setTimerType(Qt::PreciseTimer);
    traceTimer.setInterval(5);
    connect(&traceTimer, &QTimer::timeout, this, &TEmuStreams::slTrace);
}

// The result says whether the module belongs here, not whether the request was valid: a malformed
// one is logged and still returns true.
bool TEmuStreams::take(const TEmuHeader &h, const QByteArray &payload)
{
    if (h.module == ModuleScope)
        takeScope(h, payload);
    else if (h.module == ModuleTrace)
        takeTrace(h, payload);
    else
        return false;
    return true;
}

void TEmuStreams::takeScope(const TEmuHeader &h, const QByteArray &payload)
{
    // Must stay ahead of the array access below, since the index comes straight from the request.
    if (h.index >= Indexes) {
        EmuLog::trace(QStringLiteral("   oscilloscope index %1: no such signal").arg(h.index));
        return;
    }
    Scope &s = scope[h.index];
    if (h.kind == ScopeRun && !payload.isEmpty()) {
        const bool on = payload.at(0) != 0;
        // A start for a signal already running changes nothing and logs no event, so its count and
        // clock carry on.
        if (on && !s.running) {
            s.running = true;
            s.sent = 0;
            s.skipped = 0;
            s.since.start();
            EmuLog::event(QStringLiteral("scope-run %1 1").arg(h.index));
        } else if (!on) {
            // A stop is logged even for an idle signal, then with a count of 0.
            EmuLog::event(QStringLiteral("scope-run %1 0 %2").arg(h.index).arg(s.running ? s.sent : 0));
            s.running = false;
        }
    } else if (h.kind == ScopeGenerator && payload.size() >= 4) {
        // Two little-endian words, frequency then level: E8 03 64 00 sets 1000 and 100. They apply
        // from the next message built, whether or not the signal is running.
        const uchar *p = reinterpret_cast<const uchar *>(payload.constData());
        s.frequency = qFromLittleEndian<quint16>(p);
        s.level = qFromLittleEndian<quint16>(p + 2);
        EmuLog::event(QStringLiteral("scope-gen %1 %2 %3").arg(h.index).arg(s.frequency).arg(s.level));
    } else {
        EmuLog::trace(QStringLiteral("   oscilloscope request not understood"));
    }
    bool any = false;
    for (const Scope &x : scope)
        any = any || x.running;
    if (any && !scopeTimer.isActive()) {
        scopeTimer.start();
        // The first message is due at once, so it is sent here instead of waiting for the first
        // timeout. A signal started while another runs waits for the next tick.
        slScope();
    } else if (!any) {
        scopeTimer.stop();
    }
}

void TEmuStreams::takeTrace(const TEmuHeader &h, const QByteArray &payload)
{
    // A switch needs a valid index and at least one payload byte; the first byte being non-zero
    // means on.
    if (h.kind != TraceSwitch || h.index >= Indexes || payload.isEmpty()) {
        EmuLog::trace(QStringLiteral("   trace request not understood"));
        return;
    }
    Trace &t = trace[h.index];
    const bool on = payload.at(0) != 0;
    if (on && !t.on) {
        t.on = true;
        t.sent = t.base = 0;
        t.rate = -1; // the rate is taken at the next tick
        EmuLog::event(QStringLiteral("trace-switch %1 1").arg(h.index));
    } else if (!on) {
        EmuLog::event(QStringLiteral("trace-switch %1 0 %2").arg(h.index).arg(t.on ? t.sent : 0));
        t.on = false;
    }
    bool any = false;
    for (const Trace &x : trace)
        any = any || x.on;
    if (any && !traceTimer.isActive()) {
        traceTimer.start();
        slTrace();
    } else if (!any) {
        traceTimer.stop();
    }
}

quint32 TEmuStreams::random()
{
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped and 24 bits
    // remain.
    return seed >> 8;
}

// Builds one message of signed 16-bit samples: a sine once the generator is set, otherwise noise
// from -8 to 8. Setting only one of frequency and level gives a flat zero line, as the tone branch
// is taken but the product vanishes.
QByteArray TEmuStreams::samples(Scope &s)
{
    QByteArray out(2 * SamplesPerMessage, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    const bool tone = s.frequency != 0 || s.level != 0;
    for (int i = 0; i < SamplesPerMessage; ++i) {
        qint32 v;
        if (tone) {
            // Frequency counts cycles per 65536 samples, so 1024 gives a period of 64 samples.
            // When the 16-bit phase wraps, a whole number of cycles has passed and the wave
            // continues without a jump.
            const double x = 2.0 * M_PI * double(s.phase) * double(s.frequency) / 65536.0;
            v = qint32(std::lround(double(s.level) * std::sin(x)));
        } else {
            v = qint32(random() % 17) - 8;
        }
        // The level may be as high as 65535, so peaks are clipped to the 16-bit range instead of
        // wrapping to the other sign.
        qToLittleEndian<qint16>(qint16(qBound(-32768, v, 32767)), p + 2 * i);
        s.phase = quint16(s.phase + 1);
    }
    return out;
}

void TEmuStreams::slScope()
{
    for (int i = 0; i < Indexes; ++i) {
        Scope &s = scope[i];
        if (!s.running)
            continue;
        // One message every 20 ms from the start; after a stall the backlog
        // beyond a few messages is skipped, as a controller's buffer would.
        qint64 due = s.since.elapsed() / MessageMs + 1 - s.skipped;
        // With 5 sent and 40 due, 25 are added to skipped and due becomes 15, so ten go out now.
        // The next tick subtracts the same 25 and does not ask for them again.
        if (due - qint64(s.sent) > MaxCatchUp) {
            s.skipped += due - qint64(s.sent) - MaxCatchUp;
            due = qint64(s.sent) + MaxCatchUp;
        }
        while (qint64(s.sent) < due) {
            if (!send(ModuleScope, ScopeSamples, quint8(i), samples(s)))
                break;
            ++s.sent;
        }
    }
}

// Builds a complete Ethernet frame with IPv4 and either UDP or TCP inside, checksums included. Its
// content follows from the number, size and direction alone.
QByteArray TEmuStreams::lanFrame(quint32 seq, int size, bool toController)
{
    // Odd numbers become TCP if the requested size holds the 54 header bytes; the others are UDP.
    const bool tcp = size >= 54 && (seq & 1);
    const int l4 = tcp ? 20 : 8;
    // Sizes too small for the headers are raised: 30 becomes a 42-byte UDP frame without payload.
    size = qBound(14 + 20 + l4, size, 1514);
    QByteArray f(size, '\0');
    // Ethernet
    const quint8 *dst = toController ? ControllerMac : HostMac;
    const quint8 *src = toController ? HostMac : ControllerMac;
    for (int i = 0; i < 6; ++i) {
        f[i] = char(dst[i]);
        f[6 + i] = char(src[i]);
    }
    put16(f, 12, 0x0800);
    // IPv4
    const int ip = 14;
    const int ipLen = size - 14;
    const quint32 from = toController ? HostIp : ControllerIp;
    const quint32 to = toController ? ControllerIp : HostIp;
    f[ip] = char(0x45);
    put16(f, ip + 2, quint16(ipLen));
    put16(f, ip + 4, quint16(seq));
    put16(f, ip + 6, 0x4000);
    f[ip + 8] = char(64);
    f[ip + 9] = char(tcp ? 6 : 17);
    put32(f, ip + 12, from);
    put32(f, ip + 16, to);
    // Computed once the other header fields are in place and while the checksum field itself is
    // still zero.
    put16(f, ip + 10, checksum(f, ip, 20));
    // UDP or TCP, the payload starting with the frame number
    const int t = ip + 20;
    const int segLen = ipLen - 20;
    const quint16 hostPort = 40000, ctlPort = tcp ? 30100 : 5004;
    put16(f, t, toController ? hostPort : ctlPort);
    put16(f, t + 2, toController ? ctlPort : hostPort);
    if (tcp) {
        put32(f, t + 4, 0x10000000u + seq * 1000u);
        put32(f, t + 8, 0x20000000u);
        f[t + 12] = char(5 << 4);
        f[t + 13] = char(0x18); // PSH, ACK
        put16(f, t + 14, 8192);
    } else {
        put16(f, t + 4, quint16(segLen));
    }
    const int data = t + l4;
    // A payload under four bytes carries no frame number and stays zero, as the fill below starts
    // after it.
    if (size - data >= 4)
        put32(f, data, seq);
    for (int i = data + 4; i < size; ++i)
        f[i] = char(quint8(seq + quint32(i)));
    // Checksum over the pseudo-header and the segment.
    quint32 pseudo = (from >> 16) + (from & 0xFFFF) + (to >> 16) + (to & 0xFFFF) + quint32(tcp ? 6 : 17)
                     + quint32(segLen);
    quint16 sum = checksum(f, t, segLen, pseudo);
    // In UDP a checksum of zero means that none was computed, so a real zero is sent as 0xFFFF.
    // TCP has no such rule.
    if (!tcp && sum == 0)
        sum = 0xFFFF;
    put16(f, t + (tcp ? 16 : 6), sum);
    return f;
}

QByteArray TEmuStreams::radioFrame(quint32 seq)
{
    // Gives 2 to 16 bytes: the low byte of the frame number, then at least one random byte.
    const int n = 2 + int(random() % 15);
    QByteArray f(n, '\0');
    f[0] = char(quint8(seq));
    for (int i = 1; i < n; ++i)
        f[i] = char(quint8(random()));
    return f;
}

void TEmuStreams::slTrace()
{
    // The knobs are read at every tick, so a change takes effect while a trace is running.
    const qint64 rate = device->knobs.number("trace-rate");
    const int size = int(device->knobs.number("trace-size"));
    const bool echo = device->knobs.flag("trace-echo");
    for (int i = 0; i < Indexes; ++i) {
        Trace &t = trace[i];
        if (!t.on)
            continue;
        // Counting starts afresh from the frames already sent, otherwise the new rate would be
        // applied to time that passed under the old one. A fresh switch-on gets here through its
        // rate of -1.
        if (t.rate != rate) {
            t.rate = rate;
            t.base = t.sent;
            t.since.start();
        }
        if (rate == 0)
            continue; // held
        // The first frame at once, then `rate` frames a second; a stall
        // skips what it held up beyond a tenth of a second.
        qint64 due = t.base + 1 + t.since.elapsed() * rate / 1000;
        // Rates below 10 would divide to 0 and send nothing, hence the minimum of one.
        const qint64 most = qMax<qint64>(1, rate / 10);
        if (due - qint64(t.sent) > most) {
            t.base = quint32(t.base + (due - qint64(t.sent) - most));
            due = qint64(t.sent) + most;
        }
        while (qint64(t.sent) < due) {
            // The number is shared by all indexes and advances only after a successful send, so
            // failed attempts leave no gaps.
            const quint32 seq = frameSeq;
            const bool lan = i == 2 || i == 3;
            // Without a fixed trace-size the length is 60 to 300 bytes. It matters for LAN frames
            // only; radio frames choose their own.
            const int len = size > 0 ? size : 60 + int(random() % 241);
            const QByteArray frame = lan ? lanFrame(seq, len, i == 2) : radioFrame(seq);
            if (!send(ModuleTrace, TraceFrame, quint8(i), frame))
                break;
            ++frameSeq;
            ++t.sent;
            if (echo)
                EmuLog::event(QStringLiteral("trace-frame %1 %2").arg(i).arg(QString::fromLatin1(frame.toHex())));
        }
    }
}

bool TEmuStreams::send(quint16 module, quint8 kind, quint8 index, const QByteArray &payload)
{
    // Without a connected peer the message is refused here, and the callers stop their loop
    // without counting it.
    if (!device->rtp || !device->rtp->hasPeer())
        return false;
    TEmuHeader h;
    h.module = module;
    h.kind = kind;
    h.index = index;
    h.len = 0;
    h.replyLen = quint16(payload.size());
    QString error;
    return device->rtp->sendStream(h, payload, &error);
}
