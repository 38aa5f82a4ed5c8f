// The service modules attached to real stacks: two stack instances (each
// with its own pools) joined by an in-process Ethernet pipe that can lose
// frames. LCP sessions and MOT datagrams cross it through ARP, IPv4 and UDP;
// the root's counters and statistics answer for the modules.
#include "link/stack/nwdhcp.h"
#include "link/stack/nwdns.h"
#include "link/stack/nwlcp.h"
#include "link/stack/nwmot.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwip.h"
#include "tests/harness/svcarena.h"

#include <QtTest>
#include <functional>

namespace {

// One end of the Ethernet pipe. write() places the frame in the peer's inbox, and the peer's stack
// collects it when step() calls its driverRead(), so the two stacks never call into each other.
class PipeDevice : public NwDevice
{
public:
    // The default initialiser of m_mac is applied before the constructor body, so only the last
    // byte differs from device to device.
    explicit PipeDevice(quint8 last) { m_mac[5] = last; }
    bool isUp() const override { return up; }
    const quint8 *mac() const override { return m_mac; }
    int available() override { return inbox.isEmpty() ? 0 : inbox.first().size(); }
    int read(void *buf, quint16 max, int) override
    {
        if (inbox.isEmpty())
            return 0;
        const QByteArray f = inbox.takeFirst();
        // The frame has already left the queue at this point. One that does not fit is lost and
        // cannot block the frames behind it.
        if (f.size() > max)
            return 0;
        memcpy(buf, f.constData(), size_t(f.size()));
        return f.size();
    }
    int write(const void *frame, quint16 len, int) override
    {
        const QByteArray f(static_cast<const char *>(frame), len);
        ++written;
        // A dropped frame still reports its full length, as a real wire would. Recovery is left to
        // the protocols above.
        if (drop && drop(f))
            return len;
        if (peer)
            peer->inbox << f;
        return len;
    }
    bool up = false;
    quint8 m_mac[6] = {0x02, 0, 0, 0, 0x07, 0};
    PipeDevice *peer = nullptr;
    QList<QByteArray> inbox;
    std::function<bool(const QByteArray &)> drop;
    int written = 0;
};

const quint32 IpA = ipv4(192, 168, 1, 2);
const quint32 IpB = ipv4(192, 168, 1, 3);
const quint16 LcpPortA = 4100, LcpPortB = 4200;
const quint16 MotPortA = 5100, MotPortB = 5200;

// Everything one stack needs. The stack gets pointers to host, dev and loop, so it must be
// destroyed before the node is deleted, as cleanup() does. The second device has no peer, so its
// frames go nowhere.
struct Node
{
    SvcQuietHost host;
    PipeDevice dev;
    PipeDevice loop{0xEE};
    NwStack *stack = nullptr;
    NwLcpService *lcp = nullptr;
    NwMotService *mot = nullptr;
    explicit Node(quint8 mac) : dev(mac) {}
};

QByteArray lcpConfig(quint32 peer, quint16 peerPort, bool passive)
{
    NwLcpConfig c;
    c.peerAddress = peer;
    c.peerPort = peerPort;
    c.connectAttempts = 10;
    c.block = 32;
    c.retransmissions = 10;
    c.window = 8;
    c.connectInterval = 10;
    c.rtoLimit = 8;
    c.ackDelay = 2;
    c.keepAlive = 50;
    c.inactivity = 300;
    c.flags = passive ? NwLcpPassive : 0;
    QByteArray r(NwLcpConfigSize, 0);
    c.write(reinterpret_cast<quint8 *>(r.data()));
    return r;
}

QByteArray hostMessage(const QByteArray &d)
{
    QByteArray m;
    m.append(char(d.size())).append(char(d.size() >> 8));
    return m + d;
}

} // namespace

class TestNwStackSvc : public QObject
{
    Q_OBJECT

    Node *a = nullptr, *b = nullptr;

    // Builds one node from the bottom up: stack, service modules, attachment, module settings,
    // start, and only then the UDP ports and the IP address. The link is still down at this time,
    // so no session can begin before both nodes are ready.
    void build(Node *n, quint32 ip, quint16 lcpPort, quint16 motPort, quint32 peer, quint16 peerLcp, quint16 peerMot, bool passive)
    {
        n->stack = nwCreate(&n->host, &n->dev, &n->loop);
        QVERIFY(n->stack);
        n->lcp = NwLcpService::create(n->stack);
        n->mot = NwMotService::create(n->stack);
        QVERIFY(n->lcp && n->mot);
        n->stack->attachLcp(n->lcp);
        n->stack->attachMot(n->mot);
        const QByteArray lc = lcpConfig(peer, peerLcp, passive);
        QVERIFY(n->lcp->configure(0, 0, bytes(lc)));
        // The remote MOT port, low byte first, and two zero bytes.
        const quint8 mc[4] = {quint8(peerMot), quint8(peerMot >> 8), 0, 0};
        QVERIFY(n->mot->configure(0, 0, mc));
        n->stack->start();
        QCOMPARE(n->stack->lcp(), static_cast<NwLcp *>(n->lcp));
        QCOMPARE(n->stack->mot(), static_cast<NwMot *>(n->mot));
        // One local port for each UDP row. The rows left at 0 are not used by these tests.
        quint16 ports[13] = {};
        ports[NwTransport::RowLcp] = lcpPort;
        ports[NwTransport::RowMot0] = motPort;
        n->stack->udp()->configure(0, ports);
        n->stack->ip()->setAddress(0, ipv4(192, 168, 1, 1), ipv4(255, 255, 255, 0), ip);
    }
    // One round reads and ticks A, then B, so a frame written by A can be read by B in the same
    // round. Every 50th round also runs the slow tick. The count is kept in ticks across calls, so
    // many short calls give the same rhythm as one long call.
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            for (Node *x : {a, b}) {
                x->stack->driverRead();
                x->stack->fastTick();
            }
            if (++ticks % 50 == 0)
                for (Node *x : {a, b})
                    x->stack->slowTick();
        }
    }
    bool connected() const
    {
        return a->lcp->state(0, 0) == NwLcpService::Connected && b->lcp->state(0, 0) == NwLcpService::Connected;
    }
    bool waitConnected(int limit = 1000)
    {
        for (int i = 0; i < limit && !connected(); ++i)
            step();
        return connected();
    }
    int ticks = 0;

private slots:
    void init()
    {
        ticks = 0;
        a = new Node(1);
        b = new Node(2);
        // The devices must know each other before the links come up, or the first frames would be
        // lost.
        a->dev.peer = &b->dev;
        b->dev.peer = &a->dev;
        build(a, IpA, LcpPortA, MotPortA, IpB, LcpPortB, MotPortB, false);
        // B is passive and gets peer address 0 and port 0: it learns its LCP peer from A's connect
        // request. Its MOT channel still needs A's port, because received datagrams are matched by
        // it.
        build(b, IpB, LcpPortB, MotPortB, 0, 0, MotPortA, true);
        a->dev.up = b->dev.up = true;
        // Setting up alone changes nothing in the stack. driverStatus() makes it look at the
        // device and bring the link up.
        a->stack->driverStatus();
        b->stack->driverStatus();
    }
    void cleanup()
    {
        // The stacks go first, while both nodes still exist, because each stack refers to devices
        // inside its node.
        nwDestroy(a->stack);
        nwDestroy(b->stack);
        delete a;
        delete b;
    }

    void lcpSessionAcrossStacks()
    {
        QVERIFY(waitConnected());
        QList<QByteArray> sent;
        for (int i = 0; i < 30; ++i) {
            // The data grows from 20 to 397 bytes, 6255 bytes in all for the 30 messages.
            const QByteArray m = hostMessage(QByteArray(20 + i * 13, char('A' + i % 26)));
            int guard = 0;
            while (!a->stack->lcpSend(0, 0, NwLcpPayload, bytes(m)) && guard++ < 500)
                step();
            sent << m;
        }
        step(200);
        QCOMPARE(b->stack->counter(NwSessionMsgReceived), quint32(sent.size()));
        quint32 bytesSent = 0;
        for (const QByteArray &m : sent)
            bytesSent += quint32(m.size() - 2);
        QCOMPARE(b->stack->counter(NwSessionBytesReceived), bytesSent);
        QVERIFY(a->stack->counter(NwSessionMsgSent) >= quint32(sent.size())); // refused attempts count too

        // The status record through the root's statistics (kind 17).
        quint8 buf[128] = {0};
        quint16 len = 0;
        // The first byte of the buffer is 0 on the way in and comes back in front of the record.
        // All offsets below are therefore one higher than in the bare status record: the local
        // address is at 1 instead of 0, the counters start at 1 + 18.
        QVERIFY(b->stack->statistics(17, 0, buf, sizeof(buf), &len));
        QCOMPARE(len, quint16(1 + NwLcpStatusSize));
        const QByteArray st(reinterpret_cast<const char *>(buf), len);
        QCOMPARE(int(st[0]), 0);
        QCOMPARE(le32(st, 1), IpB);
        QCOMPARE(le32(st, 5), IpA);
        QCOMPARE(le16(st, 9), LcpPortB);
        QCOMPARE(le16(st, 11), LcpPortA);
        QCOMPARE(le16(st, 13), quint16(NwLcpService::Connected));
        QVERIFY(le32(st, 1 + 18 + 4 * NwLcpService::StReceived) >= quint32(sent.size()));
        buf[0] = 0;
        // Kind 16 clears the counters of the channel, which the service itself then confirms.
        QVERIFY(b->stack->statistics(16, 0, buf, sizeof(buf), &len));
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StReceived), 0u);
    }

    void lcpSurvivesLostFrames()
    {
        int n = 0;
        // The filters see whole Ethernet frames and count all of them, so ARP and the handshake
        // suffer losses too, not just data. A loses every fifth frame and B every seventh, hence
        // the longer limit for connecting.
        a->dev.drop = [&n](const QByteArray &) { return ++n % 5 == 0; };
        int m = 0;
        b->dev.drop = [&m](const QByteArray &) { return ++m % 7 == 0; };
        QVERIFY(waitConnected(3000));
        int sent = 0;
        for (int i = 0; i < 40; ++i) {
            const QByteArray msg = hostMessage(QByteArray::number(i).repeated(30));
            int guard = 0;
            while (!a->stack->lcpSend(0, 0, NwLcpPayload, bytes(msg)) && guard++ < 2000)
                step();
            QVERIFY(guard < 2000);
            ++sent;
        }
        step(1500);
        QVERIFY(connected());
        // Exact equality: a lost message would make the count too low, and a repeat passed on
        // twice would make it too high.
        QCOMPARE(b->stack->counter(NwSessionMsgReceived), quint32(sent));
        QVERIFY(a->lcp->stat(0, 0, NwLcpService::StRetransmissions) > 0);
    }

    void lcpDatagramsAcrossStacks()
    {
        QVERIFY(waitConnected());
        for (int i = 0; i < 5; ++i) {
            const QByteArray m = hostMessage(QByteArray(100, char(i)));
            QCOMPARE(a->stack->lcpSend(0, 0, NwLcpDatagram, bytes(m)), 1);
        }
        step(5);
        QCOMPARE(a->stack->counter(NwDatagramMsgSent), 5u);
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StDgReceived), 5u);
        QCOMPARE(b->lcp->stat(0, 0, NwLcpService::StDgGaps), 0u);
        QCOMPARE(b->stack->counter(NwSessionMsgReceived), 5u); // the root counts every LCP delivery as a session message
    }

    void lcpResetsWhenLinkGoesDown()
    {
        QVERIFY(waitConnected());
        b->dev.up = false;
        b->stack->driverStatus();
        // B closes inside driverStatus(), without a step. A sees no link change and has to
        // discover the silence by its own timers.
        QCOMPARE(b->lcp->state(0, 0), int(NwLcpService::Closed));
        step(400); // A's inactivity time-out (300 ticks) or give-up resets it
        QVERIFY(a->lcp->state(0, 0) != NwLcpService::Connected);
        b->dev.up = true;
        b->stack->driverStatus();
        // Both sides must be able to start again from their reset state, with A dialling and B
        // waiting as before.
        QVERIFY(waitConnected(2000));
    }

    void motDatagramsAcrossStacks()
    {
        // The MOT link is switched by hand here, separately from the device state that
        // driverStatus() reports, so it can be up on A and down on B.
        a->mot->setLink(0, true);
        QVERIFY(b->stack->mot());
        const QByteArray payload("ARS registration");
        const QByteArray msg = motDown(IpB, 0, payload);
        // B's interface is down for MOT: the datagram is not taken there.
        step(2);
        // The result says only that A sent the datagram. B does not take it, and since nothing
        // repeats it, B's counter stays at 0 even after 60 more rounds.
        QCOMPARE(a->stack->motSend(0, 0, bytes(msg)), 1);
        step(60);
        QCOMPARE(b->stack->counter(NwDatagramMsgReceived), 0u);
        b->mot->setLink(0, true);
        QCOMPARE(a->stack->motSend(0, 0, bytes(msg)), 1);
        step(5);
        QCOMPARE(b->stack->counter(NwDatagramMsgReceived), 1u);
        // Unlike the LCP byte counter, this one includes the six header bytes: 16 bytes of payload
        // count as 22.
        QCOMPARE(b->stack->counter(NwDatagramBytesReceived), quint32(payload.size() + 6));
        // Both datagrams count as sent, including the one that B did not take.
        QCOMPARE(a->stack->counter(NwDatagramMsgSent), 2u);
        a->mot->setLink(0, false);
        QCOMPARE(a->stack->motSend(0, 0, bytes(msg)), 0);
    }

    // Modules can be attached to a stack that is already running, and the root then answers for
    // them.
    void statisticsOfAttachedModules()
    {
        NwDhcpClient *dhcp = NwDhcpClient::create(a->stack);
        NwDnsResolver *dns = NwDnsResolver::create(a->stack);
        QVERIFY(dhcp && dns);
        a->stack->attachDhcp(dhcp);
        a->stack->attachDns(dns);
        quint8 buf[400];
        quint16 len = 0;
        QVERIFY(a->stack->statistics(13, 0, buf, sizeof(buf), &len));
        QCOMPARE(len, quint16(NwDhcpStatusSize));
        QVERIFY(a->stack->statistics(15, 0, buf, sizeof(buf), &len));
        QCOMPARE(len, quint16(NwDnsTableSize));
        // Kind 14 succeeds but has nothing to report, so the length must be set to 0 and not keep
        // the value of the call before.
        QVERIFY(a->stack->statistics(14, 0, buf, sizeof(buf), &len));
        QCOMPARE(len, quint16(0));
        // A buffer of 20 bytes is still answered with success. The reported length must not exceed
        // the space given.
        QVERIFY(a->stack->statistics(13, 0, buf, 20, &len));
        QVERIFY(len <= 20);
    }
};

QTEST_GUILESS_MAIN(TestNwStackSvc)
#include "tst_nwstacksvc.moc"
