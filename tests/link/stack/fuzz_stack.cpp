// A stateful driver of the stack: the input is a sequence of operations
// (frame from the peer, fast tick, slow tick, host write, host read, link
// change, RTP control), each a kind byte followed by its data.
#include "tests/harness/stackharness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace harness;

// Each operation takes its kind from one byte modulo 8 and its parameters from the bytes that
// follow, so a kind byte of 9 is a TCP segment just like 1. The rig is new for each input, and
// what the stack wrote during one operation sets the acknowledgement number of the next segment.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool clockSet = false;
    // Installed once per process, so later inputs do not set the clock back here.
    if (!clockSet) {
        installClock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0, 0)));
        clockSet = true;
    }
    Rig r;
    r.linkUp();
    // An ARP reply gives the stack the peer's hardware address before the first operation.
    r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
    size_t at = 0;
    quint32 stackNext = 0; // the sequence after the stack's latest segment
    // Past the end of the input this yields 0 and does not advance, so a cut-off operation still
    // runs, with zeros for its missing fields.
    auto byte = [&]() -> quint8 { return at < size ? data[at++] : 0; };
    while (at < size) {
        quint8 op = byte();
        switch (op % 8) {
        case 0: { // a raw frame
            quint16 n = quint16((byte() << 8) | byte()) % 1600;
            n = quint16(qMin<size_t>(n, size - at));
            r.deliver(QByteArray(reinterpret_cast<const char *>(data + at), n));
            at += n;
            break;
        }
        case 1: { // a TCP segment from the peer with a valid checksum
            quint8 flags = byte();
            quint32 seqDelta = byte();
            quint16 n = quint16(byte() * 8);
            n = quint16(qMin<size_t>(n, size - at));
            QByteArray payload(reinterpret_cast<const char *>(data + at), n);
            at += n;
            QByteArray opt;
            // Bit 0x40 lies above the six TCP flags, so it is free to ask for a maximum segment
            // size option (kind 2, length 4, two value bytes).
            if (flags & 0x40)
                opt = QByteArray::fromHex("0204") + QByteArray(1, char(byte())) + QByteArray(1, char(byte()));
            quint32 ackBase = stackNext;
            // A seqDelta of 8 lands exactly on peerSeq; 0 is 8 behind it and 255 is 247 ahead. The
            // acknowledgement is 0 to 3 past stackNext.
            r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq + seqDelta - 8, ackBase + (byte() % 4),
                                                quint8(flags & 0x3F), quint16(byte() << 4), opt, payload)));
            // A SYN restarts the peer's numbering at its own sequence plus one; other segments
            // advance it by their payload, whatever seqDelta was.
            if (flags & 0x02)
                r.peerSeq = r.peerSeq + seqDelta - 8 + 1;
            else
                r.peerSeq += quint32(payload.size());
            break;
        }
        case 2:
            r.fastTicks(1 + byte() % 16);
            break;
        case 3:
            advanceMs(1000);
            r.slowTick();
            break;
        case 4: { // a host write
            quint16 n = quint16(((byte() << 8) | byte()) % 1600);
            QByteArray m(n, char(op));
            r.stack->tcpWriteMessage(0, 2, reinterpret_cast<const quint8 *>(hostMessage(m).constData()));
            break;
        }
        case 5: { // link changes
            quint8 b = byte();
            r.driver.up = b & 1;
            r.stack->driverStatus();
            r.loop.up = (b & 2) != 0;
            r.stack->loopStatus();
            r.driver.refuse = (b & 4) != 0;
            break;
        }
        // Opening and sending use b % 7, but the addresses always go to 5, so only some values
        // line up: 68 (0x44) opens 5, points it at the peer and sends on it.
        case 6: { // RTP control and send
            quint8 b = byte();
            r.stack->rtpOpen(0, quint8(b % 7), (b & 0x80) != 0);
            quint8 pt;
            quint32 ssrc;
            r.stack->rtpLocal(0, 5, &pt, &ssrc);
            r.stack->rtpRemote(0, 5, (b & 0x40) ? PeerIp : 0, 98, 1 + byte());
            quint16 n = quint16(byte() * 7);
            r.stack->rtpSend(0, quint8(b % 7), reinterpret_cast<const quint8 *>(hostMessage(QByteArray(n, 'r')).constData()));
            break;
        }
        case 7: { // statistics with a little room
            quint8 kind = byte() % 24;
            quint8 buf[400] = {};
            buf[0] = byte() % 4;
            quint16 len = 0;
            quint16 room = quint16(byte() * 2);
            r.stack->statistics(kind, 0, buf, room, &len);
            if (len > room)
                __builtin_trap();
            break;
        }
        }
        // SYN and FIN take up a sequence number: an empty SYN at 1000 makes stackNext 1001. Resets
        // are skipped, and the last matching frame wins.
        for (const QByteArray &f : r.driver.written) {
            Parsed p = parse(f);
            if (p.ok && p.proto == 6 && !(p.flags & 0x04))
                stackNext = p.seq + quint32(p.payload.size()) + ((p.flags & 0x03) ? 1 : 0);
        }
        // Emptied so that the next scan sees only the next operation's frames.
        r.driver.written.clear();
        if (r.host.messages.size() > 64)
            r.host.messages.clear();
    }
    // The message count covers only those since the list was last emptied above.
    if (getenv("FUZZ_STACK_TRACE"))
        fprintf(stderr, "state %d messages %d rtp %d\n", r.stack->tcpSessions()->state(0, 2), r.host.messages.size(),
                int(r.stack->rtp()->isConnected(0, 5)));
    return 0;
}
