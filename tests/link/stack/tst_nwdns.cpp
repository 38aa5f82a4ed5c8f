// DNS resolver of the stack: query layout, bounded name reading with
// compression pointers, reply parsing, and the resolver's table.
#include "link/stack/nwdns.h"
#include "tests/harness/svcarena.h"

#include <QtTest>
#include <cstring>

namespace {

// Checks the DNS resolver from the bottom up: first the functions that build a query, read a name
// and parse a reply, each against tables of good and damaged bytes, then the resolver itself.
// Calling resolve returns a known address or 0, and in the second case may send a query through
// the recording Port. A test takes the id from that query, builds an answer with it and hands it
// to receive, after which resolve gives the address. Retries and expiry advance only with tick.
class Port : public NwDnsResolver::Port
{
public:
    bool udpSend(quint8 iface, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data, quint16 len) override
    {
        sent << SvcSent(iface, dst, dstPort, tos, data, len);
        return true;
    }
    quint32 address(quint8) override { return ifaceAddress; }
    QList<SvcSent> sent;
    quint32 ifaceAddress = ipv4(10, 9, 0, 77);
};

// The configuration block is little-endian, unlike the DNS messages below: server at 0, port at 4,
// retry interval in ticks at 6, and at 8 where the server address comes from.
QByteArray config(quint32 server, quint16 port, quint16 retry, quint8 source)
{
    QByteArray c(NwDnsConfigSize, 0);
    c[0] = char(server);
    c[1] = char(server >> 8);
    c[2] = char(server >> 16);
    c[3] = char(server >> 24);
    c[4] = char(port);
    c[5] = char(port >> 8);
    c[6] = char(retry);
    c[7] = char(retry >> 8);
    c[8] = char(source);
    return c;
}

// Writes each label behind its length and ends with a zero byte: "a.bc" becomes 1 a 2 b c 0, six
// bytes. An empty label would write a zero length and end the name early, so names passed in must
// not have one.
QByteArray wireName(const char *dotted)
{
    QByteArray r;
    for (const QByteArray &l : QByteArray(dotted).split('.')) {
        r.append(char(l.size()));
        r.append(l);
    }
    r.append(char(0));
    return r;
}

// Six 16-bit fields, of which the last two counts stay 0. They make 12 bytes, so the first
// question begins at offset 12.
QByteArray header(quint16 id, quint16 flags, quint16 qd, quint16 an)
{
    QByteArray h;
    appendBe16(h, id);
    appendBe16(h, flags);
    appendBe16(h, qd);
    appendBe16(h, an);
    appendBe16(h, 0);
    appendBe16(h, 0);
    return h;
}

// The class is fixed to 1, Internet, and the length field follows the data. A test that needs a
// wrong length has to patch the finished message.
QByteArray record(const QByteArray &name, quint16 type, quint32 ttl, const QByteArray &data)
{
    QByteArray r = name;
    appendBe16(r, type);
    appendBe16(r, 1);
    appendBe32(r, ttl);
    appendBe16(r, quint16(data.size()));
    r.append(data);
    return r;
}

QByteArray addr(quint32 a)
{
    QByteArray b;
    appendBe32(b, a);
    return b;
}

// An answer for name with one A record (name compressed to the question).
QByteArray answer(quint16 id, const char *name, quint32 a, quint32 ttl, quint16 flags = 0x8180)
{
    QByteArray m = header(id, flags, 1, 1) + wireName(name);
    appendBe16(m, 1);
    appendBe16(m, 1);
    // 0xC0 0x0C is a compression pointer to offset 12, where the name of the question begins.
    m += record(QByteArray("\xC0\x0C", 2), 1, ttl, addr(a));
    return m;
}

} // namespace

class TestNwDns : public QObject, SvcRig<Port>
{
    Q_OBJECT

    NwDnsResolver *dns = nullptr;
    const quint32 Server = ipv4(10, 9, 0, 53);

    void start(quint8 source = NwDnsResolver::ServerConfigured, quint16 retry = 3)
    {
        const QByteArray c = config(Server, 53, retry, source);
        dns->configure(bytes(c));
        dns->setLink(true);
    }
    // Asks for interface 0 and does not wait: 0 means that no address is known yet.
    quint32 resolve(const char *name) { return dns->resolve(0, reinterpret_cast<const quint8 *>(name)); }
    int feed(const QByteArray &m) { return dns->receive(1, bytes(m), quint16(m.size())); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            dns->tick();
    }

private slots:
    void init()
    {
        renew();
        // Four table slots, the number that tableFull counts on.
        dns = NwDnsResolver::create(arena->pool(), port, 4);
        QVERIFY(dns);
    }
    void cleanup() { release(); }

    void query_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("one label") << QByteArray("controller") << wireName("controller");
        QTest::newRow("three labels") << QByteArray("hdlc.z740.lan") << wireName("hdlc.z740.lan");
        // The limit counts the dot as well: 8 + 1 + 7 = 16 characters, so the second label ends
        // after "jklmnop".
        QTest::newRow("20 characters cut to 16") << QByteArray("abcdefgh.jklmnopqrst") << wireName("abcdefgh.jklmnop");
        QTest::newRow("empty labels left out") << QByteArray("a..b.") << wireName("a.b");
        QTest::newRow("leading dot") << QByteArray(".host") << wireName("host");
        // An empty wire column means that no query can be built and the length must be 0.
        QTest::newRow("empty") << QByteArray("") << QByteArray();
        QTest::newRow("only dots") << QByteArray("...") << QByteArray();
    }
    void query()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, wire);
        quint8 buf[NwDnsMaxQuery];
        const quint16 len = nwDnsBuildQuery(buf, sizeof(buf), 0x4242, name.constData());
        if (wire.isEmpty()) {
            QCOMPARE(len, quint16(0));
            return;
        }
        const QByteArray q(reinterpret_cast<const char *>(buf), len);
        // Flags 0x0100 set only the bit that asks the server to recurse.
        QCOMPARE(q.left(12), header(0x4242, 0x0100, 1, 0));
        QCOMPARE(q.mid(12, wire.size()), wire);
        // Type 1 (address) and class 1 (Internet). The comparison runs to the end of the query, so
        // extra bytes would fail it too.
        QCOMPARE(q.mid(12 + wire.size()), QByteArray("\x00\x01\x00\x01", 4));
    }

    // The next column is where reading goes on in the message after the name. After a pointer that
    // is the byte behind the pointer, not the end of the name it leads to.
    void readName_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("next");
        const QByteArray h(12, 0);
        QTest::newRow("plain") << h + wireName("a.bc") << 12 << true << QByteArray("a.bc") << 12 + 6;
        QTest::newRow("root") << h + QByteArray(1, 0) << 12 << true << QByteArray("") << 13;
        // "bc" takes offsets 12 to 15. At 16 stands the label "a" with a pointer back to 12, which
        // reads as "a.bc" and ends at 20.
        QByteArray back = h + wireName("bc") + QByteArray("\x01" "a\xC0\x0C", 4);
        QTest::newRow("pointer back") << back << 16 << true << QByteArray("a.bc") << 20;
        QTest::newRow("pointer to itself") << h + QByteArray("\xC0\x0C", 2) << 12 << false << QByteArray() << 0;
        // The target at 14 holds a valid empty name, so the row fails for its direction alone: a
        // pointer must lead backwards, which also rules out endless loops.
        QTest::newRow("pointer forward") << h + QByteArray("\xC0\x0E\x00\x00", 4) << 12 << false << QByteArray() << 0;
        // 12: "x" then pointer to 16; 16: pointer to 12 -> would loop
        QTest::newRow("two pointers in a ring") << h + QByteArray("\x01x\xC0\x10\xC0\x0C", 6) << 16 << false << QByteArray() << 0;
        // The literal is split because a hex escape takes all hex digits that follow; in one
        // piece, the letters a and b would become part of the number.
        QTest::newRow("label past the end") << h + QByteArray("\x05" "ab", 3) << 12 << false << QByteArray() << 0;
        QTest::newRow("pointer cut") << h + QByteArray("\xC0", 1) << 12 << false << QByteArray() << 0;
        QTest::newRow("no terminator") << h + QByteArray("\x01" "a", 2) << 12 << false << QByteArray() << 0;
        // 0x41 has the top bits 01, neither a plain label (00) nor a pointer (11), and such a
        // length byte is refused.
        QTest::newRow("extended label") << h + QByteArray("\x41" "a\x00", 3) << 12 << false << QByteArray() << 0;
        QByteArray longName = h;
        // Each label has the allowed 63 bytes, but five of them with their length bytes make 320,
        // past the limit for a whole name.
        for (int i = 0; i < 5; ++i)
            longName += QByteArray(1, char(63)) + QByteArray(63, 'x');
        longName += QByteArray(1, 0);
        QTest::newRow("longer than 255") << longName << 12 << false << QByteArray() << 0;
        QTest::newRow("offset outside") << h << 40 << false << QByteArray() << 0;
    }
    void readName()
    {
        QFETCH(QByteArray, msg);
        QFETCH(int, offset);
        QFETCH(bool, ok);
        QFETCH(QByteArray, text);
        QFETCH(int, next);
        quint16 n = 0;
        // Room for a name of 255 characters and the terminator.
        char t[256];
        QCOMPARE(nwDnsReadName(bytes(msg), quint16(msg.size()), quint16(offset), &n, t, sizeof(t)), ok);
        if (ok) {
            QCOMPARE(QByteArray(t), text);
            QCOMPARE(int(n), next);
        }
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("found");
        QTest::addColumn<quint32>("address");
        QTest::newRow("one A record") << answer(7, "hdlc", ipv4(10, 9, 0, 3), 60) << int(NwDnsParsed) << true << ipv4(10, 9, 0, 3);
        QByteArray cname = header(7, 0x8180, 1, 2) + wireName("hdlc");
        appendBe16(cname, 1);
        appendBe16(cname, 1);
        cname += record(QByteArray("\xC0\x0C", 2), 5, 60, QByteArray("\x03" "box\xC0\x0C", 6));
        cname += record(QByteArray("\xC0\x1C", 2), 1, 60, addr(ipv4(10, 9, 0, 4)));
        QTest::newRow("CNAME then A") << cname << int(NwDnsParsed) << true << ipv4(10, 9, 0, 4);
        QByteArray shortA = header(7, 0x8180, 1, 1) + wireName("hdlc");
        appendBe16(shortA, 1);
        appendBe16(shortA, 1);
        // An address record with two data bytes is passed over: the reply still parses, but
        // nothing is found.
        shortA += record(QByteArray("\xC0\x0C", 2), 1, 60, QByteArray(2, 1));
        QTest::newRow("A with 2 bytes") << shortA << int(NwDnsParsed) << false << 0u;
        QByteArray over = answer(7, "hdlc", ipv4(10, 9, 0, 3), 60);
        // The message ends with the length field and four address bytes, so the fifth byte from
        // the end is the low byte of the length.
        over[over.size() - 5] = char(40); // record length beyond the message
        QTest::newRow("record length past the end") << over << int(NwDnsMalformed) << false << 0u;
        // The header announces three answers and the message ends after the question.
        QByteArray none = header(7, 0x8180, 1, 3) + wireName("hdlc");
        appendBe16(none, 1);
        appendBe16(none, 1);
        QTest::newRow("answers missing") << none << int(NwDnsMalformed) << false << 0u;
        // One question is present where 65535 are announced, so the parser must stop at the end of
        // the message, not trust the count.
        QByteArray qd = header(7, 0x8180, 65535, 0) + wireName("hdlc") + QByteArray(4, 1);
        QTest::newRow("question count too high") << qd << int(NwDnsMalformed) << false << 0u;
        QByteArray qcut = header(7, 0x8180, 1, 0) + wireName("hdlc") + QByteArray(3, 1);
        QTest::newRow("question without class") << qcut << int(NwDnsMalformed) << false << 0u;
        // The error code in 0x8183 does not make the reply malformed; it parses with nothing
        // found.
        QTest::newRow("header only") << header(7, 0x8183, 0, 0) << int(NwDnsParsed) << false << 0u;
        // Less than the 12-byte header has a result of its own, apart from malformed.
        QTest::newRow("11 bytes") << header(7, 0x8180, 0, 0).left(11) << int(NwDnsShort) << false << 0u;
        QByteArray loop = header(7, 0x8180, 1, 1) + wireName("hdlc");
        appendBe16(loop, 1);
        appendBe16(loop, 1);
        // Header 12, name 6, type and class 4: the record starts at 22, which is 0x16, the very
        // offset its name points to.
        loop += record(QByteArray("\xC0\x16", 2), 1, 60, addr(1)); // points at itself
        QTest::newRow("answer name loops") << loop << int(NwDnsMalformed) << false << 0u;
    }
    void parse()
    {
        QFETCH(QByteArray, msg);
        QFETCH(int, result);
        QFETCH(bool, found);
        QFETCH(quint32, address);
        NwDnsReply r;
        QCOMPARE(int(nwDnsParse(bytes(msg), quint16(msg.size()), &r)), result);
        if (result == NwDnsParsed) {
            QCOMPARE(r.found, found);
            QCOMPARE(r.address, address);
        }
    }

    void resolvesByQuery()
    {
        start();
        QCOMPARE(resolve("hdlc"), 0u);
        QCOMPARE(port->sent.size(), 1);
        const SvcSent &q = port->sent[0];
        QCOMPARE(q.dst, Server);
        QCOMPARE(q.port, quint16(53));
        const quint16 id = be16(q.data, 0);
        QVERIFY(id != 0);
        QCOMPARE(resolve("hdlc"), 0u); // still under way: no second query
        QCOMPARE(port->sent.size(), 1);
        // The answer spells the name in capitals and still matches, so names are compared without
        // regard to case.
        QCOMPARE(feed(answer(id, "HDLC", ipv4(10, 9, 0, 3), 300)), 1);
        QCOMPARE(resolve("hdlc"), ipv4(10, 9, 0, 3));
        ticks(10);
        QCOMPARE(port->sent.size(), 1); // resolved: no retries

        quint8 t[NwDnsTableSize + 4];
        // A buffer one byte too small gets nothing; a larger one gets exactly the table size.
        QCOMPARE(dns->readTable(t, NwDnsTableSize - 1), quint16(0));
        QCOMPARE(dns->readTable(t, sizeof(t)), quint16(NwDnsTableSize));
        const QByteArray tab(reinterpret_cast<const char *>(t), NwDnsTableSize);
        QCOMPARE(le32(tab, 0), Server);
        QCOMPARE(le32(tab, 4), 1u);
        QCOMPARE(le32(tab, 8), 0u);
        QCOMPARE(le32(tab, 12), ipv4(10, 9, 0, 3));
        // The remaining lifetime counts down with the ticks: 300 - 10 = 290.
        QCOMPARE(le32(tab, 16), 290u);
        QCOMPARE(le16(tab, 20), quint16(0));
        // The name field has 16 bytes padded with zeros, the same limit that queries are cut to.
        QCOMPARE(tab.mid(22, 16), QByteArray("hdlc").leftJustified(16, '\0'));
        QCOMPARE(tab.mid(40), QByteArray(NwDnsTableSize - 40, 0));
    }

    // An error reply is consumed but leaves the name unresolved. The interval of 3 then passes as
    // two silent ticks and a third that asks again.
    void errorReplyRetries()
    {
        start(NwDnsResolver::ServerConfigured, 3);
        resolve("nosuch");
        const quint16 id = be16(port->sent[0].data, 0);
        QCOMPARE(feed(answer(id, "nosuch", 0, 60, 0x8183)), 1);
        QCOMPARE(resolve("nosuch"), 0u);
        ticks(2);
        QCOMPARE(port->sent.size(), 1);
        ticks(1);
        QCOMPARE(port->sent.size(), 2); // asked again after the retry interval
        QVERIFY(be16(port->sent[1].data, 0) != 0);
    }

    void ttlExpiryClears()
    {
        start();
        resolve("hdlc");
        feed(answer(be16(port->sent[0].data, 0), "hdlc", ipv4(10, 9, 0, 3), 5));
        QCOMPARE(resolve("hdlc"), ipv4(10, 9, 0, 3));
        ticks(5);
        // Expiry alone sends nothing; the next resolve does.
        QCOMPARE(port->sent.size(), 1);
        QCOMPARE(resolve("hdlc"), 0u);
        QCOMPARE(port->sent.size(), 2); // a new query
    }

    // A lifetime of 0 still lets the address be used until the next tick. It must not be taken as
    // an entry that never expires.
    void zeroTtlStillExpires()
    {
        start();
        resolve("hdlc");
        feed(answer(be16(port->sent[0].data, 0), "hdlc", ipv4(10, 9, 0, 3), 0));
        QCOMPARE(resolve("hdlc"), ipv4(10, 9, 0, 3));
        ticks(1);
        QCOMPARE(resolve("hdlc"), 0u);
    }

    void longNameComparedBy16()
    {
        start();
        resolve("abcdefghijklmnopqrst");
        QCOMPARE(port->sent.size(), 1);
        const quint16 id = be16(port->sent[0].data, 0);
        // 18 bytes: the length 16, the sixteen characters kept, and the closing zero.
        QVERIFY(port->sent[0].data.contains(QByteArray("\x10" "abcdefghijklmnop\x00", 18)));
        feed(answer(id, "abcdefghijklmnop", ipv4(1, 2, 3, 4), 60));
        // Only the first 16 characters are compared, so another ending finds the same entry and
        // its address without a new query.
        QCOMPARE(resolve("abcdefghijklmnopXYZ"), ipv4(1, 2, 3, 4));
        QCOMPARE(port->sent.size(), 1);
    }

    // With the server taken from DHCP the configured address is not used. The name waits in the
    // table through six ticks without a send, and setServer sends its query at once, without a
    // tick.
    void dhcpServerOnly()
    {
        start(NwDnsResolver::ServerFromDhcp, 2);
        QCOMPARE(dns->server(), 0u);
        resolve("hdlc");
        ticks(6);
        QCOMPARE(port->sent.size(), 0);
        dns->setServer(ipv4(10, 9, 0, 1));
        QCOMPARE(port->sent.size(), 1);
        QCOMPARE(port->sent[0].dst, ipv4(10, 9, 0, 1));
    }

    void foreignRepliesIgnored()
    {
        start();
        resolve("hdlc");
        const quint16 id = be16(port->sent[0].data, 0);
        // another id
        QCOMPARE(feed(answer(quint16(id + 1), "hdlc", ipv4(6, 6, 6, 6), 60)), 1);
        // the right id but another question
        QCOMPARE(feed(answer(id, "evil", ipv4(6, 6, 6, 6), 60)), 1);
        QCOMPARE(dns->malformed(), 1u);
        // broken reply
        QByteArray bad = answer(id, "hdlc", ipv4(6, 6, 6, 6), 60);
        // Leaves one of the four address bytes, so the record length runs past the end of the
        // message.
        bad.chop(3);
        QCOMPARE(feed(bad), 1);
        QCOMPARE(dns->malformed(), 2u);
        QCOMPARE(resolve("hdlc"), 0u);
        // no name for that interface: not ours at all
        QCOMPARE(dns->receive(2, bytes(bad), quint16(bad.size())), 0);
    }

    // The lifetime of 300 is far from over, so the link change alone clears the entry. The second
    // query is the one sent after the link returns; resolve sends none while it is down.
    void linkDownForgets()
    {
        start();
        resolve("hdlc");
        feed(answer(be16(port->sent[0].data, 0), "hdlc", ipv4(10, 9, 0, 3), 300));
        dns->setLink(false);
        QCOMPARE(resolve("hdlc"), 0u); // not while down
        dns->setLink(true);
        QCOMPARE(resolve("hdlc"), 0u);
        QCOMPARE(port->sent.size(), 2);
    }

    void tableFull()
    {
        start();
        const char *names[] = {"n1", "n2", "n3", "n4", "n5"};
        for (const char *n : names)
            resolve(n);
        // The fifth name finds no free slot. It sends no query and does not push out a name that
        // is still waiting.
        QCOMPARE(port->sent.size(), 4); // four slots
    }
};

// Each of the two test classes has its own main, so they are built as separate programs.
QTEST_GUILESS_MAIN(TestNwDns)
#include "tst_nwdns.moc"
