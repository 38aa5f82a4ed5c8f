// TCP session 2 against a scripted controller: bring-up, data path, failures.
#include "tests/harness/stackharness.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace harness;

namespace {
// The pointer goes straight into the array's own buffer and holds only while that array lives and
// stays unchanged. A temporary such as raw(hostMessage("x")) lasts until the end of the full
// expression, so it may be an argument of a call but must not be kept.
const quint8 *raw(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

// Brings the link up, plays the peer's ARP reply (opcode 2) so that its hardware address is known,
// and drops what was sent so far. A caller therefore counts frames from zero, with no SYN sent
// yet.
void upWithPeer(Rig &r)
{
    r.linkUp();
    r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
    r.takeSent();
}

// One second on, as the slow timer sees it; what the stack sent meanwhile.
QList<Parsed> afterSecond(Rig &r)
{
    // The clock moves before the tick, so that the handler already finds the second elapsed.
    advanceMs(1000);
    r.slowTick();
    return r.takeSent();
}

// Keeps the frames that parsed and carry IP protocol 6, in the order sent. Tests use it where ARP
// or other traffic may be mixed in; a test that counts takeSent() directly also asserts that
// nothing else went out.
QList<Parsed> tcpOnly(const QList<Parsed> &in)
{
    QList<Parsed> out;
    for (const Parsed &p : in)
        if (p.ok && p.proto == 6)
            out << p;
    return out;
}
} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of its _data twin if there is
// one. The tests build their own Rig, play the peer by hand and read back the frames sent, so they
// share no state. In the Rig, stackSeq stays at the stack's first data byte after the handshake,
// and tests add the bytes sent since; peerSeq moves on with the payload of peerSend(), but not for
// a FIN or for a segment passed to deliver() directly.
class TstStackTcp : public QObject
{
    Q_OBJECT
private slots:
    // Walks through the start in order: ARP request, ARP reply, unanswered SYNs, SYN+ACK,
    // established. The first check allows one frame only, so a SYN sent before the peer's hardware
    // address is known would fail it.
    void bringUp()
    {
        Rig r;
        r.linkUp();
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].type, quint16(0x0806));
        QCOMPARE(out[0].arpOp, quint16(1));
        QCOMPARE(out[0].arpTarget, PeerIp);
        QCOMPARE(out[0].arpSender, OwnIp);
        QCOMPARE(out[0].dstMac, Broadcast);
        QCOMPARE(out[0].srcMac, DriverMac);
        r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));

        // A SYN every second, each with a new initial sequence number.
        QList<quint32> isns;
        // A repeat of the same SYN would fail here: each pass is a fresh attempt, and its number
        // must be missing from the list of earlier ones.
        for (int i = 0; i < 3; ++i) {
            out = afterSecond(r);
            QCOMPARE(out.size(), 1);
            const Parsed &syn = out[0];
            QCOMPARE(syn.dstMac, PeerMac);
            QCOMPARE(syn.proto, quint8(6));
            QCOMPARE(syn.flags, quint8(0x02));
            // The stack announces what it can receive, 1460 bytes: an Ethernet payload of 1500
            // less 20 for the IP header and 20 for the TCP header. What it sends per segment is a
            // separate, lower limit, checked at the end of this test.
            QCOMPARE(syn.mss, quint16(1460));
            QCOMPARE(syn.sport, Port);
            QCOMPARE(syn.dport, Port);
            QCOMPARE(syn.src, OwnIp);
            QCOMPARE(syn.dst, PeerIp);
            QCOMPARE(syn.ttl, quint8(127));
            QVERIFY(syn.checksumOk);
            QVERIFY(syn.ipChecksumOk);
            QVERIFY(!isns.contains(syn.seq));
            isns << syn.seq;
        }
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.stack->tcpPeer(0, 2), 0u);

        // A SYN+ACK (0x12) for the latest SYN. A SYN takes up one sequence number, so the peer
        // acknowledges isns.last() + 1, and its own 5000 must come back as 5001. The option is
        // kind 2, length 4, value 0x05B4, a segment size of 1460.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, 5000, isns.last() + 1, 0x12, 4096,
                                            QByteArray::fromHex("020405b4"))));
        out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x10));
        QCOMPARE(out[0].seq, isns.last() + 1);
        QCOMPARE(out[0].ack, 5001u);
        QCOMPARE(out[0].window, quint16(2048));
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.host.stateCalls.size(), 1);
        QCOMPARE(r.host.stateCalls[0], qMakePair(quint8(0), quint8(2)));
        QCOMPARE(r.host.connectedLog, QList<bool>{true});
        QCOMPARE(r.stack->tcpPeer(0, 2), PeerIp);
        // The peer offered 1460, yet the send size is held at 536.
        QCOMPARE(r.stack->tcpSessions()->sendMss(0, 2), quint16(536));
        // No further SYN once connected.
        QVERIFY(tcpOnly(afterSecond(r)).isEmpty());
    }

    // The column mss also selects the form of the option: above 0 it is the value sent, 0 means no
    // option at all, and -1 means an option whose value is zero. Sizes of 64 and 300 are taken as
    // they are, 1460 is cut to 536, and 10 or 0 is rejected in favour of 536.
    void peerMss_data()
    {
        QTest::addColumn<int>("mss");
        QTest::addColumn<int>("expected");
        QTest::newRow("1460") << 1460 << 536;
        QTest::newRow("none") << 0 << 536;
        QTest::newRow("300") << 300 << 300;
        QTest::newRow("64") << 64 << 64;
        QTest::newRow("implausible 10") << 10 << 536;
        QTest::newRow("zero value") << -1 << 536;
    }
    void peerMss()
    {
        QFETCH(int, mss);
        QFETCH(int, expected);
        Rig r;
        r.linkUp();
        r.takeSent();
        r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
        QList<Parsed> out = afterSecond(r);
        QCOMPARE(out.size(), 1);
        QByteArray opt;
        // The value goes out high byte first: 300 is 0x012C and gives 02 04 01 2C. The negative
        // case puts two one-byte no-ops (01 01) in front, so the parser has to step over them to
        // find the option.
        if (mss > 0)
            opt = QByteArray::fromHex("0204") + QByteArray(1, char(mss >> 8)) + QByteArray(1, char(mss));
        else if (mss < 0)
            opt = QByteArray::fromHex("01010204") + QByteArray(2, '\0');
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, 1, out[0].seq + 1, 0x12, 4096, opt)));
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(int(r.stack->tcpSessions()->sendMss(0, 2)), expected);
    }

    // Option lists that trap a parser which trusts the length byte. A length of 0 would never move
    // it forward, a length of 1 is less than the kind and length bytes themselves, 0xFF points far
    // beyond the header, and in the last row the kind is the final byte with no length after it.
    void malformedOptionsDoNotOverrun_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::newRow("length 0") << QByteArray::fromHex("02000000");
        QTest::newRow("length 1") << QByteArray::fromHex("03010204");
        QTest::newRow("past header") << QByteArray::fromHex("0108ffff");
        QTest::newRow("kind at end") << QByteArray::fromHex("01010102");
    }
    // The damaged options must cost no more than their content: the handshake still completes, and
    // the send size falls back to 536 as if none had been offered.
    void malformedOptionsDoNotOverrun()
    {
        QFETCH(QByteArray, options);
        Rig r;
        r.linkUp();
        r.takeSent();
        r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
        QList<Parsed> out = afterSecond(r);
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, 1, out[0].seq + 1, 0x12, 4096, options)));
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.stack->tcpSessions()->sendMss(0, 2), quint16(536));
    }

    // The offset is added to the stack's initial sequence number. The one right acknowledgement is
    // that number plus 1, so 0 and 2 test both sides of it and 100000 a stale or foreign value.
    void badSynAckGetsReset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::newRow("isn") << 0;
        QTest::newRow("isn+2") << 2;
        QTest::newRow("far") << 100000;
    }
    void badSynAckGetsReset()
    {
        QFETCH(int, offset);
        Rig r;
        r.linkUp();
        r.takeSent();
        r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
        quint32 isn = afterSecond(r)[0].seq;
        quint32 ack = isn + quint32(offset);
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, 1, ack, 0x12, 4096)));
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        // The mask tests the RST bit alone, so the reset may carry other flags. Its sequence
        // number is the rejected ACK value, which is what lets the peer recognise the reset as
        // belonging to its segment.
        QCOMPARE(out[0].flags & 0x04, 0x04);
        QCOMPARE(out[0].seq, ack);
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        // State 0 is closed: the attempt is dropped instead of waiting for a better answer, and
        // the next slow tick starts a new one.
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), 0);
        // It tries again a second later.
        out = afterSecond(r);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x02));
    }

    // The return value 1 means the message was taken and 0 that it was refused; whether anything
    // was sent shows only in takeSent(). Flags 0x18 are PSH and ACK.
    void messageOut()
    {
        Rig r;
        QVERIFY(r.connect());
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("hello"))), 1);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x18));
        QCOMPARE(out[0].seq, r.stackSeq);
        QCOMPARE(out[0].ack, r.peerSeq);
        QCOMPARE(out[0].payload, lengthPrefixed("hello"));
        // The second goes out within the window without waiting.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("world"))), 1);
        out = r.takeSent();
        QCOMPARE(out.size(), 1);
        // "hello" took 7 sequence numbers, 2 for the length prefix and 5 for the text. The peer
        // has acknowledged nothing, so this also shows that small segments are not held back for
        // an ACK.
        QCOMPARE(out[0].seq, r.stackSeq + 7);
        // The 0xFFFE length is a no-op.
        QByteArray noop(2, '\0');
        // The length is copied in the machine's own byte order, as the host side passes it, unlike
        // the prefix on the wire, which has its high byte first. The call returns 1 although
        // nothing is sent.
        quint16 v = 0xFFFE;
        memcpy(noop.data(), &v, 2);
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(noop)), 1);
        QVERIFY(r.takeSent().isEmpty());
        // Too long for the control stream: refused.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage(QByteArray(1459, 'z')))), 0);
    }

    // The longest message the session takes, 1458 bytes, makes 1460 with its prefix and is cut
    // into 536 + 536 + 388. The window of 8192 is wide enough that only the segment size sets the
    // cuts.
    void segmentation()
    {
        Rig r;
        QVERIFY(r.connect(1000, 1460, 8192));
        QByteArray msg(1458, '\0');
        // The pattern repeats after 256 bytes, and 536 is no multiple of that, so segments that
        // were swapped or sent twice would not compare equal.
        for (int i = 0; i < msg.size(); ++i)
            msg[i] = char(i * 13);
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage(msg))), 1);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[0].payload.size(), 536);
        QCOMPARE(out[1].payload.size(), 536);
        QCOMPARE(out[2].payload.size(), 388);
        QCOMPARE(out[1].seq, out[0].seq + 536);
        QCOMPARE(out[0].payload + out[1].payload + out[2].payload, lengthPrefixed(msg));
    }

    // The peer's window limits all bytes not yet acknowledged, not each segment or message by
    // itself.
    void windowCountsBytesInFlight()
    {
        Rig r;
        QVERIFY(r.connect(1000, 1460, 1000));
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage(QByteArray(1458, 'a')))), 1);
        QList<Parsed> out = r.takeSent();
        // 1460 bytes are queued against a window of 1000: a full 536 goes out, then a segment cut
        // to 464, and 460 bytes stay behind.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].payload.size() + out[1].payload.size(), 1000);
        // A second message must wait: nothing of the window is left.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("b"))), 1);
        QVERIFY(r.takeSent().isEmpty());
        // This acknowledges the first segment and offers 1000 again, counted from the acknowledged
        // byte. With 464 still in flight, 1000 - 464 = 536 bytes are free, more than the 463 that
        // are queued.
        r.peerAck(r.stackSeq + 536, 1000);
        out = r.takeSent();
        // 464 still in flight: 536 may go.
        int sent = 0;
        for (const Parsed &p : out)
            sent += p.payload.size();
        QCOMPARE(sent, 463); // 460 of the first message and 3 of the second
    }

    // Sends 300 messages of random length in each direction over one session, far more than the
    // buffers hold at once, so their read and write positions have to wrap at many different
    // places.
    void streamBothWaysWithFifoWrap()
    {
        Rig r;
        QVERIFY(r.connect(1000, 1460, 8192));
        // The fixed seed makes each run use the same lengths and bytes, so a failure can be
        // repeated.
        QRandomGenerator rnd(42);
        QByteArray received;
        QByteArray expectedOut;
        QList<QByteArray> sentMessages;
        quint32 peerAcked = r.stackSeq;
        for (int i = 0; i < 300; ++i) {
            // The upper bound of bounded() is exclusive: lengths run from 1 to 1458, the longest
            // message that is accepted.
            QByteArray m(int(rnd.bounded(1, 1459)), '\0');
            for (int k = 0; k < m.size(); ++k)
                m[k] = char(rnd.generate());
            // Host to peer.
            QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage(m))), 1);
            expectedOut += lengthPrefixed(m);
            // What the write sent, then what the peer's acknowledgement let go.
            for (int pass = 0; pass < 2; ++pass) {
                for (const Parsed &p : tcpOnly(r.takeSent())) {
                    if (pass == 0)
                        QVERIFY(p.checksumOk);
                    if (p.payload.isEmpty())
                        continue;
                    // The expected number is the start plus all bytes taken so far, so a gap, a
                    // repeat or a swapped segment fails at the segment where it occurs. The
                    // quint32 sum wraps as sequence numbers do.
                    QCOMPARE(p.seq, r.stackSeq + quint32(received.size()));
                    received += p.payload;
                }
                peerAcked = r.stackSeq + quint32(received.size());
                r.peerAck(peerAcked);
            }
            // By now the peer has acknowledged all it took, and whatever is left is thrown away.
            // Payload lost here would show as a gap in the sequence check of the next round.
            r.takeSent();
            // Peer to host, split at odd places.
            QByteArray stream = lengthPrefixed(m);
            int at = 0;
            while (at < stream.size()) {
                // Pieces are 1 to 1460 bytes long, so a cut may fall inside the two-byte prefix,
                // and the receiver has to put a message together from any split.
                int n = qMin(stream.size() - at, int(rnd.bounded(1, 1461)));
                r.peerSend(stream.mid(at, n));
                at += n;
            }
            sentMessages << m;
            // Six ticks cover both the 2-tick reminder to the host and the 5-tick delayed
            // acknowledgement, so neither is still pending when the next round begins.
            r.fastTicks(6);
            r.takeSent();
        }
        QCOMPARE(received.size(), expectedOut.size());
        QVERIFY(received == expectedOut);
        QCOMPARE(r.host.messages.size(), sentMessages.size());
        QVERIFY(r.host.messages == sentMessages);
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
    }

    // With its prefix the message fills the 1460 bytes the stack announced, the largest segment a
    // peer may send it.
    void fullSizeSegmentReceived()
    {
        Rig r;
        QVERIFY(r.connect());
        QByteArray m(1458, 'q');
        r.peerSend(lengthPrefixed(m));
        QCOMPARE(r.host.messages.size(), 1);
        QCOMPARE(r.host.messages[0], m);
        QList<Parsed> out = r.takeSent();
        // The acknowledgement, then the window update once the host has read.
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].ack, r.peerSeq);
        // Of the 2048 byte window 588 are left, because this ACK goes out while the data still lie
        // in the receive buffer. Without the second frame the peer would go on believing in the
        // small window.
        QCOMPARE(out[0].window, quint16(2048 - 1460));
        QCOMPARE(out[1].ack, r.peerSeq);
        QCOMPARE(out[1].window, quint16(2048));
    }

    // A session starts with a timeout of 8 ticks and replaces it once an acknowledged send has
    // been timed.
    void measuredRoundTripShortensRto()
    {
        Rig r;
        QVERIFY(r.connect());
        QCOMPARE(r.stack->tcpSessions()->currentRto(0, 2), quint16(8));
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("ping"))), 1);
        r.takeSent();
        r.fastTicks(2);
        // The two ticks just run, at 20 ms each, are the round trip. The value 6 covers all of
        // "ping", 2 bytes of prefix and 4 of text.
        r.peerAck(r.stackSeq + 6);
        // One sample of 40 ms: the estimate is an eighth of it plus its
        // deviation, 45 ms, which is 2 ticks.
        QCOMPARE(r.stack->tcpSessions()->currentRto(0, 2), quint16(2));
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("again"))), 1);
        QCOMPARE(r.takeSent().size(), 1);
        // Two whole ticks after a send made between two ticks: three ticks.
        r.fastTicks(2);
        QVERIFY(r.takeSent().isEmpty());
        r.fastTicks(1);
        QCOMPARE(tcpOnly(r.takeSent()).size(), 1);
    }

    void retransmissionsBackOffFromOneWholeTick()
    {
        Rig r;
        QVERIFY(r.connect());
        // An answer in no measurable time: the estimate is near 0.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("ping"))), 1);
        r.takeSent();
        // No tick lies between the send and this ACK, so the sample is 0. The timeout is still
        // held at one tick; a timeout of 0 would fire at once.
        r.peerAck(r.stackSeq + 6);
        QCOMPARE(r.stack->tcpSessions()->currentRto(0, 2), quint16(1));
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("lost"))), 1);
        QCOMPARE(tcpOnly(r.takeSent()).size(), 1);
        // The ticks at which the rounds go out: at least one whole tick
        // after the send, then 2, 4, 8 and 8 ticks (the limit) apart.
        QList<int> at;
        // In 40 ticks seven rounds go out, fewer than the ten after which the session gives up, so
        // it stays up throughout.
        for (int t = 1; t <= 40; ++t) {
            r.fastTicks(1);
            for (const Parsed &p : tcpOnly(r.takeSent())) {
                QCOMPARE(p.payload, lengthPrefixed("lost"));
                at << t;
            }
        }
        // The timeout is 1 tick, but the first tick after the send may come after only part of
        // one, so the first round waits for tick 2. The gaps that follow are 2, 4 and 8, then 8
        // each time.
        QCOMPARE(at, (QList<int>{2, 4, 8, 16, 24, 32, 40}));
    }

    // A segment behind a gap loses its payload, but its ACK field is still used. Ignoring that too
    // would make the stack resend data the peer already has.
    void outOfOrderSegmentStillAcknowledges()
    {
        Rig r;
        QVERIFY(r.connect());
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("data"))), 1);
        r.takeSent();
        // Saved because peerSend() moves r.peerSeq later on. "one" takes 5 bytes with its prefix,
        // so the segment delivered below starts at start + 5 and leaves a gap of exactly that
        // size.
        const quint32 start = r.peerSeq;
        const QByteArray one = lengthPrefixed("one");
        const QByteArray two = lengthPrefixed("two");
        // The segment with "one" is lost; the next one acknowledges our data.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, start + quint32(one.size()), r.stackSeq + 6,
                                            0x18, 8192, QByteArray(), two)));
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1); // the duplicate ACK, at once
        QCOMPARE(out[0].ack, start);
        QVERIFY(out[0].payload.isEmpty());
        QVERIFY(r.host.messages.isEmpty());
        QCOMPARE(r.stack->tcpSessions()->counter(0, 2, NwTcp::SegmentsDropped), 1u);
        // Its acknowledgement counted: "data" is never sent again.
        r.fastTicks(30);
        // Thirty ticks are well past the 8-tick timeout, so unacknowledged data would have been
        // resent by now. Frames without payload are allowed.
        for (const Parsed &p : tcpOnly(r.takeSent()))
            QVERIFY(p.payload.isEmpty());
        // The peer resends from the gap on; the stream continues.
        r.peerSend(one);
        r.peerSend(two);
        // "two" appears once: its early copy was dropped, not kept, which is why the peer had to
        // send both again.
        QCOMPARE(r.host.messages, (QList<QByteArray>{"one", "two"}));
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
    }

    // With the hold on, the acknowledgement of a pushed reply waits for what
    // ends the hold first: the host's answer (which carries it), the host's
    // flush, or the delayed-ACK tick. Without the hold it goes out at once.
    void heldAcknowledgement_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::addColumn<QString>("then"); // answer, flush or tick
        QTest::newRow("no hold") << false << QString();
        QTest::newRow("answer carries it") << true << QStringLiteral("answer");
        QTest::newRow("flush") << true << QStringLiteral("flush");
        QTest::newRow("tick") << true << QStringLiteral("tick");
    }

    void heldAcknowledgement()
    {
        QFETCH(bool, hold);
        QFETCH(QString, then);
        Rig r;
        QVERIFY(r.connect());
        NwTcp *tcp = r.stack->tcpSessions();
        // Set after the handshake, so that only the acknowledgement of the reply comes under the
        // hold.
        tcp->setAckHold(hold);
        r.peerSend(lengthPrefixed("reply"));
        QCOMPARE(r.host.messages, (QList<QByteArray>{"reply"}));
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(tcp->holdsAck(), hold);
        // Without the hold the pure ACK (0x10) is already out and there is nothing left to
        // release, so the test ends here and the column "then" is not used.
        if (!hold) {
            QCOMPARE(out.size(), 1);
            QCOMPARE(out[0].flags, quint8(0x10));
            QCOMPARE(out[0].ack, r.peerSeq);
            return;
        }
        QVERIFY(out.isEmpty());
        if (then == QLatin1String("answer"))
            QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("next"))), 1);
        else if (then == QLatin1String("flush"))
            tcp->sendHeldAcks();
        else
            r.fastTicks(1);
        out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].ack, r.peerSeq);
        QCOMPARE(out[0].payload, then == QLatin1String("answer") ? lengthPrefixed("next") : QByteArray());
        QVERIFY(!tcp->holdsAck());
        // No other acknowledgement goes out for it.
        tcp->sendHeldAcks();
        // The peer never acknowledges "next", so within ten ticks it is sent again, with payload.
        // A frame without payload would be a second acknowledgement of the reply, which is what
        // the loop rules out.
        r.fastTicks(10);
        for (const Parsed &p : tcpOnly(r.takeSent()))
            QVERIFY(!p.payload.isEmpty());
    }

    // What needs an answer at once is never held: a segment out of order
    // gets its duplicate ACK straight away.
    void outOfOrderIsNotHeld()
    {
        Rig r;
        QVERIFY(r.connect());
        // The segment starts 100 bytes beyond what the stack expects. Holding its duplicate ACK
        // would delay the peer's notice of the gap.
        r.stack->tcpSessions()->setAckHold(true);
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq + 100, r.stackSeq, 0x18, 8192,
                                            QByteArray(), lengthPrefixed("later"))));
        const QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].ack, r.peerSeq);
        QVERIFY(!r.stack->tcpSessions()->holdsAck());
    }

    // The first byte decides whether a segment lies in the 2048 byte window: at offset 2047 it is
    // the last place inside, even though the other three bytes stick out, and at 2048 it is
    // outside. A segment ahead but inside has its ACK used and its data dropped. A reset counts
    // only at exactly the expected number; one that is merely inside the window changes nothing.
    void acceptabilityOfSegments_data()
    {
        QTest::addColumn<int>("offset");   // sequence number less receive next
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("ackUsed"); // its ACK field acknowledges our data
        QTest::addColumn<bool>("connected");
        QTest::newRow("in order") << 0 << 4 << 0x18 << true << true;
        QTest::newRow("ahead, inside the window") << 100 << 4 << 0x18 << true << true;
        QTest::newRow("last byte inside the window") << 2047 << 4 << 0x18 << true << true;
        QTest::newRow("pure ACK ahead") << 100 << 0 << 0x10 << true << true;
        QTest::newRow("beyond the window") << 2048 << 4 << 0x18 << false << true;
        QTest::newRow("old duplicate") << -10 << 4 << 0x18 << false << true;
        QTest::newRow("reset ahead") << 100 << 0 << 0x14 << false << true;
        QTest::newRow("reset in order") << 0 << 0 << 0x14 << false << false;
    }

    // Whether an ACK was taken can't be read directly, so it is inferred: "data" is left
    // unacknowledged, the segment's ACK field covers all 6 bytes of it, and a later resend means
    // that field was ignored.
    void acceptabilityOfSegments()
    {
        QFETCH(int, offset);
        QFETCH(int, length);
        QFETCH(int, flags);
        QFETCH(bool, ackUsed);
        QFETCH(bool, connected);
        Rig r;
        QVERIFY(r.connect());
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("data"))), 1);
        r.takeSent();
        // A negative offset turns into a large unsigned number, and the sum wraps round to a value
        // just behind peerSeq. The zero bytes of the payload read as length prefixes of empty
        // messages, so the in-order row does not break the message stream.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq + quint32(offset), r.stackSeq + 6,
                                            quint8(flags), 8192, QByteArray(), QByteArray(length, '\0'))));
        QCOMPARE(r.stack->tcpSessions()->isConnected(0, 2), connected);
        if (!connected)
            return;
        // "data" goes out again only when the segment's ACK was not taken.
        r.fastTicks(30);
        bool resent = false;
        for (const Parsed &p : tcpOnly(r.takeSent())) {
            // Only the in-order segment moves the acknowledgement on, by its 4 bytes. In the other
            // rows it stays at the old position.
            QCOMPARE(p.ack, r.peerSeq + quint32(offset == 0 ? length : 0));
            resent = resent || p.payload == lengthPrefixed("data");
        }
        QCOMPARE(resent, !ackUsed);
    }

    // The first SYN comes from the slow tick. Each later one is caused by setting the peer again
    // while the clock stands still, so a number derived from the time alone would repeat and fail.
    void initialSequenceIsUnpredictable()
    {
        Rig r;
        upWithPeer(r);
        advanceMs(1000);
        r.slowTick();
        QList<quint32> isns;
        for (int i = 0; i < 4; ++i) {
            // Without any time passing.
            if (i)
                r.stack->tcpSessions()->setPeer(0, 2, PeerIp);
            const QList<Parsed> out = tcpOnly(r.takeSent());
            QCOMPARE(out.size(), 1);
            QCOMPARE(out[0].flags, quint8(0x02));
            QVERIFY(!isns.contains(out[0].seq));
            isns << out[0].seq;
        }
    }

    void reopenedLineForgetsNeighbours()
    {
        Rig r;
        QVERIFY(r.connect());
        // The line closes and opens again; behind it is a controller with
        // another hardware address.
        r.driver.up = false;
        // Each change of the flag is followed by driverStatus(), which makes the stack look at the
        // driver. Without this first call the stack would not notice that the line had been down.
        r.stack->driverStatus();
        r.driver.up = true;
        r.stack->driverStatus();
        // One frame covers the whole close and reopen: no FIN or RST for the old session and no
        // SYN to the old address, just a new ARP request.
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].type, quint16(0x0806));
        QCOMPARE(out[0].arpOp, quint16(1));
        QCOMPARE(out[0].arpTarget, PeerIp);
        const QByteArray newMac = QByteArray::fromHex("020000000099");
        r.deliver(ethFrame(DriverMac, newMac, 0x0806, arpPacket(2, newMac, PeerIp, DriverMac, OwnIp)));
        out = tcpOnly(afterSecond(r));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x02));
        QCOMPARE(out[0].dstMac, newMac);
    }

    void severalMessagesInOneSegment()
    {
        Rig r;
        QVERIFY(r.connect());
        // "three" takes 7 bytes with its prefix; 4 of them, the prefix and "th", travel here and
        // the remaining 3 in the next segment. One segment causes one call to the host, which then
        // reads both complete messages; the fragment waits.
        r.peerSend(lengthPrefixed("one") + lengthPrefixed("two") + lengthPrefixed("three").left(4));
        QCOMPARE(r.host.receivedCalls, 1);
        QCOMPARE(r.host.messages, (QList<QByteArray>{"one", "two"}));
        r.peerSend(lengthPrefixed("three").mid(4));
        QCOMPARE(r.host.messages.size(), 3);
        QCOMPARE(r.host.messages[2], QByteArray("three"));
    }

    void pushTimerRemindsTheHost()
    {
        Rig r;
        QVERIFY(r.connect());
        r.host.drain = false;
        // Flags 0x10 leave out PSH. The host is told about the data but does not read them, so the
        // message stays in the buffer until the reminder two ticks later.
        r.peerSend(lengthPrefixed("late"), 0x10);
        QCOMPARE(r.host.receivedCalls, 1);
        r.host.drain = true;
        r.fastTicks(2);
        QCOMPARE(r.host.receivedCalls, 2);
        QCOMPARE(r.host.messages.size(), 1);
        // Delayed acknowledgement: 5 ticks after the data at the latest.
        QList<Parsed> out = tcpOnly(r.takeSent());
        r.fastTicks(5);
        out += tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].ack, r.peerSeq);
    }

    void emptyMessageWaitsForMore()
    {
        Rig r;
        QVERIFY(r.connect());
        r.peerSend(lengthPrefixed(QByteArray()));
        // The two zero bytes of an empty message are not handed over by themselves. They stay
        // queued, and the next message brings both out in order, the empty one first.
        QCOMPARE(r.host.messages.size(), 0);
        r.peerSend(lengthPrefixed("x"));
        QCOMPARE(r.host.messages.size(), 2);
        QCOMPARE(r.host.messages[0], QByteArray());
    }

    // The prefix announces 1459, one more than the longest message allowed. Only 12 bytes arrive,
    // so the length is judged from the prefix, without waiting for the rest of the message.
    void oversizeLengthResetsSession()
    {
        Rig r;
        QVERIFY(r.connect());
        QByteArray bad(2, '\0');
        bad[0] = char(1459 >> 8);
        bad[1] = char(1459 & 0xFF);
        r.peerSend(bad + QByteArray(10, 'x'));
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.host.connectedLog.last(), false);
    }

    void segmentThatDoesNotFitIsAcknowledgedWithoutIt()
    {
        Rig r;
        QVERIFY(r.connect());
        r.host.drain = false;
        // The filler is no valid message: its first two bytes would read as a length of 24929. It
        // does no harm as long as the host does not read, so drain has to stay off in this test.
        r.peerSend(QByteArray(1460, 'a'));
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].ack, r.peerSeq);
        QCOMPARE(out[0].window, quint16(2048 - 1460));
        // Saved first, because peerSend() moves peerSeq on by 1000 although the stack refuses the
        // data. Only 588 bytes are free, and nothing is taken in part.
        quint32 before = r.peerSeq;
        r.peerSend(QByteArray(1000, 'b'));
        // At once: the ACK still names the start of the segment and shows
        // the window it did not fit into.
        out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].ack, before);
        QCOMPARE(out[0].window, quint16(2048 - 1460));
        QVERIFY(out[0].payload.isEmpty());
        r.fastTicks(10);
        for (const Parsed &p : tcpOnly(r.takeSent()))
            QCOMPARE(p.ack, before);
        QCOMPARE(r.stack->tcpSessions()->counter(0, 2, NwTcp::SegmentsDropped), 1u);
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
    }

    void retransmissionAndGivingUp()
    {
        Rig r;
        QVERIFY(r.connect());
        // Removes the call made when the session connected, so the count at the end covers the
        // loss alone.
        r.host.stateCalls.clear();
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("data"))), 1);
        QList<Parsed> first = r.takeSent();
        QCOMPARE(first.size(), 1);
        int rounds = 0;
        // Ten rounds about 8 ticks apart need some 90 ticks. The bound of 200 only ends the loop
        // if the session never gives up.
        for (int t = 0; t < 200 && r.stack->tcpSessions()->isConnected(0, 2); ++t) {
            r.fastTicks(1);
            for (const Parsed &p : tcpOnly(r.takeSent())) {
                QCOMPARE(p.seq, first[0].seq);
                QCOMPARE(p.payload, first[0].payload);
                ++rounds;
            }
        }
        QCOMPARE(rounds, 10);
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.host.stateCalls.size(), 1);
        QCOMPARE(r.stack->tcpSessions()->counter(0, 2, NwTcp::RetransmitRounds), 10u);
        // Reconnects after the reconnect delay.
        QList<Parsed> out = tcpOnly(afterSecond(r));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x02));
    }

    void retransmissionRecovers()
    {
        Rig r;
        QVERIFY(r.connect());
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("data"))), 1);
        r.takeSent();
        // The limit of 8 ticks, counted from a send between two ticks.
        r.fastTicks(8);
        QVERIFY(tcpOnly(r.takeSent()).isEmpty());
        // The ninth tick is the first that lies at least 8 whole ticks after the send.
        r.fastTicks(1);
        QCOMPARE(tcpOnly(r.takeSent()).size(), 1);
        // While a retransmission is pending new data wait.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("more"))), 1);
        QVERIFY(r.takeSent().isEmpty());
        r.peerAck(r.stackSeq + 6);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].payload, lengthPrefixed("more"));
        // 12 covers both messages, 6 bytes each. With nothing left to acknowledge, the 30 ticks
        // that follow must bring no frame of any kind.
        r.peerAck(r.stackSeq + 12);
        r.fastTicks(30);
        QVERIFY(r.takeSent().isEmpty());
        QVERIFY(r.stack->tcpSessions()->isConnected(0, 2));
    }

    // With a window of 0 a lost window update would stall both sides for good, so the stack tests
    // the window after a timeout. The probe is the first real byte of the stream, not a dummy.
    void closedWindowIsProbed()
    {
        Rig r;
        QVERIFY(r.connect(1000, 1460, 0));
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("abc"))), 1);
        QVERIFY(r.takeSent().isEmpty());
        r.fastTicks(9);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].payload.size(), 1);
        QCOMPARE(out[0].seq, r.stackSeq);
        // The window opens: the rest follows.
        r.peerAck(r.stackSeq + 1, 4096);
        out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].seq, r.stackSeq + 1);
        QCOMPARE(out[0].payload, lengthPrefixed("abc").mid(1));
    }

    // Four quiet slow ticks pass, and the fifth sends a probe. Both of its numbers lie one behind
    // the current position, so it carries nothing new but makes a live peer answer.
    void keepAlive()
    {
        Rig r;
        QVERIFY(r.connect());
        for (int s = 1; s <= 4; ++s) {
            r.slowTick();
            QVERIFY(r.takeSent().isEmpty());
        }
        // An answered probe keeps the session.
        r.slowTick();
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].seq, r.stackSeq - 1);
        QCOMPARE(out[0].ack, r.peerSeq - 1);
        QCOMPARE(out[0].payload.size(), 0);
        r.peerAck(r.stackSeq);
        int probes = 0;
        int ticks = 0;
        while (r.stack->tcpSessions()->isConnected(0, 2) && ticks < 40) {
            r.slowTick();
            ++ticks;
            probes += tcpOnly(r.takeSent()).size();
        }
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(probes, 10);
        // Ten unanswered probes go out and the session is gone at the eleventh tick, so the four
        // quiet ticks of the beginning are not waited for again after an answered probe.
        QCOMPARE(ticks, 11);
    }

    void peerFin()
    {
        Rig r;
        QVERIFY(r.connect());
        r.host.stateCalls.clear();
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, raw(hostMessage("unacked"))), 1);
        r.takeSent();
        // Flags 0x19 put FIN, PSH and ACK on a segment that also carries data. The message has to
        // reach the host before the session is reported as closed.
        r.peerSend(lengthPrefixed("last"), 0x19);
        QCOMPARE(r.host.messages.size(), 1);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x11));
        // The FIN carries the next sequence number, behind the unacknowledged data.
        QCOMPARE(out[0].seq, r.stackSeq + 9);
        // peerSend() counted only the payload. The FIN takes one more number, which is why the
        // test moves peerSeq on by hand before the peer's next ACK.
        QCOMPARE(out[0].ack, r.peerSeq + 1);
        QCOMPARE(r.host.stateCalls.size(), 1);
        QCOMPARE(r.host.connectedLog.last(), false);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::LastAck));
        r.peerSeq += 1;
        // 10 is the 9 bytes of "unacked" with its prefix plus 1 for the stack's FIN. Only an ACK
        // that covers the FIN leads out of LastAck; the session then rests in Close until the next
        // fast tick clears it to 0.
        r.peerAck(r.stackSeq + 10);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::Close));
        r.fastTicks(1);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), 0);
        r.slowTick();
        out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x02));
    }

    // Without an ACK for its FIN the stack would stay in LastAck, so a limit of 250 fast ticks, 5
    // seconds, clears the session. Tick 249 checks that it does not end early.
    void peerFinUnansweredTimesOut()
    {
        Rig r;
        QVERIFY(r.connect());
        r.peerSend(QByteArray(), 0x11);
        r.takeSent();
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::LastAck));
        r.fastTicks(249);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::LastAck));
        r.fastTicks(1);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), 0);
    }

    void peerReset()
    {
        Rig r;
        QVERIFY(r.connect());
        r.peerSend(QByteArray(), 0x04);
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.host.connectedLog.last(), false);
    }

    // Once the line is down, neither timer may send a TCP frame: no resends, no probes and no new
    // SYN.
    void linkDownResets()
    {
        Rig r;
        QVERIFY(r.connect());
        r.driver.up = false;
        r.stack->driverStatus();
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(r.host.connectedLog.last(), false);
        r.slowTick();
        r.fastTicks(20);
        QVERIFY(tcpOnly(r.takeSent()).isEmpty());
    }

    void badChecksumIgnored()
    {
        Rig r;
        QVERIFY(r.connect());
        QByteArray seg = tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq, r.stackSeq, 0x18, 8192, QByteArray(), lengthPrefixed("x"));
        // Bytes 16 and 17 of a TCP header hold the checksum. The XOR always changes the byte,
        // whatever the right value was, and leaves the rest of the segment valid.
        seg[16] = char(seg[16] ^ 0x55);
        r.deliver(peerIpFrame(6, seg));
        QCOMPARE(r.host.messages.size(), 0);
        QCOMPARE(r.stack->tcpTransport()->counter(NwTransport::Errors), 1u);
        // A zero checksum field is no excuse.
        seg[16] = 0;
        seg[17] = 0;
        // UDP over IPv4 lets a zero field mean that no checksum was computed. TCP has no such
        // rule, so the error count has to rise again.
        r.deliver(peerIpFrame(6, seg));
        QCOMPARE(r.stack->tcpTransport()->counter(NwTransport::Errors), 2u);
        QCOMPARE(r.host.messages.size(), 0);
    }

    void badDataOffset_data()
    {
        QTest::addColumn<int>("offsetWords");
        QTest::newRow("below 20") << 4;
        QTest::newRow("past segment") << 15;
    }
    void badDataOffset()
    {
        QFETCH(int, offsetWords);
        Rig r;
        QVERIFY(r.connect());
        QByteArray seg = tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq, r.stackSeq, 0x18, 8192, QByteArray(), QByteArray("ab"));
        // The upper four bits give the header length in 32-bit words. 4 means 16 bytes, less than
        // the fixed 20; 15 means 60 bytes, more than the 22 of this segment.
        seg[12] = char(offsetWords << 4);
        // The checksum is computed anew with its own field at zero. Otherwise the segment would be
        // rejected for a wrong checksum, and the bad length would never be looked at.
        seg[16] = seg[17] = 0;
        quint16 c = nwChecksum(nwPseudoHeader(PeerIp, OwnIp, 6, quint16(seg.size())), raw(seg), quint16(seg.size()));
        seg[16] = char(c >> 8);
        seg[17] = char(c);
        r.deliver(peerIpFrame(6, seg));
        QCOMPARE(r.stack->tcpTransport()->counter(NwTransport::Errors), 1u);
        QCOMPARE(r.stack->tcpSessions()->counter(0, 2, NwTcp::SegmentsReceived), 1u); // only the SYN+ACK
    }

    // Sets up session 0 by hand as the listening side and takes it through a wrong
    // acknowledgement, a completed handshake, a reset and a second caller who never finishes.
    void listeningSession()
    {
        Rig r;
        upWithPeer(r);
        NwStack *s = r.stack;
        const quint16 ports[NwTransport::TcpRows] = {4000, 0, 30100};
        s->tcpTransport()->configure(0, ports);
        QByteArray rec(NwTcp::ConfigRecord, '\0');
        // Twelve 16-bit values, stored low byte first from byte 20 of the record, so value i lies
        // at 20 + 2 * i and NwTcp::Listening at byte 40. The loop count has to match the length of
        // this list.
        const quint16 v[] = {0, 0, 5, 1, 10, 8, 10, 1, 5, 250, NwTcp::Listening, 0};
        for (int i = 0; i < 12; ++i)
            storeLe16(reinterpret_cast<quint8 *>(rec.data()) + 20 + 2 * i, v[i]);
        // The ports and the record are in place before init(), and the link is announced after it,
        // because upWithPeer() ran while the old settings were still in force.
        s->tcpSessions()->configure(0, 0, raw(rec));
        s->tcpSessions()->init();
        s->tcpSessions()->setLink(1, true);
        QCOMPARE(s->tcpSessions()->state(0, 0), 0);
        r.takeSent();
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, 5555, 4000, 9000, 0, 0x02, 4096, QByteArray::fromHex("02040200"))));
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x12));
        QCOMPARE(out[0].ack, 9001u);
        QCOMPARE(out[0].mss, quint16(1460));
        QCOMPARE(out[0].sport, quint16(4000));
        QCOMPARE(out[0].dport, quint16(5555));
        QCOMPARE(s->tcpSessions()->state(0, 0), int(NwTcp::SynReceived));
        // A wrong acknowledgement gets RST+ACK and the handshake stays open.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, 5555, 4000, 9001, out[0].seq + 7, 0x10, 4096)));
        QList<Parsed> rst = tcpOnly(r.takeSent());
        QCOMPARE(rst.size(), 1);
        QCOMPARE(rst[0].flags, quint8(0x14));
        QCOMPARE(s->tcpSessions()->counter(0, 0, NwTcp::BadAcks), 1u);
        // The handshake is still open after the wrong ACK, so the same SYN+ACK can now be
        // acknowledged properly, with its number plus 1. The size of 512 offered in the SYN is
        // below 536 and is used unchanged.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, 5555, 4000, 9001, out[0].seq + 1, 0x10, 4096)));
        QVERIFY(s->tcpSessions()->isConnected(0, 0));
        QCOMPARE(s->tcpSessions()->sendMss(0, 0), quint16(512));
        QCOMPARE(s->tcpPeer(0, 0), PeerIp);
        // Reset: the peer is forgotten and another may connect.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, 5555, 4000, 9001, out[0].seq + 1, 0x04, 4096)));
        QVERIFY(!s->tcpSessions()->isConnected(0, 0));
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, 6666, 4000, 100, 0, 0x02, 4096)));
        out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        // The answer goes to port 6666, so nothing of the first caller's port 5555 has survived
        // the reset.
        QCOMPARE(out[0].dport, quint16(6666));
        // An unanswered handshake ends with the close time.
        r.fastTicks(250);
        QCOMPARE(s->tcpSessions()->state(0, 0), 0);
    }

    // A SYN at exactly the expected number can't belong to the running connection. The stack sends
    // a reset and also gives up its own side, instead of keeping a session the peer may have lost.
    void synWhileConnectedResets()
    {
        Rig r;
        QVERIFY(r.connect());
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, r.peerSeq, 0, 0x02, 4096)));
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags & 0x04, 0x04);
        QVERIFY(!r.stack->tcpSessions()->isConnected(0, 2));
    }

    // The close from the stack's side: its FIN leads to FinWait1, the peer's ACK to FinWait2, and
    // the peer's FIN is acknowledged and leads to LastAck. The host learns of the end at the first
    // step, not when the peer has finished.
    void closeSessionsSendsFin()
    {
        Rig r;
        QVERIFY(r.connect());
        r.stack->closeSessions();
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x11));
        QCOMPARE(out[0].seq, r.stackSeq);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::FinWait1));
        QCOMPARE(r.host.connectedLog.last(), false);
        r.peerAck(r.stackSeq + 1);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::FinWait2));
        r.peerSend(QByteArray(), 0x11);
        out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags, quint8(0x10));
        QCOMPARE(out[0].ack, r.peerSeq + 1);
        QCOMPARE(r.stack->tcpSessions()->state(0, 2), int(NwTcp::LastAck));
    }

    // The peer's address is known but no slow tick has run, so no SYN is out and the session is
    // closed. The reset takes its number from the ACK field of the stray segment, so a peer still
    // holding the old connection will accept it and drop it.
    void closedStateAckAnswersWithReset()
    {
        Rig r;
        r.linkUp();
        r.takeSent();
        r.deliver(ethFrame(DriverMac, PeerMac, 0x0806, arpPacket(2, PeerMac, PeerIp, DriverMac, OwnIp)));
        // A segment of an old connection: the stack is not connected.
        r.deliver(peerIpFrame(6, tcpSegment(PeerIp, OwnIp, Port, Port, 777, 123456, 0x10, 4096)));
        QList<Parsed> out = tcpOnly(r.takeSent());
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].flags & 0x04, 0x04);
        QCOMPARE(out[0].seq, 123456u);
    }
};

// Supplies a main() with a QCoreApplication and no GUI. The .moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TstStackTcp)
#include "tst_stacktcp.moc"
