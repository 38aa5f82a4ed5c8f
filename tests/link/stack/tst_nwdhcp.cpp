// DHCP client of the stack: message layout, reply option walk, and the
// client's exchange, retry back-off, lease timers and restarts.
#include "link/stack/nwdhcp.h"
#include "tests/harness/svcarena.h"

#include <QtTest>
#include <cstring>

namespace {

// Drives the DHCP client without a network or a clock. The client sends through a Port that only
// records, its replies are built here byte by byte and handed to receive, and a second passes when
// a test calls tick. Build and parse tests check the two message functions on their own; the later
// tests walk the client from Init through Requesting to Bound and on to Renewing or Rebinding. The
// transaction id ties these steps together: it is read from the client for each reply, because a
// reply with another id is not taken.
const quint8 Mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

class Port : public NwDhcpClient::Port
{
public:
    bool udpSend(quint8 iface, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data, quint16 len) override
    {
        // Recorded before accept is consulted, so a refused send still counts in sent;
        // refusedSendRetriesNextSecond relies on that.
        sent << SvcSent(iface, dst, dstPort, tos, data, len);
        return accept;
    }
    const quint8 *mac(quint8) override { return Mac; }
    // Appends each report in order, which lets a test see both the latest state and that a renewal
    // caused no further report.
    void bound(quint32 mask, bool isBound) override { bounds << qMakePair(mask, isBound); }

    QList<SvcSent> sent;
    QList<QPair<quint32, bool>> bounds;
    bool accept = true;
};

// Lays out the configuration block: host name from byte 0, then two little-endian 16-bit values at
// 64 and 66. The block is zero-filled first, which also ends the name, so the host must be shorter
// than 64 characters. Port 67 becomes the bytes 0x43, 0x00.
QByteArray config(const char *host, quint16 port, quint16 base)
{
    QByteArray c(NwDhcpConfigSize, 0);
    std::memcpy(c.data(), host, std::strlen(host));
    c[64] = char(port);
    c[65] = char(port >> 8);
    c[66] = char(base);
    c[67] = char(base >> 8);
    return c;
}

struct Opt
{
    quint8 type;
    QByteArray value;
};

// Builds a server's reply: the fixed part, the cookie, then the options in the order given.
// Multi-byte fields are written high byte first, as on the wire. With end set to false the list
// stays open, so a test can append damaged options by hand.
QByteArray reply(quint32 xid, quint32 yiaddr, const QList<Opt> &opts, bool end = true)
{
    QByteArray m(NwDhcpFixedSize, 0);
    m[0] = 2;
    m[1] = 1;
    m[2] = 6;
    quint8 *p = reinterpret_cast<quint8 *>(m.data());
    p[4] = quint8(xid >> 24);
    p[5] = quint8(xid >> 16);
    p[6] = quint8(xid >> 8);
    p[7] = quint8(xid);
    p[16] = quint8(yiaddr >> 24);
    p[17] = quint8(yiaddr >> 16);
    p[18] = quint8(yiaddr >> 8);
    p[19] = quint8(yiaddr);
    // Six bytes replace six, so the fixed part keeps its size and the cookie lands at offset 236.
    m.replace(28, 6, reinterpret_cast<const char *>(Mac), 6);
    m.append(char(99)).append(char(130)).append(char(83)).append(char(99));
    for (const Opt &o : opts) {
        m.append(char(o.type));
        // The length is a single byte, so a value may have at most 255 bytes.
        m.append(char(o.value.size()));
        m.append(o.value);
    }
    if (end)
        m.append(char(255));
    return m;
}

QByteArray u32(quint32 v)
{
    QByteArray b;
    appendBe32(b, v);
    return b;
}

// The full option set of an offer (type 2) or an acknowledgement (type 5): mask, router, DNS
// server, lease time and server id. Router and server id carry the same address, 10.9.0.1.
QList<Opt> leaseOpts(quint8 type, quint32 lease)
{
    return {{53, QByteArray(1, char(type))}, {1, u32(ipv4(255, 255, 255, 0))}, {3, u32(ipv4(10, 9, 0, 1))},
            {6, u32(ipv4(10, 9, 0, 53))}, {51, u32(lease)}, {54, u32(ipv4(10, 9, 0, 1))}};
}

// The options of a message as type -> value (the first occurrence).
QMap<int, QByteArray> options(const QByteArray &m)
{
    QMap<int, QByteArray> r;
    // Starts at 240, behind the four cookie bytes. The walk expects a well-formed list, since it
    // reads the length byte without checking that there is one.
    int i = NwDhcpFixedSize + 4;
    while (i < m.size() && quint8(m[i]) != 255) {
        // A pad option is a lone zero byte with no length, so it moves the walk on by one.
        if (m[i] == 0) {
            ++i;
            continue;
        }
        // The cast to quint8 matters where char is signed: a length of 200 would otherwise read as
        // -56 and send the walk backwards.
        const int t = quint8(m[i]), n = quint8(m[i + 1]);
        if (!r.contains(t))
            r[t] = m.mid(i + 2, n);
        i += 2 + n;
    }
    return r;
}

} // namespace

// Qt Test runs init before and cleanup after each test and each data row, so no lease, counter or
// recorded message carries over from one to the next.
class TestNwDhcp : public QObject, SvcRig<Port>
{
    Q_OBJECT

    NwDhcpClient *dhcp = nullptr;

    // Configures the client and raises the link last. Nothing is sent yet: the first discover goes
    // out on the first tick. Interface 0 appears as 1 in the calls to receive and in the mask
    // reported to bound.
    void up(quint16 base = 1)
    {
        const QByteArray c = config("z740-term", 67, base);
        dhcp->addInterface(0);
        dhcp->configure(bytes(c));
        dhcp->init();
        dhcp->setLink(true);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            dhcp->tick();
    }
    // Drives the client to the bound state with the given lease.
    void bindWith(quint32 lease)
    {
        up(1);
        ticks(1);
        // A failed QCOMPARE returns from this helper only, so the calling test is marked as failed
        // but still runs its remaining lines.
        QCOMPARE(port->sent.size(), 1);
        const QByteArray offer = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(2, lease));
        QCOMPARE(dhcp->receive(1, bytes(offer), quint16(offer.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Requesting);
        // The acknowledgement is built after the offer was taken, with the id the client holds at
        // that moment.
        const QByteArray ack = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(5, lease));
        QCOMPARE(dhcp->receive(1, bytes(ack), quint16(ack.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Bound);
    }

private slots:
    void init()
    {
        renew();
        dhcp = NwDhcpClient::create(arena->pool(), port);
        QVERIFY(dhcp);
    }
    void cleanup() { release(); }

    // The three rows differ by what the client knows. A discover names no server. A request while
    // requesting names the server and the wanted address. A request while renewing carries its own
    // address in the fixed part instead and needs no broadcast reply.
    void buildLayout_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<quint32>("ciaddr");
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("discover") << 1 << false << 0u << true;
        QTest::newRow("request while requesting") << 3 << true << 0u << true;
        QTest::newRow("request while renewing") << 3 << false << ipv4(10, 9, 0, 77) << false;
    }
    void buildLayout()
    {
        QFETCH(int, type);
        QFETCH(bool, withServer);
        QFETCH(quint32, ciaddr);
        QFETCH(bool, broadcast);
        NwDhcpOut o;
        o.broadcast = broadcast;
        o.type = quint8(type);
        o.xid = 0xA1B2C3D4;
        o.secs = 7;
        o.clientAddress = ciaddr;
        o.mac = Mac;
        o.withServer = withServer;
        // Server and requested address are filled in for each row, so the rows without withServer
        // prove that the flag, not a zero value, keeps options 54 and 50 out.
        o.serverId = ipv4(10, 9, 0, 1);
        o.requested = ipv4(10, 9, 0, 77);
        o.hostName = "z740-term";
        quint8 buf[NwDhcpMaxMessage];
        const quint16 len = nwDhcpBuild(buf, sizeof(buf), o);
        QVERIFY(len >= NwDhcpFixedSize + NwDhcpMinOptions);
        const QByteArray m(reinterpret_cast<const char *>(buf), len);
        QCOMPARE(int(quint8(m[0])), 1);
        QCOMPARE(int(quint8(m[1])), 1);
        QCOMPARE(int(quint8(m[2])), 6);
        QCOMPARE(be32(m, 4), 0xA1B2C3D4u);
        QCOMPARE(be16(m, 8), quint16(7));
        // The broadcast flag is the top bit of the 16-bit flags field.
        QCOMPARE(be16(m, 10), quint16(broadcast ? 0x8000 : 0));
        QCOMPARE(be32(m, 12), ciaddr);
        QCOMPARE(m.mid(28, 6), QByteArray(reinterpret_cast<const char *>(Mac), 6));
        // The hardware address field is 16 bytes long and the MAC fills six, so the ten from 34 to
        // 43 stay zero. The server name and boot file fields, 64 + 128 = 192 bytes, follow from 44
        // up to the cookie at 236.
        QCOMPARE(m.mid(34, 10), QByteArray(10, 0));
        QCOMPARE(m.mid(44, 192), QByteArray(192, 0));
        QCOMPARE(m.mid(236, 4), QByteArray("\x63\x82\x53\x63", 4));
        QCOMPARE(int(quint8(m[240])), 53); // message type comes first
        const QMap<int, QByteArray> opt = options(m);
        QCOMPARE(opt.value(53), QByteArray(1, char(type)));
        QCOMPARE(opt.contains(54), withServer);
        QCOMPARE(opt.contains(50), withServer);
        if (withServer) {
            QCOMPARE(be32(opt.value(54), 0), ipv4(10, 9, 0, 1));
            QCOMPARE(be32(opt.value(50), 0), ipv4(10, 9, 0, 77));
        }
        QCOMPARE(opt.value(12), QByteArray("z740-term"));
        // The parameter list asks for mask (1), router (3) and DNS server (6).
        QCOMPARE(opt.value(55), QByteArray("\x01\x03\x06", 3));
        QVERIFY(m.indexOf(char(255), 240) > 0);
    }

    // A length of 0 means nothing was built. Each half breaks one condition only: first a valid
    // MAC with 100 bytes of room, less than the fixed part needs, then a full buffer without a
    // MAC.
    void buildRefusesSmallBuffer()
    {
        NwDhcpOut o;
        o.mac = Mac;
        quint8 buf[NwDhcpMaxMessage];
        QCOMPARE(nwDhcpBuild(buf, 100, o), quint16(0));
        o.mac = nullptr;
        QCOMPARE(nwDhcpBuild(buf, sizeof(buf), o), quint16(0));
    }

    // The seen column is a bit set of the accepted options. Mask, router, DNS server, lease and
    // server id together give five bits, 31; the message type is not among them, so a reply with
    // just a type has 0.
    void parseTable_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("seen");
        const QByteArray good = reply(0x1234, ipv4(10, 9, 0, 77), leaseOpts(2, 600));
        QTest::newRow("complete offer") << good << int(NwDhcpParsed) << 2 << 31;
        // One byte short of the 236-byte fixed part counts as no reply at all, while a complete
        // fixed part with a missing or damaged cookie counts as malformed.
        QTest::newRow("235 bytes") << good.left(235) << int(NwDhcpNotReply) << 0 << 0;
        QByteArray req = good;
        req[0] = 1;
        QTest::newRow("op 1") << req << int(NwDhcpNotReply) << 0 << 0;
        QTest::newRow("no cookie") << good.left(236) << int(NwDhcpMalformed) << 0 << 0;
        QTest::newRow("cookie cut") << good.left(238) << int(NwDhcpMalformed) << 0 << 0;
        QByteArray badCookie = good;
        badCookie[239] = 0;
        QTest::newRow("wrong cookie") << badCookie << int(NwDhcpMalformed) << 0 << 0;
        QByteArray overrun = reply(0x1234, 0, {{53, QByteArray(1, 2)}}, false);
        // Claims 200 bytes where four follow. The valid type option in front does not save the
        // message: the whole of it is refused.
        overrun.append(char(1)).append(char(200)).append("abcd");
        QTest::newRow("length past the end") << overrun << int(NwDhcpMalformed) << 0 << 0;
        QByteArray noLen = reply(0x1234, 0, {{53, QByteArray(1, 2)}}, false);
        noLen.append(char(51));
        QTest::newRow("no length byte") << noLen << int(NwDhcpMalformed) << 0 << 0;
        QByteArray pads = reply(0x1234, 0, {}, false);
        // The bytes 0x35 0x01 0x05 are option 53, length 1, value 5, with five pads before and one
        // after.
        pads.append(QByteArray(5, 0)).append("\x35\x01\x05", 3).append(char(0)).append(char(255));
        QTest::newRow("pads between options") << pads << int(NwDhcpParsed) << 5 << 0;
        // A mask of three bytes and a lease of two are passed over without setting their bits, and
        // the rest of the message still counts.
        QTest::newRow("short values ignored")
            << reply(1, 0, {{53, QByteArray(1, 5)}, {1, QByteArray(3, 1)}, {51, QByteArray(2, 1)}}) << int(NwDhcpParsed) << 5 << 0;
        QTest::newRow("no end option") << reply(1, 0, leaseOpts(5, 60), false) << int(NwDhcpParsed) << 5 << 31;
        QByteArray afterEnd = reply(1, 0, {{53, QByteArray(1, 5)}});
        afterEnd.append("\x01\xff", 2); // junk behind the end option is not read
        // Read as an option, the two extra bytes would be a mask of length 255, and the result
        // would be malformed instead of parsed.
        QTest::newRow("junk after end") << afterEnd << int(NwDhcpParsed) << 5 << 0;
        QTest::newRow("empty type option") << reply(1, 0, {{53, QByteArray()}}) << int(NwDhcpParsed) << 0 << 0;
    }
    void parseTable()
    {
        QFETCH(QByteArray, msg);
        QFETCH(int, result);
        QFETCH(int, type);
        QFETCH(int, seen);
        NwDhcpIn in;
        QCOMPARE(int(nwDhcpParse(bytes(msg), quint16(msg.size()), &in)), result);
        if (result == NwDhcpParsed) {
            QCOMPARE(int(in.type), type);
            QCOMPARE(int(in.seen), seen);
        }
    }

    void parseValues()
    {
        const QByteArray m = reply(0xCAFEF00D, ipv4(10, 9, 0, 77), leaseOpts(5, 86400));
        NwDhcpIn in;
        QCOMPARE(nwDhcpParse(bytes(m), quint16(m.size()), &in), NwDhcpParsed);
        QCOMPARE(in.xid, 0xCAFEF00Du);
        QCOMPARE(in.yourAddress, ipv4(10, 9, 0, 77));
        QCOMPARE(in.mask, ipv4(255, 255, 255, 0));
        QCOMPARE(in.router, ipv4(10, 9, 0, 1));
        QCOMPARE(in.dns, ipv4(10, 9, 0, 53));
        QCOMPARE(in.lease, 86400u);
        QCOMPARE(in.serverId, ipv4(10, 9, 0, 1));
    }

    // With base 1 the gaps between discovers double: 1, 2, 4, 8, 16. After the sixth at tick 32
    // comes a longer wait, then a new exchange starts at 65 with a new id and the series begins
    // again, so 66 is next. The loop ends at 67, before the following send of that series at 68.
    void discoverBacksOff()
    {
        up(1);
        QList<int> at;
        QList<quint32> xids;
        for (int t = 1; t <= 67; ++t) {
            const int before = port->sent.size();
            dhcp->tick();
            if (port->sent.size() > before) {
                at << t;
                xids << be32(port->sent.last().data, 4);
                QCOMPARE(port->sent.last().dst, 0xFFFFFFFFu);
                QCOMPARE(port->sent.last().port, quint16(67));
                QCOMPARE(options(port->sent.last().data).value(53), QByteArray(1, 1));
            }
        }
        QCOMPARE(at, (QList<int>{1, 2, 4, 8, 16, 32, 65, 66}));
        for (int i = 1; i < 6; ++i)
            QCOMPARE(xids[i], xids[0]);
        QVERIFY(xids[6] != xids[0]); // a new exchange after the restart
        QCOMPARE(xids[7], xids[6]);
        QVERIFY(xids[0] != 0);
    }

    void exchangeBinds()
    {
        bindWith(3600);
        QCOMPARE(port->sent.size(), 2);
        // This refers into port->sent, so nothing may be sent while rq is in use.
        const SvcSent &rq = port->sent[1];
        QCOMPARE(rq.dst, 0xFFFFFFFFu);
        const QMap<int, QByteArray> opt = options(rq.data);
        QCOMPARE(opt.value(53), QByteArray(1, 3));
        QCOMPARE(be32(opt.value(54), 0), ipv4(10, 9, 0, 1));
        QCOMPARE(be32(opt.value(50), 0), ipv4(10, 9, 0, 77));
        QCOMPARE(be32(rq.data, 12), 0u);
        QCOMPARE(be16(rq.data, 10), quint16(0x8000)); // no address yet: replies broadcast
        QCOMPARE(port->bounds.size(), 1);
        QCOMPARE(port->bounds[0], qMakePair(1u, true));
        quint32 a, m, r, d;
        dhcp->lease(a, m, r, d);
        QCOMPARE(a, ipv4(10, 9, 0, 77));
        QCOMPARE(m, ipv4(255, 255, 255, 0));
        QCOMPARE(r, ipv4(10, 9, 0, 1));
        QCOMPARE(d, ipv4(10, 9, 0, 53));

        quint8 st[64];
        // One byte less than the 44 of the status record gives 0, not a shortened record.
        QCOMPARE(dhcp->readStatus(st, 43), quint16(0));
        QCOMPARE(dhcp->readStatus(st, sizeof(st)), quint16(44));
        const QByteArray s(reinterpret_cast<const char *>(st), 44);
        QCOMPARE(le32(s, 0), ipv4(10, 9, 0, 77));
        QCOMPARE(le32(s, 4), ipv4(255, 255, 255, 0));
        QCOMPARE(le32(s, 8), ipv4(10, 9, 0, 1));
        QCOMPARE(le32(s, 12), ipv4(10, 9, 0, 1));
        QCOMPARE(le32(s, 16), ipv4(10, 9, 0, 53));
        QCOMPARE(le32(s, 20), 3600u);
        QCOMPARE(le32(s, 24), 3600u);
        // Renewal time is lease + lease/256 - lease/2 in whole numbers: 3600 + 14 - 1800 = 1814
        // seconds.
        QCOMPARE(le32(s, 28), 3600u + 14 - 1800);
        // Rebinding time is lease + lease/1024 - lease/8: 3600 + 3 - 450 = 3153 seconds.
        QCOMPARE(le32(s, 32), 3600u + 3 - 450);
        QCOMPARE(le32(s, 36), 1u);
        QCOMPARE(le32(s, 40), 2u);
    }

    // For 120 seconds the rebinding time is 120 + 0 - 15 = 105. The renewal formula would give 60,
    // but t1 is 0 for so short a lease, and the client goes from Bound straight to Rebinding.
    void shortLeaseHasNoRenewal()
    {
        bindWith(120);
        QCOMPARE(dhcp->t2(), 105u);
        QCOMPARE(dhcp->t1(), 0u);
        ticks(105);
        QCOMPARE(dhcp->state(), NwDhcpClient::Rebinding);
        QCOMPARE(port->sent.last().dst, 0xFFFFFFFFu);
        ticks(15);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init); // the lease ran out
        QCOMPARE(port->bounds.last(), qMakePair(1u, false));
    }

    void otherXidNotTaken()
    {
        up(1);
        ticks(1);
        const QByteArray offer = reply(dhcp->xid() ^ 1, ipv4(10, 9, 0, 77), leaseOpts(2, 600));
        // A result of 0 means the message was not taken. The tests for an early refusal, a damaged
        // reply and another interface expect 1 even though the client does not act on those
        // messages.
        QCOMPARE(dhcp->receive(1, bytes(offer), quint16(offer.size())), 0);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
        QCOMPARE(port->sent.size(), 1);
    }

    // A refusal (type 6) is consumed but changes nothing here, in contrast to
    // renewThenNakRestarts, where it ends the lease at once.
    void nakWhileRequestingIgnored()
    {
        up(1);
        ticks(1);
        const QByteArray offer = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(2, 600));
        dhcp->receive(1, bytes(offer), quint16(offer.size()));
        const QByteArray nak = reply(dhcp->xid(), 0, {{53, QByteArray(1, 6)}});
        QCOMPARE(dhcp->receive(1, bytes(nak), quint16(nak.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Requesting);
    }

    void renewThenNakRestarts()
    {
        bindWith(3600);
        // 1814 ticks is the renewal time of a 3600-second lease, so the last tick sends the first
        // renewal request.
        ticks(1814);
        QCOMPARE(dhcp->state(), NwDhcpClient::Renewing);
        const SvcSent &rq = port->sent.last();
        QCOMPARE(rq.dst, ipv4(10, 9, 0, 1)); // unicast to the server
        QCOMPARE(be32(rq.data, 12), ipv4(10, 9, 0, 77));
        QCOMPARE(be16(rq.data, 10), quint16(0));
        QVERIFY(!options(rq.data).contains(54));
        const QByteArray nak = reply(dhcp->xid(), 0, {{53, QByteArray(1, 6)}});
        QCOMPARE(dhcp->receive(1, bytes(nak), quint16(nak.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
        QCOMPARE(port->bounds.last(), qMakePair(1u, false));
        quint32 a, m, r, d;
        dhcp->lease(a, m, r, d);
        QCOMPARE(a, 0u);
    }

    void renewAckRebinds()
    {
        bindWith(3600);
        ticks(1814);
        const QByteArray ack = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(5, 7200));
        QCOMPARE(dhcp->receive(1, bytes(ack), quint16(ack.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Bound);
        QCOMPARE(dhcp->leaseLeft(), 7200u);
        // The address was valid throughout, so the renewal restarts the timers without a second
        // report to the port.
        QCOMPARE(port->bounds.size(), 1);
    }

    void silentServerLeaseRunsOut()
    {
        bindWith(3600);
        ticks(1814);
        QCOMPARE(dhcp->state(), NwDhcpClient::Renewing);
        const int before = port->sent.size();
        ticks(6);
        // Five more requests, then the client gives up renewing for now and
        // plans the next try from what is left of the lease.
        QCOMPARE(port->sent.size() - before, 5);
        QCOMPARE(dhcp->state(), NwDhcpClient::Bound);
        QCOMPARE(dhcp->leaseLeft(), 3600u - 1820);
        // The rebinding timer keeps running from the original lease: 3153 - 1820 = 1333 seconds
        // are left.
        QCOMPARE(dhcp->t2(), 3153u - 1820);
        // The renewal timer is computed afresh from the 1780 seconds left: 1780 + 6 - 890 = 896,
        // so the next attempt falls due near second 2716, well before rebinding at 3153.
        QCOMPARE(dhcp->t1(), 1780u + 1780 / 256 - 1780 / 2);
        int t = 1820;
        // The client passes through Renewing and Bound again on the way. The limit on t keeps the
        // loop from running forever if Rebinding is never reached.
        while (dhcp->state() != NwDhcpClient::Rebinding && t < 3600) {
            dhcp->tick();
            ++t;
        }
        QCOMPARE(t, 3153);
        QCOMPARE(port->sent.last().dst, 0xFFFFFFFFu);
        ticks(6);
        t += 6;
        QCOMPARE(dhcp->state(), NwDhcpClient::Bound); // rebinding gave up as well
        QCOMPARE(port->bounds.size(), 1);
        while (dhcp->state() != NwDhcpClient::Init && t < 4000) {
            dhcp->tick();
            ++t;
        }
        QCOMPARE(t, 3600);
        QCOMPARE(port->bounds.last(), qMakePair(1u, false));
    }

    void requestGivesUp()
    {
        up(1);
        ticks(1);
        const QByteArray offer = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(2, 600));
        dhcp->receive(1, bytes(offer), quint16(offer.size()));
        // Starts at 1 for the request that receive sent in answer to the offer; the loop counts
        // the repeats.
        int requests = 1;
        int t = 0;
        while (dhcp->state() == NwDhcpClient::Requesting && t < 100) {
            const int before = port->sent.size();
            dhcp->tick();
            ++t;
            if (port->sent.size() > before) {
                // Makes sure that only requests are counted, not a discover sent after the fall
                // back to Init.
                QCOMPARE(options(port->sent.last().data).value(53), QByteArray(1, 3));
                ++requests;
            }
        }
        QCOMPARE(requests, 6);
        // Five of the six ticks repeat the request and the sixth gives up, the same rhythm as when
        // renewing.
        QCOMPARE(t, 6);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
    }

    void malformedReplyCounted()
    {
        up(1);
        ticks(1);
        QByteArray bad = reply(dhcp->xid(), 0, {{53, QByteArray(1, 2)}}, false);
        // A mask option that claims nine bytes and has two. The offer type and the id are right,
        // so only the damaged option keeps the client in Init.
        bad.append(char(1)).append(char(9)).append("ab");
        QCOMPARE(dhcp->receive(1, bytes(bad), quint16(bad.size())), 1);
        QCOMPARE(dhcp->malformed(), 1u);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
    }

    void otherInterfaceIgnored()
    {
        up(1);
        ticks(1);
        const QByteArray offer = reply(dhcp->xid(), ipv4(10, 9, 0, 77), leaseOpts(2, 600));
        QCOMPARE(dhcp->receive(2, bytes(offer), quint16(offer.size())), 1);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
    }

    void refusedSendRetriesNextSecond()
    {
        // A base of 4 makes the difference visible: the one second left after the refusal comes
        // from the refusal, not from the base.
        up(4);
        port->accept = false;
        ticks(1);
        QCOMPARE(port->sent.size(), 1);
        QCOMPARE(dhcp->retryLeft(), 1u);
        port->accept = true;
        ticks(1);
        QCOMPARE(port->sent.size(), 2);
    }

    void linkDownDropsLease()
    {
        bindWith(3600);
        dhcp->setLink(true); // no change: the lease stays
        QCOMPARE(dhcp->state(), NwDhcpClient::Bound);
        dhcp->setLink(false);
        QCOMPARE(dhcp->state(), NwDhcpClient::Init);
        QCOMPARE(port->bounds.last(), qMakePair(1u, false));
        const int n = port->sent.size();
        ticks(10);
        QCOMPARE(port->sent.size(), n); // silent while down
    }
};

// Supplies a main without a GUI. The moc include below it is needed because the class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestNwDhcp)
#include "tst_nwdhcp.moc"
