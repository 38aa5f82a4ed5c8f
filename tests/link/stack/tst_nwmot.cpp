// MOT datagram service: messages down and up, channel selection by the
// remote port, link state.
#include "link/stack/nwmot.h"
#include "tests/harness/svcarena.h"

#include <QtTest>

namespace {

struct Up
{
    quint8 iface, channel;
    QByteArray message;
};

// Stands in for the host and for UDP on both sides of the service. Each call is only recorded, and
// udpSend() always succeeds, so a refused send comes from the service itself.
class Port : public NwMotService::Port
{
public:
    bool udpSend(quint8 iface, quint8 channel, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data, quint16 len) override
    {
        sent << SvcSent(iface, dst, dstPort, tos, data, len);
        // Kept in step with sent: entry i of both lists describes the same datagram.
        channels << channel;
        return true;
    }
    void event(quint8 iface, quint8 channel, bool up) override { events << QString("%1/%2/%3").arg(iface).arg(channel).arg(up); }
    void received(quint8 iface, quint8 channel, const quint8 *message) override
    {
        // The length at the front does not count its own two bytes, so 2 is added to copy the
        // whole message with its prefix.
        const int n = (message[0] | (message[1] << 8)) + 2;
        ups << Up{iface, channel, QByteArray(reinterpret_cast<const char *>(message), n)};
    }
    QList<SvcSent> sent;
    QList<quint8> channels;
    QStringList events;
    QList<Up> ups;
};

// Channel settings: the remote port, low byte first, then two zero bytes. Port 4006 (0x0FA6)
// becomes A6 0F 00 00.
QByteArray cfg(quint16 port)
{
    QByteArray c(4, 0);
    c[0] = char(port);
    c[1] = char(port >> 8);
    return c;
}

} // namespace

// QObject has to be the first base class, as moc requires. The rig provides the arena and the
// recording port that renew() sets up before each test and release() frees after it.
class TestNwMot : public QObject, SvcRig<Port>
{
    Q_OBJECT

    NwMotService *mot = nullptr;

private slots:
    void init()
    {
        renew();
        mot = NwMotService::create(arena->pool(), port, 1, 4);
        QVERIFY(mot);
        // Each channel has its own remote port. It is the destination when sending and selects the
        // channel when receiving.
        const quint16 ports[4] = {4005, 4006, 4007, 4008};
        for (int ch = 0; ch < 4; ++ch) {
            const QByteArray c = cfg(ports[ch]);
            QVERIFY(mot->configure(0, quint8(ch), bytes(c)));
        }
        mot->init();
    }
    void cleanup() { release(); }

    void linkEvents()
    {
        mot->setLink(0, true);
        // One change of the link gives one event per channel, in channel order; going down gives
        // four more, hence 8. Repeating the same state or naming interface 3 adds nothing.
        QCOMPARE(port->events, (QStringList{"0/0/1", "0/1/1", "0/2/1", "0/3/1"}));
        mot->setLink(0, true); // no change, no events
        QCOMPARE(port->events.size(), 4);
        mot->setLink(0, false);
        QCOMPARE(port->events.size(), 8);
        mot->setLink(3, true); // no such interface
        QCOMPARE(port->events.size(), 8);
    }

    void sendOnlyWhileUp()
    {
        // The message itself carries the destination address and the type of service, but no port:
        // 4006 comes from the settings of channel 1. The header is removed before the datagram is
        // sent.
        const QByteArray m = motDown(ipv4(10, 9, 0, 5), 0x10, "ars");
        QCOMPARE(mot->send(0, 1, bytes(m)), 0);
        QCOMPARE(port->sent.size(), 0);
        mot->setLink(0, true);
        QCOMPARE(mot->send(0, 1, bytes(m)), 1);
        QCOMPARE(port->sent.size(), 1);
        QCOMPARE(port->channels[0], quint8(1));
        QCOMPARE(port->sent[0].dst, ipv4(10, 9, 0, 5));
        QCOMPARE(port->sent[0].port, quint16(4006));
        QCOMPARE(port->sent[0].tos, quint8(0x10));
        QCOMPARE(port->sent[0].data, QByteArray("ars"));
    }

    void badMessagesRefused_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<int>("channel");
        QByteArray shortLen = motDown(1, 0, "x");
        // The length must cover at least the six header bytes that precede the data, so 5 cannot
        // be a valid message.
        shortLen[0] = 5;
        QTest::newRow("length below 6") << shortLen << 0;
        QByteArray huge = motDown(1, 0, "x");
        // The length claims 65535 bytes while the buffer holds only a few. It must be refused on
        // the length alone, before any data is read.
        huge[0] = char(0xFF);
        huge[1] = char(0xFF);
        QTest::newRow("length beyond a frame") << huge << 0;
        // The message is valid here; only the channel is out of range, since the four channels are
        // 0 to 3.
        QTest::newRow("channel 4") << motDown(1, 0, "x") << 4;
    }
    void badMessagesRefused()
    {
        QFETCH(QByteArray, msg);
        QFETCH(int, channel);
        mot->setLink(0, true);
        QCOMPARE(mot->send(0, quint8(channel), bytes(msg)), 0);
        QCOMPARE(port->sent.size(), 0);
    }

    void receiveByRemotePort()
    {
        mot->setLink(0, true);
        // One mask per channel, in which the value 1 opens the channel on interface 0.
        const quint32 masks[4] = {1, 1, 1, 1};
        const QByteArray payload("location fix");
        QCOMPARE(mot->receive(masks, ipv4(10, 9, 0, 5), 4007, 0x20, bytes(payload), quint16(payload.size())), 1);
        QCOMPARE(port->ups.size(), 1);
        // Source port 4007 is the third entry of the configured ports, hence channel 2.
        QCOMPARE(int(port->ups[0].channel), 2);
        const QByteArray &m = port->ups[0].message;
        // The message passed up has the length (12 + 6 = 18, low byte first), the sender's address
        // with the high byte first, the type of service, a zero byte and then the payload.
        QCOMPARE(le16(m, 0), quint16(payload.size() + 6));
        QCOMPARE(be32(m, 2), ipv4(10, 9, 0, 5));
        QCOMPARE(int(quint8(m[6])), 0x20);
        QCOMPARE(int(m[7]), 0);
        QCOMPARE(m.mid(8), payload);
    }

    void notTaken_data()
    {
        QTest::addColumn<quint16>("srcPort");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("up");
        // Each row breaks exactly one of the three conditions for taking a datagram: a known
        // remote port, an open mask and a link that is up.
        QTest::newRow("unconfigured source port") << quint16(5000) << 1u << true;
        QTest::newRow("row not open on the interface") << quint16(4005) << 0u << true;
        QTest::newRow("interface down") << quint16(4005) << 1u << false;
    }
    void notTaken()
    {
        QFETCH(quint16, srcPort);
        QFETCH(quint32, mask);
        QFETCH(bool, up);
        mot->setLink(0, up);
        const quint32 masks[4] = {mask, mask, mask, mask};
        QCOMPARE(mot->receive(masks, ipv4(10, 9, 0, 5), srcPort, 0, bytes(QByteArray("x")), 1), 0);
        QCOMPARE(port->ups.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNwMot)
#include "tst_nwmot.moc"
