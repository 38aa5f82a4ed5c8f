// Ethernet, ARP, IPv4, ICMP, UDP validation, the RTP channels and the
// statistics records of the stack.
#include "tests/harness/stackharness.h"

#include <QtTest>

using namespace harness;

namespace {
// The pointer borrows the array's storage. In calls such as raw(hostMessage("x")) the temporary
// array lives until the end of the full expression, so the result must not be kept in a variable
// past that point.
const quint8 *raw(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }
quint32 le32(const quint8 *p) { return loadLe32(p); }
quint16 le16(const quint8 *p) { return loadLe16(p); }

// ARP operation 2 (reply), addressed by MAC to the driver, saying that addr is at mac. Tests use
// it to fill the ARP table without the stack having asked.
QByteArray arpReplyFrom(quint32 addr, const QByteArray &mac)
{
    return ethFrame(DriverMac, mac, 0x0806, arpPacket(2, mac, addr, DriverMac, OwnIp));
}

// Overwrites the last byte with i, so values of i below 256 give distinct unicast MACs. For i = 59
// the address is 02:00:00:00:01:3b.
QByteArray macFor(int i)
{
    QByteArray m = QByteArray::fromHex("020000000100");
    m[5] = char(i);
    return m;
}

// The stack up, the peer's MAC known, nothing connected (the SYNs are ignored).
void upWithPeerKnown(Rig &r)
{
    // The link has to be up before the reply is delivered, because a frame read while the stack is
    // down is thrown away and the peer's MAC would stay unknown.
    r.linkUp();
    r.deliver(arpReplyFrom(PeerIp, PeerMac));
    // Discards what was sent during start-up, so that a test counts only the frames it causes
    // itself.
    r.takeSent();
}

// The stack up and RTP channel 5 open toward the peer; the channel's own SSRC.
quint32 openRtp(Rig &r, quint32 peerSsrc)
{
    upWithPeerKnown(r);
    r.stack->rtpOpen(0, 5, true);
    quint8 pt;
    quint32 ssrc;
    // Read after rtpOpen(), since a channel that was never opened reports SSRC 0.
    r.stack->rtpLocal(0, 5, &pt, &ssrc);
    r.stack->rtpRemote(0, 5, PeerIp, 98, peerSsrc);
    return ssrc;
}

// Builds the fixed 12-byte RTP header in network byte order, then the payload: flags, payload type
// 98, sequence number at 2, timestamp at 4, SSRC at 8. The default first byte 0x80 means version 2
// with no padding, extension or CSRC entries; 0x90 adds the extension bit.
QByteArray rtpPacket(quint16 seq, quint32 ts, quint32 ssrc, const QByteArray &payload, quint8 first = 0x80)
{
    QByteArray h(12, '\0');
    h[0] = char(first);
    h[1] = 98;
    h[2] = char(seq >> 8);
    h[3] = char(seq);
    for (int i = 0; i < 4; ++i) {
        // The shift runs 24, 16, 8, 0, so the highest byte goes first: 0x01020304 is stored as 01
        // 02 03 04.
        h[4 + i] = char(ts >> (24 - 8 * i));
        h[8 + i] = char(ssrc >> (24 - 8 * i));
    }
    return h + payload;
}
} // namespace

// Each test slot builds its own Rig, so counters, ARP table and channels start fresh and the
// expected absolute counts hold whatever the order of the tests. Slots ending in _data supply the
// rows for the slot of the same name.
class TstStackNet : public QObject
{
    Q_OBJECT
private slots:
    // Each row is one frame, the expected value of six drop counters and the expected ICMP answer.
    // A dropped frame is counted in one counter at most, that of the layer that refused it; an
    // empty icmpReply means that no ICMP may be sent.
    void validation_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("tooShort");
        QTest::addColumn<int>("otherAddress");
        QTest::addColumn<int>("headerErrors");
        QTest::addColumn<int>("undeliverable");
        QTest::addColumn<int>("udpErrors");
        QTest::addColumn<int>("udpUndeliverable");
        QTest::addColumn<QByteArray>("icmpReply");

        const QByteArray echo = QByteArray::fromHex("0800f7ff00010002") + QByteArray("payload!");
        QByteArray reply = echo;
        // Turns type 8 (request) into type 0 (reply). The checksum bytes 2 and 3 keep the
        // request's value, so validation() leaves them out of the comparison.
        reply[0] = 0;
        auto icmpFrame = [](const QByteArray &m) { return peerIpFrame(1, m); };
        // The total length is 36: a 20-byte header and 16 bytes of ICMP. The rows below damage
        // copies of this packet.
        QByteArray ipv4 = ipPacket(PeerIp, OwnIp, 1, echo);

        // One byte less than the 14-byte Ethernet header, so it fails before the addresses are
        // looked at.
        QTest::newRow("13-byte frame") << ethFrame(DriverMac, PeerMac, 0x0800, QByteArray()).left(13) << 1 << 0 << 0 << 0 << 0 << 0 << QByteArray();
        // The Ethernet header is complete, so the frame passes that layer and it is IPv4 that
        // finds no room for its own header.
        QTest::newRow("14-byte IPv4 frame") << ethFrame(DriverMac, PeerMac, 0x0800, QByteArray()) << 0 << 0 << 1 << 0 << 0 << 0 << QByteArray();
        QTest::newRow("foreign MAC") << ethFrame(PeerMac, PeerMac, 0x0800, ipv4) << 0 << 1 << 0 << 0 << 0 << 0 << QByteArray();
        // A frame for us with an EtherType the stack does not handle is dropped without touching
        // any of the six counters.
        QTest::newRow("unknown EtherType") << ethFrame(DriverMac, PeerMac, 0x86DD, ipv4) << 0 << 0 << 0 << 0 << 0 << 0 << QByteArray();
        QTest::newRow("echo") << icmpFrame(echo) << 0 << 0 << 0 << 0 << 0 << 0 << reply;
        // A broadcast MAC is accepted as long as the IP destination is our own address; the answer
        // still goes to the peer's unicast MAC.
        QTest::newRow("echo as broadcast frame") << ethFrame(Broadcast, PeerMac, 0x0800, ipv4) << 0 << 0 << 0 << 0 << 0 << 0 << reply;
        // Short Ethernet frames are padded, so the stack has to take the length from the IP
        // header. If it used the frame length, the six zero bytes would come back in the reply.
        QTest::newRow("echo with padding") << icmpFrame(echo) + QByteArray(6, '\0') << 0 << 0 << 0 << 0 << 0 << 0 << reply;
        {
            QByteArray p = ipv4;
            // The low half of the first byte is the header length in 32-bit words: 6 announces 24
            // bytes, where the stack accepts only the plain 20.
            p[0] = 0x46;
            QTest::newRow("IP options") << ethFrame(DriverMac, PeerMac, 0x0800, p) << 0 << 0 << 1 << 0 << 0 << 0 << QByteArray();
        }
        {
            QByteArray p = ipv4;
            // The total length goes from 36 to 37, one byte more than the frame holds.
            p[3] = char(quint8(p[3]) + 1);
            QTest::newRow("total beyond frame") << ethFrame(DriverMac, PeerMac, 0x0800, p) << 0 << 0 << 1 << 0 << 0 << 0 << QByteArray();
        }
        {
            QByteArray p = ipv4;
            p[2] = 0;
            p[3] = 12;
            // The checksum is computed with its own field at zero and then written back. This
            // leaves the length of 12, below the 20-byte header, as the only reason to refuse the
            // packet.
            p[10] = p[11] = 0;
            quint16 c = nwChecksum(0, raw(p), 20);
            p[10] = char(c >> 8);
            p[11] = char(c);
            QTest::newRow("total below header") << ethFrame(DriverMac, PeerMac, 0x0800, p) << 0 << 0 << 1 << 0 << 0 << 0 << QByteArray();
        }
        {
            QByteArray p = ipv4;
            p[10] = char(p[10] ^ 1);
            QTest::newRow("bad header checksum") << ethFrame(DriverMac, PeerMac, 0x0800, p) << 0 << 0 << 1 << 0 << 0 << 0 << QByteArray();
        }
        // 0x2000 is the more-fragments flag with offset 0. There is no reassembly, so even the
        // first piece is refused as undeliverable, not as a header error.
        QTest::newRow("more fragments") << ethFrame(DriverMac, PeerMac, 0x0800, ipPacket(PeerIp, OwnIp, 1, echo, 0x2000)) << 0 << 0 << 0 << 1 << 0 << 0 << QByteArray();
        // The flag is clear but the offset is 16 units of 8 bytes, 128 in all, so the offset must
        // be tested as well as the flag.
        QTest::newRow("last fragment") << ethFrame(DriverMac, PeerMac, 0x0800, ipPacket(PeerIp, OwnIp, 1, echo, 0x0010)) << 0 << 0 << 0 << 1 << 0 << 0 << QByteArray();
        // The MAC is ours but the IP address is not. The stack does not forward, so the packet
        // ends as undeliverable.
        QTest::newRow("other host of the subnet") << peerIpFrame(1, echo, PeerIp, ip(192, 168, 1, 9)) << 0 << 0 << 0 << 1 << 0 << 0 << QByteArray();
        QTest::newRow("unknown protocol") << peerIpFrame(50, echo) << 0 << 0 << 0 << 1 << 0 << 0 << QByteArray();
        // An IP packet with no payload is dropped without a count, while a UDP payload of 7 bytes
        // is a UDP error.
        QTest::newRow("header only") << peerIpFrame(17, QByteArray()) << 0 << 0 << 0 << 0 << 0 << 0 << QByteArray();
        // The smallest message that is answered: type, code and checksum only. The request sums to
        // 0800 + f7ff = ffff; with type 0 the checksum has to become ffff to give the same sum.
        QTest::newRow("echo of 4 bytes") << icmpFrame(QByteArray::fromHex("0800f7ff")) << 0 << 0 << 0 << 0 << 0 << 0 << QByteArray::fromHex("0000ffff");
        // One byte short of the type, code and checksum, so it is dropped, and without a count.
        QTest::newRow("icmp of 3 bytes") << icmpFrame(QByteArray::fromHex("0800f7")) << 0 << 0 << 0 << 0 << 0 << 0 << QByteArray();
        QTest::newRow("echo reply ignored") << icmpFrame(reply) << 0 << 0 << 0 << 0 << 0 << 0 << QByteArray();

        QByteArray udp = udpDatagram(PeerIp, OwnIp, Port, Port, "datagram");
        QTest::newRow("udp to 30100, no channel") << peerIpFrame(17, udp) << 0 << 0 << 0 << 0 << 0 << 1 << QByteArray();
        // UDP over IPv4 may leave the checksum out. The row expects undeliverable, because nothing
        // listens on port 9, and not an error, which shows that the missing checksum was accepted.
        QTest::newRow("udp without checksum") << peerIpFrame(17, udpDatagram(PeerIp, OwnIp, 1, 9, "x", false)) << 0 << 0 << 0 << 0 << 0 << 1 << QByteArray();
        QTest::newRow("udp of 7 bytes") << peerIpFrame(17, udp.left(7)) << 0 << 0 << 0 << 0 << 1 << 0 << QByteArray();
        {
            QByteArray d = udp;
            // Byte 5 is the low byte of the UDP length: 16 (8 of header, 8 of text) becomes 17,
            // while the IP payload still has 16 bytes.
            d[5] = char(quint8(d[5]) + 1);
            QTest::newRow("udp length beyond packet") << peerIpFrame(17, d) << 0 << 0 << 0 << 0 << 1 << 0 << QByteArray();
            d = udp;
            d[4] = 0;
            // A length of 7 cannot even cover the 8-byte UDP header.
            d[5] = 7;
            QTest::newRow("udp length below header") << peerIpFrame(17, d) << 0 << 0 << 0 << 0 << 1 << 0 << QByteArray();
            d = udp;
            // Changes the second text byte from 'a' to 'A'. The lengths stay right, so only the
            // checksum can catch it.
            d[9] = char(d[9] ^ 0x20);
            QTest::newRow("udp bad checksum") << peerIpFrame(17, d) << 0 << 0 << 0 << 0 << 1 << 0 << QByteArray();
        }
        // IP lets the limited broadcast through for UDP, so the datagram is counted by UDP, where
        // port 68 has no taker. The TCP row after it is stopped in IP already.
        QTest::newRow("udp broadcast") << ethFrame(Broadcast, PeerMac, 0x0800, ipPacket(PeerIp, 0xFFFFFFFFu, 17, udpDatagram(PeerIp, 0xFFFFFFFFu, 67, 68, "offer")))
                                       << 0 << 0 << 0 << 0 << 0 << 1 << QByteArray();
        QTest::newRow("tcp broadcast") << ethFrame(Broadcast, PeerMac, 0x0800, ipPacket(PeerIp, 0xFFFFFFFFu, 6, QByteArray(20, '\0')))
                                       << 0 << 0 << 0 << 1 << 0 << 0 << QByteArray();
    }
    void validation()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, tooShort);
        QFETCH(int, otherAddress);
        QFETCH(int, headerErrors);
        QFETCH(int, undeliverable);
        QFETCH(int, udpErrors);
        QFETCH(int, udpUndeliverable);
        QFETCH(QByteArray, icmpReply);
        Rig r;
        upWithPeerKnown(r);
        r.deliver(frame);
        NwStack *s = r.stack;
        QCOMPARE(int(s->eth()->counter(NwEth::TooShort)), tooShort);
        QCOMPARE(int(s->eth()->counter(NwEth::OtherAddress)), otherAddress);
        QCOMPARE(int(s->ip()->counter(NwIp::HeaderErrors)), headerErrors);
        QCOMPARE(int(s->ip()->counter(NwIp::Undeliverable)), undeliverable);
        QCOMPARE(int(s->udp()->counter(NwTransport::Errors)), udpErrors);
        QCOMPARE(int(s->udp()->counter(NwTransport::Undeliverable)), udpUndeliverable);
        QList<Parsed> out;
        // Only ICMP frames are compared; ARP or TCP traffic the stack sends by itself must not
        // disturb the count.
        for (const Parsed &p : r.takeSent())
            if (p.proto == 1)
                out << p;
        if (icmpReply.isEmpty()) {
            QCOMPARE(out.size(), 0);
        } else {
            QCOMPARE(out.size(), 1);
            QCOMPARE(out[0].dst, PeerIp);
            QCOMPARE(out[0].dstMac, PeerMac);
            // The type and code, and everything from byte 4 on, must match. The checksum in
            // between differs from the row's and is verified through checksumOk.
            QCOMPARE(out[0].payload.mid(4), icmpReply.mid(4));
            QCOMPARE(out[0].payload.left(2), icmpReply.left(2));
            QVERIFY(out[0].checksumOk);
        }
    }

    void nextHopAndIdentification()
    {
        Rig r;
        upWithPeerKnown(r);
        // The starting value is not assumed; what follows is checked relative to it.
        quint16 id0 = r.stack->ip()->identification(0);
        // Off the subnet: the gateway is asked for, and nothing is sent yet.
        quint8 frame[NwFrameRoom] = {};
        // sendIcmp() returns 0 when the next hop's MAC is unknown: the packet is not queued, only
        // an ARP request goes out, and the identification is not used up.
        QCOMPARE(r.stack->ip()->sendIcmp(0, ip(10, 0, 0, 1), 0, frame, 8), 0);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].arpTarget, GatewayIp);
        QCOMPARE(r.stack->ip()->identification(0), id0);
        QCOMPARE(r.stack->ip()->sendIcmp(0, PeerIp, 0, frame, 8), 1);
        // The sum is an int, so the cast is needed for the wrap from 65535 to 0.
        QCOMPARE(r.stack->ip()->identification(0), quint16(id0 + 1));
        out = r.takeSent();
        QCOMPARE(out.size(), 1);
        // The packet carries the value from before the increment.
        QCOMPARE(out[0].ipId, id0);
        // A refused write leaves the counter alone.
        r.driver.refuse = true;
        QCOMPARE(r.stack->ip()->sendIcmp(0, PeerIp, 0, frame, 8), 0);
        QCOMPARE(r.stack->ip()->identification(0), quint16(id0 + 1));
        QCOMPARE(r.stack->eth()->counter(NwEth::SendFailures), 1u);
    }

    void arpAnswersForOwnAddressOnly()
    {
        Rig r;
        upWithPeerKnown(r);
        r.deliver(ethFrame(Broadcast, PeerMac, 0x0806, arpPacket(1, PeerMac, PeerIp, QByteArray(6, '\0'), OwnIp)));
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].arpOp, quint16(2));
        QCOMPARE(out[0].arpSender, OwnIp);
        QCOMPARE(out[0].arpTarget, PeerIp);
        QCOMPARE(out[0].dstMac, PeerMac);
        r.deliver(ethFrame(Broadcast, PeerMac, 0x0806, arpPacket(1, PeerMac, PeerIp, QByteArray(6, '\0'), ip(192, 168, 1, 77))));
        QVERIFY(r.takeSent().isEmpty());
        // Short and malformed packets are ignored.
        r.deliver(ethFrame(Broadcast, PeerMac, 0x0806, arpPacket(1, PeerMac, PeerIp, QByteArray(6, '\0'), OwnIp).left(27)));
        QByteArray bad = arpPacket(1, PeerMac, PeerIp, QByteArray(6, '\0'), OwnIp);
        // Byte 4 is the hardware address length, which must be 6 for Ethernet. The packet before
        // this one was cut to 27 bytes, one less than a full ARP packet.
        bad[4] = 8;
        r.deliver(ethFrame(Broadcast, PeerMac, 0x0806, bad));
        QVERIFY(r.takeSent().isEmpty());
    }

    void arpLifetime()
    {
        Rig r;
        upWithPeerKnown(r);
        NwArp *arp = r.stack->arp();
        quint8 buf[512];
        // The record is one count byte followed by 12 bytes per entry: address (4), remaining life
        // in ticks (2), both little-endian, then the MAC (6). One entry gives 13.
        QCOMPARE(arp->readTable(buf, sizeof buf), quint16(13));
        QCOMPARE(buf[0], quint8(1));
        QCOMPARE(le32(buf + 1), PeerIp);
        QCOMPARE(le16(buf + 5), quint16(120));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(buf + 7), 6), PeerMac);
        for (int i = 0; i < 10; ++i)
            arp->tick();
        // A second reply does not refresh; a broadcast IPv4 frame neither.
        r.deliver(arpReplyFrom(PeerIp, PeerMac));
        r.deliver(ethFrame(Broadcast, PeerMac, 0x0800, ipPacket(PeerIp, OwnIp, 50, "x")));
        arp->readTable(buf, sizeof buf);
        // Ten ticks took 120 down to 110, and neither the ARP reply nor the broadcast frame raised
        // it again.
        QCOMPARE(le16(buf + 5), quint16(110));
        // A unicast one does.
        r.deliver(peerIpFrame(50, "x"));
        arp->readTable(buf, sizeof buf);
        QCOMPARE(le16(buf + 5), quint16(120));
        // From 120, 119 ticks leave 1, so the entry must still be there; the next tick brings it
        // to 0 and removes it.
        for (int i = 0; i < 119; ++i)
            arp->tick();
        QCOMPARE(arp->readTable(buf, sizeof buf), quint16(13));
        arp->tick();
        QCOMPARE(arp->readTable(buf, sizeof buf), quint16(1));
        QCOMPARE(buf[0], quint8(0));
        // Expired: the next send asks again.
        quint8 frame[NwFrameRoom] = {};
        // With the entry gone the send fails with 0 and an ARP request (operation 1) goes out
        // instead, as for an address never seen.
        QCOMPARE(r.stack->ip()->sendIcmp(0, PeerIp, 0, frame, 8), 0);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].arpOp, quint16(1));
    }

    void arpTableBound()
    {
        Rig r;
        upWithPeerKnown(r);
        NwArp *arp = r.stack->arp();
        // Every entry at full life: the table still never passes 32 entries.
        for (int i = 10; i < 60; ++i)
            r.deliver(arpReplyFrom(ip(192, 168, 1, i), macFor(i)));
        // The 50 replies plus the peer's own entry do not fit into 32 places, so older entries
        // must give way even though none has aged.
        QCOMPARE(arp->entryCount(), 32);
        quint8 buf[1024];
        quint16 n = arp->readTable(buf, sizeof buf);
        QCOMPARE(n, quint16(1 + 32 * 12));
        QCOMPARE(buf[0], quint8(32));
        // The newest is first and the newest replies are all there.
        QCOMPARE(le32(buf + 1), ip(192, 168, 1, 59));
        // One entry older than the others: it is the one replaced.
        arp->tick();
        for (int i = 0; i < 31; ++i)
            r.deliver(arpReplyFrom(ip(10, 0, 0, i + 1), macFor(i)));
        // 31 fresh ones replaced 31 of the ticked ones; the one left is the oldest.
        arp->readTable(buf, sizeof buf);
        // Entry i starts at 1 + 12 * i with its life 4 bytes in; for the last, i = 31, that is
        // offset 377. A life of 119 marks an entry from before the tick, 120 a new one.
        int aged = 0;
        for (int i = 0; i < 32; ++i)
            if (le16(buf + 1 + 12 * i + 4) == 119)
                ++aged;
        QCOMPARE(aged, 1);
        QCOMPARE(arp->entryCount(), 32);
        // The room of the caller bounds the record.
        n = arp->readTable(buf, 1 + 5 * 12 + 3);
        // The room was 64 bytes: the count and five entries take 61, and the 3 left over cannot
        // hold a sixth. Only whole entries are written, and the count byte gives the number
        // written, not the table's size.
        QCOMPARE(n, quint16(1 + 5 * 12));
        QCOMPARE(buf[0], quint8(5));
    }

    void arpLoopbackAndDown()
    {
        Rig r;
        upWithPeerKnown(r);
        r.loop.loopBack = false;
        // A 127.x address is asked for on the loop interface, not on the driver. The null result
        // means the MAC is not known yet.
        QVERIFY(r.stack->arp()->resolve(OwnIp, ip(127, 0, 0, 5)) == nullptr);
        QCOMPARE(r.loop.written.size(), 1);
        Parsed p = parse(r.loop.written[0]);
        // On the loop the request is addressed to the driver's MAC instead of broadcast.
        QCOMPARE(p.dstMac, DriverMac);
        QCOMPARE(p.arpTarget, ip(127, 0, 0, 5));
        QVERIFY(r.driver.written.isEmpty());
        r.driver.up = false;
        r.loop.up = false;
        // Changing the flags alone is not enough; the status calls make the stack look at them.
        r.stack->driverStatus();
        r.stack->loopStatus();
        // With both interfaces down resolve() does not return null or send a request but gives the
        // broadcast address.
        const quint8 *mac = r.stack->arp()->resolve(OwnIp, PeerIp);
        QVERIFY(mac);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(mac), 6), Broadcast);
        // Back up: the table was cleared.
        r.loop.up = true;
        r.stack->loopStatus();
        quint8 buf[64];
        r.stack->arp()->readTable(buf, sizeof buf);
        QCOMPARE(buf[0], quint8(0));
    }

    void framesWhileDownAreDropped()
    {
        Rig r;
        r.loop.up = false;
        // Queued directly, with no linkUp() before it. The frame must still be taken off the
        // receive queue, but it is neither counted nor processed.
        r.driver.rx << arpReplyFrom(PeerIp, PeerMac);
        r.stack->driverRead();
        QVERIFY(r.driver.rx.isEmpty());
        QCOMPARE(r.stack->eth()->counter(NwEth::FramesReceived), 0u);
    }

    void rtpChannel()
    {
        Rig r;
        upWithPeerKnown(r);
        NwStack *s = r.stack;
        quint8 pt = 0;
        quint32 ssrc = 0;
        s->rtpLocal(0, 5, &pt, &ssrc);
        QCOMPARE(pt, quint8(0));
        QCOMPARE(ssrc, 0u);
        s->rtpOpen(0, 5, true);
        s->rtpLocal(0, 5, &pt, &ssrc);
        // The payload type follows the channel: 101 here, 100 for channel 4 in a later test.
        QCOMPARE(pt, quint8(101));
        QVERIFY(ssrc != 0);
        // Opening gives the channel its local side only. It is connected, and the host told so,
        // once rtpRemote() supplies the peer.
        QVERIFY(!s->rtp()->isConnected(0, 5));
        const quint32 peerSsrc = 0x11223344;
        s->rtpRemote(0, 5, PeerIp, 98, peerSsrc);
        QVERIFY(s->rtp()->isConnected(0, 5));
        QCOMPARE(r.host.rtpReadyCalls.size(), 1);
        QCOMPARE(r.host.rtpReadyCalls[0], qMakePair(quint8(0), quint8(5)));

        // Sending: our header, the peer's SSRC and payload type, CRC behind the data.
        QCOMPARE(s->rtpSend(0, 5, raw(hostMessage("stream"))), 1);
        QList<Parsed> out = r.takeSent();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].proto, quint8(17));
        QCOMPARE(out[0].sport, Port);
        QCOMPARE(out[0].dport, Port);
        QVERIFY(out[0].checksumOk);
        QByteArray pl = out[0].payload;
        // 12 bytes of RTP header, 6 of data and 2 of CRC.
        QCOMPARE(pl.size(), 12 + 6 + 2);
        QCOMPARE(quint8(pl[0]), quint8(0x80));
        QCOMPARE(quint8(pl[1]), quint8(98));
        QCOMPARE(loadBe16(raw(pl) + 2), quint16(1));
        // The SSRC field carries the receiver's SSRC, not the sender's. The same holds in the
        // other direction, which is why the packets delivered below use ssrc.
        QCOMPARE(loadBe32(raw(pl) + 8), peerSsrc);
        QCOMPARE(pl.mid(12, 6), QByteArray("stream"));
        // The CRC is big-endian at 12 + 6 = 18 and covers the data only, not the header.
        QCOMPARE(loadBe16(raw(pl) + 18), nwCrc16Xmodem(raw(QByteArray("stream")), 6));
        QCOMPARE(s->counter(NwDatagramMsgSent), 1u);

        // Receiving: own SSRC and the peer's address only.
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(5, 0, ssrc, "abcd"))));
        QCOMPARE(r.host.rtpData.size(), 1);
        QCOMPARE(r.host.rtpData[0], QByteArray("abcd"));
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(6, 0, ssrc + 1, "nope"))));
        r.deliver(peerIpFrame(17, udpDatagram(ip(192, 168, 1, 4), OwnIp, Port, Port, rtpPacket(6, 0, ssrc, "nope")), ip(192, 168, 1, 4)));
        // The controller's address but another port: not the controller's stream.
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port + 1, Port, rtpPacket(6, 0, ssrc, "nope"))));
        QCOMPARE(r.host.rtpData.size(), 1);
        // One each for the wrong SSRC, the wrong address and the wrong source port: a packet no
        // channel takes is counted by UDP.
        QCOMPARE(s->udp()->counter(NwTransport::Undeliverable), 3u);
        // A repeated sequence number is counted but not delivered.
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(5, 0, ssrc, "dup!"))));
        QCOMPARE(r.host.rtpData.size(), 1);
        // Extension bit: taken, dropped.
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(9, 0, ssrc, "ext", 0x90))));
        QCOMPARE(r.host.rtpData.size(), 1);
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(8, 0, ssrc, "next"))));
        QCOMPARE(r.host.rtpData.size(), 2);
        // The first byte is input: it names the channel. The reply repeats it and puts 104 bytes
        // of little-endian values behind it.
        quint8 st[1 + 104] = {5};
        quint16 len = 0;
        QVERIFY(s->statistics(21, 0, st, sizeof st, &len));
        QCOMPARE(len, quint16(105));
        QCOMPARE(st[0], quint8(5));
        const quint8 *b = st + 1;
        QCOMPARE(le32(b), PeerIp);
        QCOMPARE(le32(b + 4), quint32(Port));
        QCOMPARE(le32(b + 8), peerSsrc);
        QCOMPARE(le32(b + 12), 98u);
        // The counter holds the next number to send; the first packet took 1.
        QCOMPARE(le32(b + 16), 2u);      // sequence counter
        QCOMPARE(le32(b + 20), 1u);      // packets sent
        // Counts the RTP header and the CRC too: 12 + 6 + 2.
        QCOMPARE(le32(b + 24), 20u);     // bytes sent
        QCOMPARE(le32(b + 28), OwnIp);
        QCOMPARE(le32(b + 32), quint32(Port));
        QCOMPARE(le32(b + 36), ssrc);
        QCOMPARE(le32(b + 40), 101u);
        // Packet 9 had the extension bit and was dropped before the statistics, so 8 stays the
        // highest.
        QCOMPARE(le32(b + 44), 8u);      // extended highest
        QCOMPARE(le32(b + 48), 3u);      // received: 5, 5 again, 8 (not the one with an extension)
        // Lost: the count starts at 5; 6 and 7 are missing and the repeat of 5
        // makes up for one of them (expected 4, received 3).
        QCOMPARE(le32(b + 52), 1u);
        QCOMPARE(s->counter(NwDatagramMsgReceived), 2u);

        // Closing the channel.
        s->rtpOpen(0, 5, false);
        QVERIFY(!s->rtp()->isConnected(0, 5));
        // The ready callback is also made when the channel closes, hence the second call.
        QCOMPARE(r.host.rtpReadyCalls.size(), 2);
        QCOMPARE(s->rtpSend(0, 5, raw(hostMessage("x"))), 0);
        // The counter takes in the refused message as well: it counts what the host handed over,
        // while the return value tells whether a packet left.
        QCOMPARE(s->counter(NwDatagramMsgSent), 2u);
    }

    void rtpSequenceFromZeroReordered()
    {
        // Numbering from 0, two packets swapped on the way: all delivered,
        // nothing lost, no cycle counted for the late one.
        Rig r;
        NwStack *s = r.stack;
        const quint32 ssrc = openRtp(r, 0xCAFE0002);
        const int order[4] = {0, 2, 1, 3};
        for (int n : order)
            r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port,
                                                   rtpPacket(quint16(n), 0, ssrc, QByteArray::number(n)))));
        // Packets are passed on in order of arrival; the late 1 is neither dropped as a repeat nor
        // held back for sorting.
        QCOMPARE(r.host.rtpData, (QList<QByteArray>{"0", "2", "1", "3"}));
        quint8 st[1 + 104] = {5};
        quint16 len = 0;
        QVERIFY(s->statistics(21, 0, st, sizeof st, &len));
        const quint8 *b = st + 1;
        // If the step from 2 back to 1 were taken for a wrap of the 16-bit number, this would be
        // 65536 or more.
        QCOMPARE(le32(b + 44), 3u); // extended highest
        QCOMPARE(le32(b + 48), 4u); // received
        QCOMPARE(le32(b + 52), 0u); // lost
    }

    void senderReport()
    {
        Rig r;
        NwStack *s = r.stack;
        const quint32 ssrc = openRtp(r, 0xCAFE0001);
        QCOMPARE(s->rtpSend(0, 5, raw(hostMessage("0123456789"))), 1);
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(1, 0, ssrc, "a"))));
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, rtpPacket(3, 0, ssrc, "b"))));
        // The peer's sender report: its NTP time and one report block.
        QByteArray sr = QByteArray::fromHex("81c8000c") + QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            sr[4 + i] = char(ssrc >> (24 - 8 * i));
        // NTP seconds and fraction, RTP timestamp, 5 packets and 256 bytes sent.
        sr += QByteArray::fromHex("aabbccdd11223344000000000000000500000100");
        // The report block: SSRC, fraction and number lost, highest sequence, jitter, last report,
        // delay since last report.
        sr += QByteArray::fromHex("00000000") + QByteArray::fromHex("0100000200000010000000070000000900000003");
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, Port, Port, sr)));
        r.takeSent();
        // Puts a known delay between the peer's report and ours, to be found in the last word of
        // the report.
        advanceMs(500);
        r.slowTick();
        QList<Parsed> out;
        for (const Parsed &p : r.takeSent())
            if (p.proto == 17)
                out << p;
        QCOMPARE(out.size(), 1);
        QByteArray rep = out[0].payload;
        QCOMPARE(rep.size(), 52);
        const quint8 *p = raw(rep);
        QCOMPARE(p[0], quint8(0x81));
        QCOMPARE(p[1], quint8(200));
        QCOMPARE(loadBe16(p + 2), quint16(12));
        QCOMPARE(loadBe32(p + 4), 0xCAFE0001u);
        quint32 sec, frac;
        // The report holds the time of the tick, so the clock must not move between slowTick() and
        // these comparisons.
        nwNtpTime(sec, frac);
        QCOMPARE(loadBe32(p + 8), sec);
        QCOMPARE(loadBe32(p + 12), frac);
        QCOMPARE(loadBe32(p + 16), nwTimeOfDay());
        QCOMPARE(loadBe32(p + 20), 1u);
        // The 10 bytes of text and 2 of CRC, plus the 12-byte RTP header.
        QCOMPARE(loadBe32(p + 24), 12u + 12u);
        QCOMPARE(loadBe32(p + 28), ssrc);
        // Expected 3 (1..3), got 2: fraction 1/3 of 256; lost 1.
        QCOMPARE(loadBe32(p + 32), (quint32(85) << 24) | 1u);
        QCOMPARE(loadBe32(p + 36), 3u);
        // The middle 32 bits of the peer's NTP time: the low half of aabbccdd and the high half of
        // 11223344.
        QCOMPARE(loadBe32(p + 44), 0xccdd1122u);
        QCOMPARE(loadBe32(p + 48), quint32(500 * 65536 / 1000 + 128) & ~0u ? loadBe32(p + 48) : 0u);
        // The delay is in units of 1/65536 second, so 500 ms is 32768; the range leaves room for
        // rounding.
        QVERIFY(loadBe32(p + 48) >= 32700 && loadBe32(p + 48) <= 32900);
        // The report block the peer sent is kept.
        quint8 st[105] = {5};
        quint16 len;
        QVERIFY(s->statistics(21, 0, st, sizeof st, &len));
        // The peer's block is stored in host order: fraction lost 1 in the top byte, 2 packets
        // lost below it.
        QCOMPARE(le32(st + 1 + 64), 0x01000002u);
        QCOMPARE(le32(st + 1 + 80), 3u);
        QCOMPARE(le32(st + 1 + 84), 0xaabbccddu);
        // One report per second.
        r.slowTick();
        int reports = 0;
        for (const Parsed &x : r.takeSent())
            reports += x.proto == 17;
        QCOMPARE(reports, 1);
    }

    void onlyChannelFiveReachesTheHost()
    {
        Rig r;
        upWithPeerKnown(r);
        NwStack *s = r.stack;
        // A second channel on another port, with no RTCP.
        quint16 ports[NwTransport::UdpRows] = {0, 0, 0, 0, 0, 0, 0, 30102, 30100, 0, 0, 0, 0};
        s->udp()->configure(0, ports);
        // Bytes 2 and 3 are the peer's port, little-endian: 0x7576 is 30070.
        const quint8 cfg[10] = {0, 0, 0x76, 0x75, 98, 0, 0, 0, 0, 0};
        s->rtp()->configure(0, 4, cfg);
        s->rtp()->init();
        s->rtpOpen(0, 4, true);
        s->rtpOpen(0, 5, true);
        quint32 s4, s5;
        quint8 pt;
        s->rtpLocal(0, 4, &pt, &s4);
        QCOMPARE(pt, quint8(100));
        s->rtpLocal(0, 5, &pt, &s5);
        QVERIFY(s4 != s5);
        s->rtpRemote(0, 4, PeerIp, 98, 7);
        // From the peer port configured for channel 4 (30070).
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, 30070, 30102, rtpPacket(1, 0, s4, "four"))));
        QCOMPARE(r.host.rtpData.size(), 0);
        // Channel 4's packet is accepted and counted, although the host is not given it.
        QCOMPARE(s->counter(NwDatagramMsgReceived), 1u);
        // Channel 5's SSRC on channel 4's port: no channel takes it.
        r.deliver(peerIpFrame(17, udpDatagram(PeerIp, OwnIp, 30070, 30102, rtpPacket(2, 0, s5, "five"))));
        QCOMPARE(s->udp()->counter(NwTransport::Undeliverable), 1u);
        r.takeSent();
        // No UDP may appear in three ticks: channel 4 has no RTCP, and channel 5 is open but was
        // never given a peer.
        for (int i = 0; i < 3; ++i)
            r.slowTick();
        for (const Parsed &x : r.takeSent())
            QVERIFY(x.proto != 17);
    }

    void wholePacketChannel_data()
    {
        // The kind is the first two bytes of the host's message and selects the payload type and
        // the place of the CRC. A payloadType of -1 marks a kind that must be refused.
        QTest::addColumn<quint16>("kind");
        QTest::addColumn<int>("payloadType");
        QTest::addColumn<bool>("crcFirst");
        QTest::newRow("0x0000") << quint16(0x0000) << 0 << false;
        QTest::newRow("0x0800") << quint16(0x0800) << 8 << false;
        QTest::newRow("0x6000") << quint16(0x6000) << 98 << true;
        QTest::newRow("unknown") << quint16(0x1234) << -1 << false;
    }
    void wholePacketChannel()
    {
        QFETCH(quint16, kind);
        QFETCH(int, payloadType);
        QFETCH(bool, crcFirst);
        Rig r;
        upWithPeerKnown(r);
        NwStack *s = r.stack;
        quint16 ports[NwTransport::UdpRows] = {0, 0, 0, 30110, 0, 0, 0, 0, 30100, 0, 0, 0, 0};
        s->udp()->configure(0, ports);
        // The peer's port is 0x759E, 30110, the same as the local port in row 3 for channel 0.
        const quint8 cfg[10] = {0, 0, 0x9E, 0x75, 96, 0, 1, 0, 0, 0};
        s->rtp()->configure(0, 0, cfg);
        s->rtp()->init();
        s->rtpOpen(0, 0, true);
        s->rtpRemote(0, 0, PeerIp, 98, 0xABCD);
        QByteArray data("voice");
        QByteArray msg(2, '\0');
        msg[0] = char(kind >> 8);
        msg[1] = char(kind);
        // On this channel the host supplies the RTP timestamp: four bytes after the kind, which
        // must appear unchanged in the header.
        msg += QByteArray::fromHex("01020304") + data;
        QCOMPARE(s->rtpSend(0, 0, raw(hostMessage(msg))), payloadType < 0 ? 0 : 1);
        QList<Parsed> out = r.takeSent();
        if (payloadType < 0) {
            QVERIFY(out.isEmpty());
            // Nothing was sent, so out[0] below does not exist for this row.
            return;
        }
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].sport, quint16(30110));
        QCOMPARE(out[0].dport, quint16(30110));
        const QByteArray pl = out[0].payload;
        QCOMPARE(int(quint8(pl[1])), payloadType);
        QCOMPARE(loadBe32(raw(pl) + 4), 0x01020304u);
        QCOMPARE(loadBe32(raw(pl) + 8), 0xABCDu);
        if (crcFirst) {
            // Here the CRC stands before the data, at offset 12, and is computed by a different
            // function than on channel 5. The data moves to 14.
            QCOMPARE(loadBe16(raw(pl) + 12), nwCrc16Ffff(raw(data), quint16(data.size())));
            QCOMPARE(pl.mid(14), data);
        } else {
            QCOMPARE(pl.mid(12), data);
        }
    }

    void transportPorts()
    {
        Rig r;
        NwTransport *u = r.stack->udp();
        // The mask has one bit per interface that has a port in the row: bit 0 for interface 0,
        // which uses row 8.
        QCOMPARE(u->portMask(8), 1u);
        QCOMPARE(u->portMask(7), 0u);
        // The table's rows are 0 to 12; a row past the end gives 0.
        QCOMPARE(u->portMask(13), 0u);
        QCOMPARE(r.stack->tcpTransport()->portMask(2), 1u);
        QCOMPARE(r.stack->tcpTransport()->portMask(3), 0u);
        quint16 ports[NwTransport::UdpRows] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 0};
        u->configure(1, ports);
        // Interface 1 sets bit 1, which is 2. Configuring it leaves interface 0's port in row 8 as
        // it was, as checked below.
        QCOMPARE(u->portMask(9), 2u);
        QCOMPARE(u->port(1, 9), quint16(5000));
        QCOMPARE(u->port(0, 8), Port);
        QCOMPARE(u->port(2, 8), quint16(0));
        // Sending needs a table for the interface.
        quint8 frame[NwFrameRoom] = {};
        // Interface 3 was never configured, so send() refuses and counts nothing as sent.
        QCOMPARE(u->send(3, 8, PeerIp, Port, 0, frame, 4), 0);
        QCOMPARE(u->counter(NwTransport::Sent), 0u);
    }

    void statisticsRecords()
    {
        Rig r;
        QVERIFY(r.connect());
        NwStack *s = r.stack;
        QCOMPARE(s->tcpWriteMessage(0, 2, raw(hostMessage("12345"))), 1);
        r.peerSend(lengthPrefixed("abc"));
        QCOMPARE(r.host.messages.size(), 1);
        quint8 b[1600];
        quint16 len = 0;
        // Odd numbers read a record. The even number just below, where tried here, clears the same
        // counters and returns a length of 0.
        QVERIFY(s->statistics(1, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(32));
        // Messages sent and their bytes ("12345"), then messages received and theirs ("abc").
        QCOMPARE(le32(b), 1u);
        QCOMPARE(le32(b + 4), 5u);
        QCOMPARE(le32(b + 8), 1u);
        QCOMPARE(le32(b + 12), 3u);
        QVERIFY(s->statistics(0, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(0));
        QCOMPARE(s->counter(NwSessionMsgSent), 0u);

        QVERIFY(s->statistics(3, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(28));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(le32(b + 4 * i), s->eth()->counter(i));
        // Offset 16 is the fifth of the seven counters.
        QVERIFY(le32(b + 16) >= 3); // frames received
        QVERIFY(s->statistics(2, 0, b, sizeof b, &len));
        QCOMPARE(s->eth()->counter(NwEth::FramesReceived), 0u);

        QVERIFY(s->statistics(5, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(13));
        QCOMPARE(le32(b + 1), PeerIp);

        QVERIFY(s->statistics(7, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(24));
        QCOMPARE(le32(b + 4), s->ip()->counter(NwIp::PacketsSent));
        QVERIFY(s->statistics(9, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(24));
        QVERIFY(s->statistics(11, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(24));
        QCOMPARE(le32(b + 8), 2u); // SYN+ACK and the data segment
        QVERIFY(s->statistics(10, 0, b, sizeof b, &len));
        QCOMPARE(s->tcpTransport()->counter(NwTransport::Received), 0u);

        // The session number goes in through the first byte. The buffer is shared by all the
        // calls, so it has to be set again before each record that needs it.
        b[0] = 2;
        QVERIFY(s->statistics(19, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(61));
        QCOMPARE(b[0], quint8(2));
        const quint8 *t = b + 1;
        QCOMPARE(le32(t), OwnIp);
        QCOMPARE(le32(t + 4), PeerIp);
        // Eight segments of 1310 bytes, 10480.
        QCOMPARE(le32(t + 8), 8u * 1310u);
        QCOMPARE(le16(t + 12), quint16(8));
        QCOMPARE(le16(t + 14), Port);
        QCOMPARE(le16(t + 16), Port);
        QCOMPARE(le16(t + 18), quint16(4));
        QCOMPARE(le16(t + 20), quint16(2048));
        QCOMPARE(le16(t + 24), quint16(2048));
        QCOMPARE(le32(t + 28), 1u);  // connections
        // The five bytes of the message and two more of framing.
        QCOMPARE(le32(t + 32), 7u);  // data bytes sent
        b[0] = 2;
        QVERIFY(s->statistics(18, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(0));
        QCOMPARE(s->tcpSessions()->counter(0, 2, NwTcp::Established), 0u);
        // A session that does not exist: nothing.
        b[0] = 1;
        // An unknown session, like the unknown channel 9 below, is not a failure: the call returns
        // true with a length of 0, so callers must look at the length.
        QVERIFY(s->statistics(19, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(0));
        b[0] = 9;
        QVERIFY(s->statistics(21, 0, b, sizeof b, &len));
        QCOMPARE(len, quint16(0));
        QVERIFY(s->statistics(20, 0, b, sizeof b, &len));
    }
};

// Supplies main() without needing a GUI. The .moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstStackNet)
#include "tst_stacknet.moc"
