/*
 * Builds byte-exact Ethernet, ARP, IPv4, TCP and UDP frames, parses frames back into fields, and
 * drives a network stack under test as its scripted peer. The rig feeds frames into fake devices,
 * calls the stack's read, tick and status entry points by hand, and collects what the stack wrote.
 * Time comes from one process-wide clock that moves only when told to, so timer behaviour is
 * repeatable. A session has to be connected first, because the later peer sends and
 * acknowledgements continue from the sequence numbers the handshake leaves.
 */
#include "tests/harness/stackharness.h"

#include <cstring>

namespace harness {

// The value is invalid until a clock is installed, which is how the rig's constructor tells
// whether a test has already chosen a start time.
QDateTime &clockNow()
{
    static QDateTime now;
    return now;
}

QDateTime testClock()
{
    return clockNow();
}

void installClock(const QDateTime &start)
{
    clockNow() = start;
    nwSetClock(testClock);
}

void advanceMs(int ms)
{
    clockNow() = clockNow().addMSecs(ms);
}

namespace {
// Network order, high byte first: 0x0800 is stored as 08 00. The array must already reach at + 1.
void put16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void put32(QByteArray &b, int at, quint32 v)
{
    put16(b, at, quint16(v >> 16));
    put16(b, at + 2, quint16(v));
}
quint16 get16(const QByteArray &b, int at) { return quint16((quint8(b[at]) << 8) | quint8(b[at + 1])); }
quint32 get32(const QByteArray &b, int at) { return (quint32(get16(b, at)) << 16) | get16(b, at + 2); }
const quint8 *bytes(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }
} // namespace

QByteArray ethFrame(const QByteArray &dst, const QByteArray &src, quint16 type, const QByteArray &payload)
{
    QByteArray f = dst + src;
    f.append(char(type >> 8)).append(char(type));
    return f + payload;
}

// `frag` goes unchanged into the flags and fragment offset field. The identification is fixed, so
// pieces built by separate calls with the same addresses and protocol belong to one datagram.
QByteArray ipPacket(quint32 src, quint32 dst, quint8 proto, const QByteArray &payload, quint16 frag)
{
    QByteArray h(20, '\0');
    h[0] = 0x45;
    put16(h, 2, quint16(20 + payload.size()));
    put16(h, 4, 0x1234);
    put16(h, 6, frag);
    h[8] = 64;
    h[9] = char(proto);
    put32(h, 12, src);
    put32(h, 16, dst);
    // The checksum comes last, over a header whose checksum field is still zero.
    put16(h, 10, nwChecksum(0, bytes(h), 20));
    return h + payload;
}

QByteArray tcpSegment(quint32 src, quint32 dst, quint16 sport, quint16 dport, quint32 seq, quint32 ack, quint8 flags,
                      quint16 window, const QByteArray &options, const QByteArray &data)
{
    QByteArray opt = options;
    while (opt.size() % 4)
        opt.append('\0');
    QByteArray h(20, '\0');
    put16(h, 0, sport);
    put16(h, 2, dport);
    put32(h, 4, seq);
    put32(h, 8, ack);
    // The data offset counts 32-bit words in the high nibble, hence the padding above: a 4-byte
    // MSS option gives 24 / 4 = 6, stored as 0x60.
    h[12] = char(((20 + opt.size()) / 4) << 4);
    h[13] = char(flags);
    put16(h, 14, window);
    QByteArray seg = h + opt + data;
    put16(seg, 16, nwChecksum(nwPseudoHeader(src, dst, 6, quint16(seg.size())), bytes(seg), quint16(seg.size())));
    return seg;
}

QByteArray udpDatagram(quint32 src, quint32 dst, quint16 sport, quint16 dport, const QByteArray &data, bool checksum)
{
    QByteArray d(8, '\0');
    put16(d, 0, sport);
    put16(d, 2, dport);
    put16(d, 4, quint16(8 + data.size()));
    d += data;
    if (checksum) {
        quint16 c = nwChecksum(nwPseudoHeader(src, dst, 17, quint16(d.size())), bytes(d), quint16(d.size()));
        // In UDP over IPv4 a zero field means that no checksum was sent, so a computed zero goes
        // out as 0xFFFF.
        put16(d, 6, c ? c : 0xFFFF);
    }
    return d;
}

QByteArray arpPacket(quint16 op, const QByteArray &senderMac, quint32 senderIp, const QByteArray &targetMac, quint32 targetIp)
{
    QByteArray p(8, '\0');
    put16(p, 0, 1);
    put16(p, 2, 0x0800);
    p[4] = 6;
    p[5] = 4;
    put16(p, 6, op);
    QByteArray a(4, '\0'), b(4, '\0');
    put32(a, 0, senderIp);
    put32(b, 0, targetIp);
    return p + senderMac + a + targetMac + b;
}

QByteArray peerIpFrame(quint8 proto, const QByteArray &transport, quint32 src, quint32 dst)
{
    return ethFrame(DriverMac, PeerMac, 0x0800, ipPacket(src, dst, proto, transport));
}

QByteArray lengthPrefixed(const QByteArray &msg)
{
    QByteArray b(2, '\0');
    put16(b, 0, quint16(msg.size()));
    return b + msg;
}

QByteArray hostMessage(const QByteArray &msg)
{
    quint16 len = quint16(msg.size());
    QByteArray b(reinterpret_cast<const char *>(&len), 2);
    return b + msg;
}

// `ok` stays false for a short frame, an unknown type or a bad IP length, though fields read
// before that point keep their values. A wrong checksum does not clear it; it shows only in the
// checksum flags.
Parsed parse(const QByteArray &f)
{
    Parsed p;
    if (f.size() < 14)
        return p;
    p.dstMac = f.left(6);
    p.srcMac = f.mid(6, 6);
    p.type = get16(f, 12);
    if (p.type == 0x0806) {
        if (f.size() < 14 + 28)
            return p;
        // Offsets count from the frame start: the operation is at 14 + 6, the sender address at 14
        // + 14 and the target address at 14 + 24.
        p.arpOp = get16(f, 20);
        p.arpSender = get32(f, 28);
        p.arpTarget = get32(f, 38);
        p.ok = true;
        return p;
    }
    if (p.type != 0x0800 || f.size() < 34)
        return p;
    QByteArray ipb = f.mid(14);
    quint16 total = get16(ipb, 2);
    if (total > ipb.size() || total < 20)
        return p;
    // Cuts off Ethernet padding, which would otherwise count as payload and spoil the transport
    // checksum.
    ipb.truncate(total);
    // Summing a header together with its stored checksum yields zero when it is intact.
    p.ipChecksumOk = nwChecksum(0, bytes(ipb), 20) == 0;
    p.ipId = get16(ipb, 4);
    p.ttl = quint8(ipb[8]);
    p.proto = quint8(ipb[9]);
    p.src = get32(ipb, 12);
    p.dst = get32(ipb, 16);
    QByteArray t = ipb.mid(20);
    if (p.proto == 6 && t.size() >= 20) {
        p.sport = get16(t, 0);
        p.dport = get16(t, 2);
        p.seq = get32(t, 4);
        p.ack = get32(t, 8);
        int h = (quint8(t[12]) >> 4) * 4;
        p.flags = quint8(t[13]);
        p.window = get16(t, 14);
        p.checksumOk = nwChecksum(nwPseudoHeader(p.src, p.dst, 6, quint16(t.size())), bytes(t), quint16(t.size())) == 0;
        for (int i = 20; i + 3 < h; ) {
            quint8 k = quint8(t[i]);
            if (k == 0)
                break;
            if (k == 1) {
                ++i;
                continue;
            }
            if (k == 2)
                p.mss = get16(t, i + 2);
            // A zero length byte still advances by one, so the loop cannot stall on a malformed
            // option.
            i += quint8(t[i + 1]) ? quint8(t[i + 1]) : 1;
        }
        p.payload = t.mid(h);
    } else if (p.proto == 17 && t.size() >= 8) {
        p.sport = get16(t, 0);
        p.dport = get16(t, 2);
        p.checksumOk = nwChecksum(nwPseudoHeader(p.src, p.dst, 17, quint16(t.size())), bytes(t), quint16(t.size())) == 0;
        p.payload = t.mid(8, get16(t, 4) - 8);
    } else if (p.proto == 1) {
        p.payload = t;
        p.checksumOk = nwChecksum(0, bytes(t), quint16(t.size())) == 0;
    }
    p.ok = true;
    return p;
}

// ---------------------------------------------------------------- Rig

Rig::Rig(bool withDriver) : hasDriver(withDriver)
{
    nwHooksInit();
    nwPoolsInit();
    // A clock installed by the test beforehand is kept, and time carries on from one rig to the
    // next.
    if (!clockNow().isValid())
        installClock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0, 0)));
    loop.loopBack = true;
    loop.up = true;
    stack = nwCreate(&host, withDriver ? &driver : nullptr, &loop);
    host.stack = stack;
    stack->start();
}

Rig::~Rig()
{
    nwDestroy(stack);
}

QList<Parsed> Rig::takeSent()
{
    QList<Parsed> out;
    for (const QByteArray &f : driver.written)
        out << parse(f);
    driver.written.clear();
    return out;
}

void Rig::deliver(const QByteArray &frame)
{
    driver.rx << frame;
    stack->driverRead();
    // Whatever the stack wrote to its loop device is queued there for reading, so it is handed
    // back before returning.
    if (!loop.rx.isEmpty())
        stack->loopRead();
}

void Rig::fastTicks(int n)
{
    for (int i = 0; i < n; ++i) {
        // Time moves before the tick, so 50 ticks make one second. The slow tick leaves the clock
        // alone, and its callers advance it themselves.
        advanceMs(20);
        stack->fastTick();
        if (!loop.rx.isEmpty())
            stack->loopRead();
    }
}

void Rig::slowTick()
{
    stack->slowTick();
}

void Rig::linkUp()
{
    stack->loopStatus();
    driver.up = true;
    stack->driverStatus();
}

bool Rig::connect(quint32 peerIsn, quint16 peerMss, quint16 window)
{
    linkUp();
    // Until the peer's MAC is known the stack asks for it.
    for (int round = 0; round < 4; ++round) {
        // The loop walks a list already taken, so frames the stack writes in answer to a delivery
        // here are seen in the next round.
        for (const Parsed &p : takeSent()) {
            if (p.type == 0x0806 && p.arpOp == 1 && p.arpTarget == PeerIp) {
                deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
            } else if (p.proto == 6 && (p.flags & 0x02)) {
                QByteArray mss;
                if (peerMss) {
                    mss = QByteArray::fromHex("0204");
                    mss.append(char(peerMss >> 8)).append(char(peerMss));
                }
                // A SYN takes one sequence number, so the reply acknowledges p.seq + 1, and with a
                // peerIsn of 1000 the peer's first data byte is 1001.
                deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, peerIsn, p.seq + 1, 0x12, window, mss)));
                peerSeq = peerIsn + 1;
                stackSeq = p.seq + 1;
                lastAck = stackSeq;
                // Drops what the stack sent on completing the handshake, so a test's next take
                // starts with later traffic.
                takeSent();
                return stack->tcpSessions()->isConnected(0, 2);
            }
        }
        advanceMs(1000);
        slowTick();
    }
    return false;
}

void Rig::peerSend(const QByteArray &data, quint8 flags, quint16 window)
{
    deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, peerSeq, lastAck, flags, window, QByteArray(), data)));
    // Advances by the data length alone; a FIN passed in `flags` is not counted.
    peerSeq += quint32(data.size());
}

void Rig::peerAck(quint32 ack, quint16 window, quint8 flags)
{
    // Remembered so that data sent later by the peer repeats this acknowledgement.
    lastAck = ack;
    deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, peerSeq, ack, flags, window)));
}

} // namespace harness
