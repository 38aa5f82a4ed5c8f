// LCP session service: two instances, each with its own memory pool, talk
// over an in-process datagram pipe that can lose packets. Covers the
// handshake, numbered data in the sliding window, acknowledgements,
// retransmission under loss, keep-alive, the inactivity time-out, unnumbered
// datagrams and the CRC-16 of every packet.
#include "link/stack/nwlcp.h"
#include "source/math/tcrc.h"
#include "tests/harness/svcarena.h"

#include <QtTest>
#include <cstring>
#include <functional>

namespace {

// A is the side that dials: setUpPair() puts AddrB and PortB into A's configuration, while B gets
// no peer address and waits for A.
const quint32 AddrA = ipv4(10, 7, 0, 1);
const quint32 AddrB = ipv4(10, 7, 0, 2);
const quint16 PortA = 4001;
const quint16 PortB = 4000;

// Time source shared by both ends, so the two services never disagree about the time.
struct Clock
{
    // The upper 16 bits count seconds and the lower 16 bits count fractions of a second, so the
    // start value is 100 seconds. step() adds 1311 for 20 ms, since 0.02 x 65536 = 1310.72.
    quint32 now = 100u << 16;
};

struct Msg
{
    quint8 kind;
    QByteArray data;
};

// Host side of one LCP service. A sent packet is only queued in the peer's inbox, and step() hands
// it over later, so a send never runs the other service from inside the first one. What the
// service reports (states, messages, name look-ups) is recorded for the tests to compare.
class End : public NwLcpService::Port
{
public:
    End(quint32 addr, quint16 port, Clock *clock) : addr(addr), port(port), clock(clock) {}

    bool udpSend(quint8, quint32 dst, quint16 dstPort, quint8, const quint8 *data, quint16 len) override
    {
        const QByteArray p(reinterpret_cast<const char *>(data), len);
        // Recorded before the drop filter runs, so wire also holds lost packets. backOffGivesUp()
        // needs this to time retransmissions that never arrive.
        wire << p;
        // A lost packet still reports success, because a UDP sender does not learn of a loss. The
        // service can notice it only through a missing acknowledgement.
        if (drop && drop(p))
            return true; // lost on the way
        // A packet whose address or port is not the peer's is queued nowhere, so a wrong
        // destination shows up as a session that does not connect.
        if (peer && dst == peer->addr && dstPort == peer->port)
            peer->inbox << p;
        return true;
    }
    quint32 localAddress(quint8) override { return addr; }
    quint16 localPort(quint8) override { return port; }
    quint32 resolve(quint8, const quint8 *name) override
    {
        ++resolves;
        // The name is read up to its terminating zero. The result 0 stands for a name not resolved
        // yet, which byNamePeer() uses to hold A back.
        return QByteArray(reinterpret_cast<const char *>(name)) == "peer-b" ? resolvedAddress : 0;
    }
    void state(quint8, quint8, bool connected) override { states << connected; }
    bool received(quint8, quint8, quint8 kind, const quint8 *message) override
    {
        // Returning false tells the service that the host did not take the message. Nothing is
        // recorded, so a later successful delivery is the only entry in got.
        if (refuse)
            return false;
        // The message starts with its data length, low byte first, and the length does not count
        // these two bytes: 05 00 is followed by five bytes of data.
        const quint16 n = quint16(message[0] | (message[1] << 8));
        got << Msg{kind, QByteArray(reinterpret_cast<const char *>(message + 2), n)};
        return true;
    }
    quint32 timeOfDay() override { return clock->now; }

    quint32 addr;
    quint16 port;
    Clock *clock;
    End *peer = nullptr;
    NwLcpService *lcp = nullptr;
    QList<QByteArray> inbox;
    QList<QByteArray> wire;  // everything sent
    QList<bool> states;
    QList<Msg> got;
    std::function<bool(const QByteArray &)> drop;
    bool refuse = false;
    int resolves = 0;
    quint32 resolvedAddress = AddrB;
};

// Settings the tests start from and then change one by one. The timers count fast ticks, one per
// step(), so an inactivity of 150 is 3 seconds of simulated time. keepAlive must stay well below
// inactivity, or an idle session would time out before its probes could hold it.
NwLcpConfig baseConfig()
{
    NwLcpConfig c;
    c.connectAttempts = 5;
    c.block = 32;
    c.retransmissions = 8;
    c.window = 8;
    c.connectInterval = 10;
    c.rtoLimit = 6;
    c.ackDelay = 3;
    c.keepAlive = 40;
    c.inactivity = 150;
    return c;
}

// Builds what send() expects: a 16-bit length, low byte first, then the data. For 529 bytes the
// prefix is 11 02, since 529 = 2 x 256 + 17.
QByteArray message(const QByteArray &data)
{
    QByteArray m;
    m.append(char(data.size()));
    m.append(char(data.size() >> 8));
    return m + data;
}

// Builds a raw packet to feed into receive() without the other side. The header is six bytes:
// type, three bytes whose meaning depends on the type, and the CRC in bytes 4 and 5. nwLcpSeal()
// runs last because the CRC covers the data too.
QByteArray packet(quint8 type, quint8 b1, quint8 b2, quint8 b3, const QByteArray &data = QByteArray())
{
    QByteArray p;
    p.append(char(type)).append(char(b1)).append(char(b2)).append(char(b3)).append(char(0)).append(char(0));
    p += data;
    nwLcpSeal(reinterpret_cast<quint8 *>(p.data()), quint16(p.size()));
    return p;
}

// CRC-16/USB, bit by bit.
quint16 crcUsb(const QByteArray &d)
{
    // Starts from all ones, shifts right with the reflected polynomial 0xA001 and complements the
    // result at the end. It shares no code with nwLcpCrc(), so agreement between the two means
    // something.
    quint16 crc = 0xFFFF;
    for (char ch : d) {
        crc ^= quint8(ch);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return quint16(~crc);
}

} // namespace

// Each test gets a fresh pair from init(), usually configures it with setUpPair(), brings the
// session up with connectBoth() and then moves time on only through step() and steps(). Nothing
// runs between steps, so packet counts and tick counts are repeatable.
class TestNwLcp : public QObject
{
    Q_OBJECT

    Clock clock;
    SvcArena *arenaA = nullptr, *arenaB = nullptr;
    End *a = nullptr, *b = nullptr;

    // Passes the settings through their serialised form, as write() lays them out, so each test
    // also exercises the configuration record.
    void configure(End *e, NwLcpConfig c)
    {
        quint8 raw[NwLcpConfigSize];
        c.write(raw);
        QVERIFY(e->lcp->configure(0, 0, raw));
    }
    // One 20-ms step: the packets in flight arrive, then both tick.
    void step()
    {
        for (End *e : {a, b}) {
            // The inbox is emptied before delivery, so the loop runs over a fixed list. A goes
            // first: what A sends while receiving reaches B in this same step, while B's answers
            // wait for the next one. Packets sent from fastTick() also wait for the next step.
            const QList<QByteArray> in = e->inbox;
            e->inbox.clear();
            for (const QByteArray &p : in)
                e->lcp->receive(1, e->peer->addr, e->peer->port, bytes(p), quint16(p.size()));
        }
        a->lcp->fastTick();
        b->lcp->fastTick();
        // The clock moves only after both ticks, so both services see the same time throughout a
        // step.
        clock.now += 1311; // 20 ms
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    // Steps until both sides report Connected. The state is checked before each step, so a pair
    // that is already up uses no time. The default limit of 200 steps is 4 simulated seconds.
    bool connectBoth(int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (a->lcp->state(0, 0) == NwLcpService::Connected && b->lcp->state(0, 0) == NwLcpService::Connected)
                return true;
            step();
        }
        return false;
    }
    // Takes the settings by value, so one NwLcpConfig can serve both sides. The passive flag is
    // added with |= to keep flags the test has set, such as NwLcpMeasuredRto. The links come up
    // last, when both channels are configured.
    void setUpPair(NwLcpConfig ca, NwLcpConfig cb)
    {
        ca.peerAddress = AddrB;
        ca.peerPort = PortB;
        cb.flags |= NwLcpPassive;
        configure(a, ca);
        configure(b, cb);
        a->lcp->setLinkAll(true);
        b->lcp->setLinkAll(true);
    }
    // Returns what send() returns: 1 when the service took the message, 0 when it refused, for
    // example because the window is full. Tests that must get a message through repeat the call
    // with step() in between.
    int sendData(End *e, const QByteArray &d, quint8 kind = NwLcpPayload)
    {
        const QByteArray m = message(d);
        return e->lcp->send(0, 0, kind, bytes(m));
    }

private slots:
    // Qt Test runs this before each test function and each data row. The arenas come first because
    // create() takes its memory from their pools, and the ends come before the services, which
    // report to them.
    void init()
    {
        // Assigned in place: the ends hold a pointer to this object, so its address must not
        // change.
        clock = Clock();
        arenaA = new SvcArena;
        arenaB = new SvcArena;
        a = new End(AddrA, PortA, &clock);
        b = new End(AddrB, PortB, &clock);
        a->peer = b;
        b->peer = a;
        a->lcp = NwLcpService::create(arenaA->pool(), a, 1, 1);
        b->lcp = NwLcpService::create(arenaB->pool(), b, 1, 1);
        QVERIFY(a->lcp && b->lcp);
    }
    void cleanup()
    {
        // The services live in the arena pools and are not deleted one by one. The ends go first,
        // then the arenas.
        delete a;
        delete b;
        delete arenaA;
        delete arenaB;
    }

    void crcIsUsbLowByteFirst()
    {
        // 0xB4C8 is the published check value of CRC-16/USB for this string. It proves the
        // reference routine before that routine judges nwLcpCrc().
        QCOMPARE(crcUsb("123456789"), quint16(0xB4C8));
        // Six header bytes and seven of payload make 13. AA BB sits where the CRC belongs, as if
        // left over from an earlier use.
        QByteArray p("\x03\x05\x80\x02\xAA\xBBpayload", 13);
        const quint16 crc = nwLcpCrc(bytes(p), quint16(p.size()));
        QByteArray z = p;
        // The CRC is defined as if its own two bytes were zero. The value taken over AA BB must
        // therefore equal the reference value over a copy with zeros there; otherwise a receiver
        // could not check a sealed packet in place.
        z[4] = z[5] = 0;
        QCOMPARE(crc, crcUsb(z));
        nwLcpSeal(reinterpret_cast<quint8 *>(p.data()), quint16(p.size()));
        QCOMPARE(quint8(p[4]), quint8(crc));
        QCOMPARE(quint8(p[5]), quint8(crc >> 8));
        QVERIFY(nwLcpCheck(bytes(p), quint16(p.size())));
        // One flipped bit in the payload must fail the check. So must a length of 5, which is
        // shorter than the six-byte header.
        p[8] = char(p[8] ^ 1);
        QVERIFY(!nwLcpCheck(bytes(p), quint16(p.size())));
        QVERIFY(!nwLcpCheck(bytes(p), 5));
    }

    void handshake()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        // The whole list is compared, so a second report or a drop in between would fail too.
        QCOMPARE(a->states, QList<bool>{true});
        QCOMPARE(b->states, QList<bool>{true});
        QCOMPARE(a->lcp->stat(0, 0, NwLcpService::StConnections), 1u);
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StConnections), 1u);
        QCOMPARE(a->lcp->sendCredit(0, 0), 8);
        // The first packet A sends is its connect request, which offers its window (8), its block
        // (32) and the version number 100.
        QCOMPARE(int(quint8(a->wire[0][0])), int(NwLcpConnect));
        QCOMPARE(int(quint8(a->wire[0][1])), 8);
        QCOMPARE(int(quint8(a->wire[0][2])), 32);
        QCOMPARE(int(quint8(a->wire[0][3])), 100);
        for (const QByteArray &p : a->wire + b->wire)
            QVERIFY(nwLcpCheck(bytes(p), quint16(p.size())));
    }

    // A offers a window of 8 and B one of 3. The session runs with the smaller, so A may have
    // three packets outstanding, and the status record shows the same figure at offset 14.
    void smallerWindowIsAdopted()
    {
        NwLcpConfig cb = baseConfig();
        cb.window = 3;
        setUpPair(baseConfig(), cb);
        QVERIFY(connectBoth());
        QCOMPARE(a->lcp->sendCredit(0, 0), 3);
        quint8 st[NwLcpStatusSize];
        QCOMPARE(a->lcp->readStatus(0, 0, st, sizeof(st)), quint16(NwLcpStatusSize));
        QCOMPARE(le16(QByteArray(reinterpret_cast<const char *>(st), NwLcpStatusSize), 14), quint16(3));
    }

    void dataInOrder()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QList<QByteArray> sent;
        for (int i = 0; i < 40; ++i) {
            // The sizes jump about between 1 and 500 bytes: i = 13 gives 1 + 481 = 482, i = 14
            // gives 1 + 518 % 500 = 19. Forty messages are five full windows, so sending depends
            // on acknowledgements coming back.
            const QByteArray d = QByteArray(1 + (i * 37) % 500, char('a' + i % 26));
            while (!sendData(a, d))
                step();
            sent << d;
            // Stepping after only every third message lets several packets be in flight together,
            // so their order is really tested.
            if (i % 3 == 0)
                step();
        }
        steps(50);
        QCOMPARE(b->got.size(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(int(b->got[i].kind), int(NwLcpPayload));
            QCOMPARE(b->got[i].data, sent[i]);
        }
        for (const QByteArray &p : a->wire + b->wire)
            QVERIFY(nwLcpCheck(bytes(p), quint16(p.size())));
    }

    // The long ackDelay keeps B from acknowledging on its timer within the few steps here, so the
    // credit can return only by the rule for the last credit. An event is refused like data, which
    // shows that it needs a place in the window as well.
    void ninthPacketRefused()
    {
        NwLcpConfig c = baseConfig();
        c.ackDelay = 50;
        setUpPair(c, c);
        QVERIFY(connectBoth());
        for (int i = 0; i < 8; ++i)
            QCOMPARE(sendData(a, QByteArray(10, char(i))), 1);
        QCOMPARE(a->lcp->sendCredit(0, 0), 0);
        QCOMPARE(sendData(a, QByteArray(10, 9)), 0);
        QCOMPARE(sendData(a, QByteArray(), NwLcpEvent), 0);
        steps(3); // the eighth packet uses the peer's last credit: it acknowledges at once
        QCOMPARE(b->got.size(), 8);
        QCOMPARE(sendData(a, QByteArray(10, 9)), 1);
    }

    void blockLimits()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        // With block 32 the limit is 528 bytes of data. The sum used for the small block below
        // would give 32 x 16 + 18 = 530, so that sum alone does not set the limit here.
        QCOMPARE(sendData(a, QByteArray(529, 'x')), 0);
        QCOMPARE(sendData(a, QByteArray(528, 'x')), 1);
        NwLcpConfig small = baseConfig();
        small.block = 2; // 2 x 16 + 18 = 50 bytes
        init2(small);
        QCOMPARE(sendData(a, QByteArray(51, 'x')), 0);
        QCOMPARE(sendData(a, QByteArray(50, 'x')), 1);
    }
    // Replaces the running pair in the middle of a test. The first pair is freed here, and the
    // regular cleanup() frees the second. Qt Test does not run this slot as a test, because it
    // takes a parameter.
    void init2(const NwLcpConfig &c)
    {
        cleanup();
        init();
        setUpPair(c, c);
        QVERIFY(connectBoth());
    }

    void oversizedDataDropped()
    {
        NwLcpConfig c = baseConfig();
        c.block = 2;
        setUpPair(c, c);
        QVERIFY(connectBoth());
        // Sequence 1 is the number B expects next, so only the size can be the reason for the
        // drop. The limit for a whole packet is 2 x 16 + 24 = 56 bytes: the 50 bytes of data
        // allowed for block 2 plus the six-byte header.
        const QByteArray big = packet(NwLcpData, 1, 0x80, NwLcpPayload, QByteArray(60, 'x')); // 66 > 2*16+24
        const int before = b->wire.size();
        // The result 1 means that the packet belonged to this service, not that it was accepted.
        // The drop shows only in the counter and in the missing acknowledgement.
        QCOMPARE(b->lcp->receive(1, AddrA, PortA, bytes(big), quint16(big.size())), 1);
        QCOMPARE(b->got.size(), 0);
        QCOMPARE(b->lcp->dropped(0, 0), 1u);
        QCOMPARE(b->wire.size(), before); // not acknowledged
    }

    void retransmissionUnderLoss()
    {
        NwLcpConfig c = baseConfig();
        c.retransmissions = 10;
        setUpPair(c, c);
        QVERIFY(connectBoth());
        int n = 0;
        // Every fourth data packet is lost, and retransmitted copies are counted as well, so a
        // repeat can be lost again. Acknowledgements are lost on a separate count, every third
        // one.
        a->drop = [&n](const QByteArray &p) { return quint8(p[0]) == NwLcpData && (++n % 4 == 0); };
        int m = 0;
        b->drop = [&m](const QByteArray &p) { return quint8(p[0]) == NwLcpAck && (++m % 3 == 0); };
        QList<QByteArray> sent;
        for (int i = 0; i < 60; ++i) {
            const QByteArray d = QByteArray::number(i).repeated(5);
            int guard = 0;
            // The guard bounds the wait for credit to about 500 steps, so a session that stalls
            // fails the test instead of hanging it.
            while (!sendData(a, d) && guard++ < 500)
                step();
            QVERIFY(guard < 500);
            sent << d;
        }
        steps(300);
        QCOMPARE(a->lcp->state(0, 0), int(NwLcpService::Connected));
        QCOMPARE(b->got.size(), sent.size());
        // Equal count and equal content in order show that the host saw no gap and no duplicate,
        // whatever was repeated on the wire.
        for (int i = 0; i < sent.size(); ++i)
            QCOMPARE(b->got[i].data, sent[i]);
        QVERIFY(a->lcp->stat(0, 0, NwLcpService::StRetransmissions) > 0);
        QVERIFY(b->lcp->dropped(0, 0) > 0); // out-of-order copies were dropped
    }

    void backOffGivesUp()
    {
        NwLcpConfig c = baseConfig();
        c.retransmissions = 3;
        c.rtoLimit = 40;
        c.flags = NwLcpMeasuredRto;
        c.inactivity = 0;
        // Keep-alive is set far beyond the steps this test runs, so the lost data packet alone
        // decides when the channel gives up.
        c.keepAlive = 2000;
        setUpPair(c, c);
        QVERIFY(connectBoth());
        QCOMPARE(sendData(a, "measured"), 1); // gives a round trip and a small RTO
        steps(20);
        QCOMPARE(b->got.size(), 1);
        a->drop = [](const QByteArray &p) { return quint8(p[0]) == NwLcpData; };
        const int before = a->wire.size();
        QCOMPARE(sendData(a, "lost"), 1);
        // Gaps between the copies of the lost packet grow until the limit.
        QList<int> at;
        for (int t = 0; t < 400 && a->lcp->state(0, 0) == NwLcpService::Connected; ++t) {
            // The size is noted before each step, so only packets sent during that step are
            // examined. The first transmission happened before the loop and is not in the list.
            const int w = a->wire.size();
            step();
            for (int i = w; i < a->wire.size(); ++i)
                if (quint8(a->wire[i][0]) == NwLcpData)
                    at << t;
        }
        QVERIFY(a->wire.size() > before);
        QCOMPARE(at.size(), 3); // the three retransmissions; then the channel gives up
        // The packet first went out just before step 0, so at[0] is itself the first gap. Copies
        // at steps 3, 9 and 21, for instance, would have gaps of 3, 6 and 12 and pass.
        QVERIFY(at[1] - at[0] > at[0]);
        QVERIFY(at[2] - at[1] > at[1] - at[0]);
        QVERIFY(a->lcp->state(0, 0) != NwLcpService::Connected); // gave up and reset
        QCOMPARE(a->states.last(), false);
    }

    void keepAliveHoldsIdleSession()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        const int wa = a->wire.size();
        steps(600); // far beyond the inactivity time-out of 150 ticks
        QCOMPARE(a->lcp->state(0, 0), int(NwLcpService::Connected));
        QCOMPARE(b->lcp->state(0, 0), int(NwLcpService::Connected));
        // At one probe per 40 ticks, 600 steps need at least 15 packets from A.
        QVERIFY(a->wire.size() - wa >= 600 / 40);
        // A single entry means that the session never dropped and came back unnoticed during the
        // wait.
        QCOMPARE(a->states.size(), 1);
    }

    void inactivityResets()
    {
        NwLcpConfig c = baseConfig();
        c.retransmissions = 200; // the probes must not give up first
        setUpPair(c, c);
        QVERIFY(connectBoth());
        // B still hears A, but nothing B sends arrives. A therefore sees pure silence, as if B
        // were gone.
        b->drop = [](const QByteArray &) { return true; }; // B falls silent
        int t = 0;
        while (a->lcp->state(0, 0) == NwLcpService::Connected && t < 1000) {
            step();
            ++t;
        }
        // The range around 150 leaves room for the time between B's last packet and the start of
        // the count.
        QVERIFY(t >= 140 && t <= 160);
        QCOMPARE(a->states, (QList<bool>{true, false}));
    }

    void datagramsAndGaps()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QCOMPARE(sendData(a, "first", NwLcpDatagram), 1);
        // The filter is set only around one send() call. That works because a datagram leaves
        // inside send() and does not wait for a tick.
        a->drop = [](const QByteArray &p) { return quint8(p[0]) == NwLcpDatagram; };
        QCOMPARE(sendData(a, "lost", NwLcpDatagram), 1);
        a->drop = nullptr;
        QCOMPARE(sendData(a, "third", NwLcpDatagram), 1);
        // Too large, so it is refused before it counts: StDgSent stays at 3 and the bytes at 5 + 4
        // + 5 = 14. The lost datagram is included, since the sender cannot know.
        QCOMPARE(sendData(a, QByteArray(529, 'x'), NwLcpDatagram), 0);
        steps(2);
        QCOMPARE(b->got.size(), 2);
        QCOMPARE(int(b->got[0].kind), int(NwLcpDatagram));
        QCOMPARE(b->got[0].data, QByteArray("first"));
        QCOMPARE(b->got[1].data, QByteArray("third"));
        // B receives sequences 1 and 3, so it counts one gap. Datagrams are not repeated, and the
        // missing one stays missing.
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StDgGaps), 1u);
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StDgReceived), 2u);
        QCOMPARE(a->lcp->stat(0, 0, NwLcpService::StDgSent), 3u);
        QCOMPARE(a->lcp->stat(0, 0, NwLcpService::StDgSentBytes), 14u);
        const QByteArray &w = a->wire.last();
        // The datagram sequence is 16 bits wide with the high byte first, unlike the length prefix
        // of a host message.
        QCOMPARE(be16(w, 2), quint16(3)); // third datagram's sequence
    }

    // An event may carry no data at all. It still reaches the host as a message, with its own kind
    // and length 0.
    void eventsDelivered()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QCOMPARE(sendData(a, QByteArray(), NwLcpEvent), 1);
        steps(5);
        QCOMPARE(b->got.size(), 1);
        QCOMPARE(int(b->got[0].kind), int(NwLcpEvent));
        QVERIFY(b->got[0].data.isEmpty());
    }

    void badCrcTakenAndDropped()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QByteArray p = packet(NwLcpData, 1, 0x80, NwLcpPayload, "hello");
        // Byte 7 is the second byte of data, so "hello" turns into "hEllo" while the CRC stays the
        // same. Damage costs one packet, not the session.
        p[7] = char(p[7] ^ 0x20);
        QCOMPARE(b->lcp->receive(1, AddrA, PortA, bytes(p), quint16(p.size())), 1);
        QCOMPARE(b->got.size(), 0);
        QCOMPARE(b->lcp->dropped(0, 0), 1u);
        QCOMPARE(b->lcp->state(0, 0), int(NwLcpService::Connected));
    }

    void wrongSequenceNotAcknowledged()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        const int before = b->wire.size();
        // B expects sequence 1 and gets 5. It stays silent, so the sender keeps the packet and
        // repeats it later.
        const QByteArray p = packet(NwLcpData, 5, 0x80, NwLcpPayload, "ahead");
        QCOMPARE(b->lcp->receive(1, AddrA, PortA, bytes(p), quint16(p.size())), 1);
        QCOMPARE(b->wire.size(), before);
        QCOMPARE(b->got.size(), 0);
    }

    void hostRefusalLeavesPacketUnacknowledged()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        // While the host refuses, B must not acknowledge, or A would discard its only copy. Once
        // the host accepts again, a repeat delivers the message exactly once.
        b->refuse = true;
        QCOMPARE(sendData(a, "later"), 1);
        steps(10);
        QCOMPARE(b->got.size(), 0);
        b->refuse = false;
        steps(60);
        QCOMPARE(b->got.size(), 1); // the retransmission got it through
        QCOMPARE(b->got[0].data, QByteArray("later"));
    }

    void version99NeverConnects()
    {
        NwLcpConfig c = baseConfig();
        c.peerAddress = AddrB;
        c.peerPort = PortB;
        configure(a, c);
        a->lcp->setLinkAll(true);
        steps(10); // A sends its connect request and waits
        QCOMPARE(a->lcp->state(0, 0), int(NwLcpService::Connecting));
        const int before = a->wire.size();
        // An otherwise valid connect packet with the same window and block but version 99. A
        // answers with its own request, carrying 100, from inside receive(), and does not connect.
        const QByteArray p = packet(NwLcpConnect, 8, 32, 99);
        QCOMPARE(a->lcp->receive(1, AddrB, PortB, bytes(p), quint16(p.size())), 1);
        QVERIFY(a->lcp->state(0, 0) != NwLcpService::Connected);
        QCOMPARE(a->wire.size(), before + 1);
        QCOMPARE(int(quint8(a->wire.last()[0])), int(NwLcpConnect));
        QCOMPARE(int(quint8(a->wire.last()[3])), 100);
    }

    void notOurs_data()
    {
        QTest::addColumn<QByteArray>("pkt");
        QTest::addColumn<quint32>("src");
        // The packets are sealed correctly, so each row is turned away for the one reason it names
        // and not for its CRC.
        QTest::newRow("5 bytes") << packet(NwLcpAck, 8, 1, 0).left(5) << AddrB;
        QTest::newRow("type 4") << packet(4, 0, 0, 0) << AddrB;
        QTest::newRow("unknown peer") << packet(NwLcpAck, 8, 1, 0) << ipv4(10, 7, 0, 9);
    }
    void notOurs()
    {
        QFETCH(QByteArray, pkt);
        QFETCH(quint32, src);
        NwLcpConfig c = baseConfig();
        c.peerAddress = AddrB;
        c.peerPort = PortB;
        configure(a, c);
        a->lcp->setLinkAll(true);
        // The result 0 means that the packet is not for this service. A damaged packet from the
        // known peer gives 1 instead, as badCrcTakenAndDropped() shows.
        QCOMPARE(a->lcp->receive(1, src, PortB, bytes(pkt), quint16(pkt.size())), 0);
        QCOMPARE(a->lcp->receive(2, AddrB, PortB, bytes(pkt), quint16(pkt.size())), 0); // other interface
    }

    void ackOutsideWindowIgnored()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QCOMPARE(sendData(a, "x"), 1);
        // Byte 1 of an acknowledgement is the credit and byte 2 the next sequence the peer
        // expects. Since the packet is dropped as a whole, its credit of 255 must not count
        // either: one of eight places stays used, leaving at most 7.
        const QByteArray p = packet(NwLcpAck, 255, 40, 0); // acknowledges sequence 39: never sent
        QCOMPARE(a->lcp->receive(1, AddrB, PortB, bytes(p), quint16(p.size())), 1);
        QCOMPARE(a->lcp->dropped(0, 0), 1u);
        QVERIFY(a->lcp->sendCredit(0, 0) <= 7);
    }

    void hugeCreditClamped()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        QCOMPARE(sendData(a, "x"), 1);
        // Next expected is 2, so this acknowledges the "x" sent as sequence 1. The offered credit
        // of 250 is cut to the agreed window of 8, and the ninth send after it is refused.
        const QByteArray p = packet(NwLcpAck, 250, 2, 0);
        a->lcp->receive(1, AddrB, PortB, bytes(p), quint16(p.size()));
        QCOMPARE(a->lcp->sendCredit(0, 0), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(sendData(a, "y"), 1);
        QCOMPARE(sendData(a, "z"), 0);
    }

    void byNamePeer()
    {
        NwLcpConfig ca = baseConfig();
        std::strcpy(ca.peerName, "peer-b");
        ca.peerPort = PortB;
        ca.flags = NwLcpByName;
        // As long as the name does not resolve, A has no address to send to, so 60 steps must pass
        // with repeated look-ups and an empty wire. After the change, the next look-up finds B and
        // the normal handshake follows.
        a->resolvedAddress = 0;
        configure(a, ca);
        NwLcpConfig cb = baseConfig();
        cb.flags = NwLcpPassive;
        configure(b, cb);
        a->lcp->setLinkAll(true);
        b->lcp->setLinkAll(true);
        steps(60);
        QVERIFY(a->resolves >= 2); // asked again every 32 ticks
        QCOMPARE(a->wire.size(), 0);
        a->resolvedAddress = AddrB;
        QVERIFY(connectBoth());
    }

    void statusRecord()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        sendData(a, "abc");
        steps(10);
        quint8 raw[80];
        // One byte less than the record needs gives 0, not a shortened record.
        QCOMPARE(a->lcp->readStatus(0, 0, raw, 69), quint16(0));
        QCOMPARE(a->lcp->readStatus(0, 0, raw, sizeof(raw)), quint16(70));
        const QByteArray s(reinterpret_cast<const char *>(raw), 70);
        QCOMPARE(le32(s, 0), AddrA);
        QCOMPARE(le32(s, 4), AddrB);
        QCOMPARE(le16(s, 8), PortA);
        QCOMPARE(le16(s, 10), PortB);
        QCOMPARE(le16(s, 12), quint16(NwLcpService::Connected));
        QCOMPARE(le16(s, 14), quint16(8));
        // The counters start at offset 18 and take four bytes each, so counter n is at 18 + 4n:
        // packets sent, at 26, is number 2. Thirteen of them fill 52 bytes and end the record at
        // 70.
        QCOMPARE(le32(s, 18), 1u);                                  // connections
        QVERIFY(le32(s, 26) >= 3);                                  // packets sent
        QCOMPARE(le32(s, 26), a->lcp->stat(0, 0, NwLcpService::StSent));
        QCOMPARE(le32(s, 18 + 4 * 12), 0u);                         // datagram gaps
        a->lcp->resetCounters(0, 0);
        a->lcp->readStatus(0, 0, raw, sizeof(raw));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw) + 18, 52), QByteArray(52, 0));
        // Only channel 0 exists here, so channel 1 has no record.
        QCOMPARE(a->lcp->readStatus(0, 1, raw, sizeof(raw)), quint16(0));
    }

    void roundTripAcrossMidnight()
    {
        NwLcpConfig c = baseConfig();
        c.flags = NwLcpMeasuredRto;
        setUpPair(c, c);
        QVERIFY(connectBoth());
        // The clock jumps back between a send and the steps that bring its acknowledgement, twenty
        // times over. The estimate must stay above zero and bounded, and the session must survive.
        for (int i = 0; i < 20; ++i) {
            clock.now = (86399u << 16) + 65000; // the last moment of the day
            QCOMPARE(sendData(a, "tick"), 1);
            clock.now = 1000;                   // and the clock starts again
            steps(10);
        }
        QCOMPARE(b->got.size(), 20);
        QCOMPARE(a->lcp->state(0, 0), int(NwLcpService::Connected));
        const quint32 est = a->lcp->stat(0, 0, NwLcpService::StRtoEstimate);
        QVERIFY(est > 0);
        QVERIFY(est <= 6u * (60u << 16)); // bounded by the one-minute cap
        QVERIFY(a->lcp->stat(0, 0, NwLcpService::StRto) <= c.rtoLimit);
    }

    void linkDownResets()
    {
        setUpPair(baseConfig(), baseConfig());
        QVERIFY(connectBoth());
        a->lcp->setLink(1, false);
        // Closed is expected straight after the call, without a step. Only A's link goes down; B
        // is not told and finds out through the traffic that follows.
        QCOMPARE(a->lcp->state(0, 0), int(NwLcpService::Closed));
        QCOMPARE(a->states.last(), false);
        QCOMPARE(sendData(a, "x"), 0);
        a->lcp->setLink(1, true);
        QVERIFY(connectBoth());
        // The connection counter carries on across the reset, so the second session makes it 2.
        QCOMPARE(a->lcp->stat(0, 0, NwLcpService::StConnections), 2u);
    }
};

// Runs the tests under QCoreApplication, without a GUI. The .moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestNwLcp)
#include "tst_nwlcp.moc"
