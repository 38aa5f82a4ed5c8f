// The network channel record without widgets: the choices that follow from a
// record, the address page's sections, the window's tabs and the LCP
// corrections made at load.
#include "source/netchcfg.h"

#include <QtTest>

#include <cstring>

namespace {

// Builds a channel record for a test row. It starts as all zeros, and each setter changes one
// field and returns the record itself, so a row names just the fields that matter to it.
struct Rec
{
    quint8 b[NetCh::Size];
    Rec() { std::memset(b, 0, sizeof b); }
    Rec &conn(quint8 v) { b[NetCh::ConnOffset] = v; return *this; }
    Rec &udp(int row, quint16 v) { storeLe16(b + NetCh::UdpOffset + 2 * row, v); return *this; }
    Rec &tcpPort(int row, quint16 v) { storeLe16(b + NetCh::TcpPortOffset + 2 * row, v); return *this; }
    Rec &lcpFlags(quint8 v) { b[NetCh::LcpOffset + NetChLcp::Flags] = v; return *this; }
    // The type must be 0, 1 or 2: for others tcpBlockOffset gives -1 and the write would land in
    // the wrong place.
    Rec &tcpFlags(int type, quint8 v) { b[NetCh::tcpBlockOffset(type) + NetChTcp::Flags] = v; return *this; }
};

} // namespace

// Needed for a test column to hold a Rec. It has to stand at global scope, after the complete
// type.
Q_DECLARE_METATYPE(Rec)

class TstNetChCfg : public QObject
{
    Q_OBJECT
private slots:
    void blocks();
    void derive_data();
    void derive();
    void sections_data();
    void sections();
    void tabs();
    void lcpCorrect_data();
    void lcpCorrect();
    void lcpConversions();
    void portTexts();
};

void TstNetChCfg::blocks()
{
    // The three TCP blocks start 44 bytes apart, and the last one ends exactly at the end of the
    // record.
    QCOMPARE(NetCh::tcpBlockOffset(0), 160);
    QCOMPARE(NetCh::tcpBlockOffset(1), 204);
    QCOMPARE(NetCh::tcpBlockOffset(2), 248);
    QCOMPARE(NetCh::tcpBlockOffset(3), -1);
    QCOMPARE(NetCh::tcpBlockOffset(2) + NetCh::TcpSize, NetCh::Size);
    QCOMPARE(NetCh::tcpRow(2), 2);
    QCOMPARE(NetCh::tcpRow(-1), 3);
    QCOMPARE(NetCh::rtpRow(0), 3);
    QCOMPARE(NetCh::rtpRow(2), 8);
    // Type 1, the radio link, has no RTP row, so callers must be ready for -1.
    QCOMPARE(NetCh::rtpRow(1), -1);
}

// The expected choices are enum values as numbers: protocol 0 is LCP and 1 TCP/RTP, role 0 client
// and 1 server, addressing 0 static and 1 DHCP, peer type 1 by name. Type 0 is the radio, 1 the
// radio link, 2 the service channel.
void TstNetChCfg::derive_data()
{
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("addressing");
    QTest::addColumn<int>("peerType");

    QTest::newRow("empty radio: TCP/RTP, static, client") << Rec() << 0 << false << 1 << 0 << 0 << 0;
    QTest::newRow("DHCP row and LCP port: LCP") << Rec().conn(1).udp(0, 68).udp(2, 40000) << 0 << true << 0 << 0 << 1 << 0;
    // The DHCP choice follows from a port being set in UDP row 0, not from its being 68.
    QTest::newRow("odd DHCP port still DHCP") << Rec().udp(0, 100) << 0 << false << 1 << 0 << 1 << 0;
    QTest::newRow("LCP server flag") << Rec().udp(2, 40000).lcpFlags(0x13) << 0 << false << 0 << 1 << 0 << 0;
    // Once TCP is chosen the role is read from the TCP block, here zero, so the flags in the LCP
    // block no longer count and the role is client.
    QTest::newRow("TCP port wins over LCP") << Rec().udp(2, 40000).tcpPort(0, 30010).lcpFlags(0x10) << 0 << false << 1 << 0 << 0 << 0;
    QTest::newRow("TCP server flag of own block") << Rec().tcpPort(0, 30010).tcpFlags(0, 0x05) << 0 << false << 1 << 1 << 0 << 0;
    // TCP row 2 belongs to type 2. For type 0 it must not displace the LCP choice.
    QTest::newRow("other TCP row is not ours") << Rec().udp(2, 40000).tcpPort(2, 30100) << 0 << false << 0 << 0 << 0 << 0;
    QTest::newRow("DNS row: peer by name") << Rec().udp(1, 53) << 0 << false << 1 << 0 << 0 << 1;
    // Only the value 1 reads as connected; the byte is not treated as zero or nonzero.
    QTest::newRow("connection byte 2 shows forbidden") << Rec().conn(2) << 0 << false << 1 << 0 << 0 << 0;
    QTest::newRow("service: no LCP, always server") << Rec().conn(1).udp(2, 40000).tcpFlags(2, 0) << 2 << true << 1 << 1 << 0 << 0;
    // For this type the record is overruled: it is connected with a zero connection byte, uses
    // DHCP without a DHCP port, and ignores the LCP port.
    QTest::newRow("radio link: DHCP client over TCP") << Rec().udp(2, 40000) << 1 << true << 1 << 0 << 1 << 0;
}

void TstNetChCfg::derive()
{
    QFETCH(Rec, rec);
    QFETCH(int, type);
    const NetChChoice c = deriveNetCh(rec.b, type);
    // QTEST compares with the named column of the current row; the enums are cast because those
    // columns hold int.
    QTEST(c.connected, "connected");
    QTEST(int(c.protocol), "protocol");
    QTEST(int(c.role), "role");
    QTEST(int(c.addressing), "addressing");
    QTEST(int(c.peerType), "peerType");
}

// The rows differ in few inputs, so each section's condition can be read off: 2 needs static
// addressing, 6 the client role, 4 TCP/RTP on a type other than the link, and 7 both that and the
// client role. Sections 0, 1, 3 and 5 appear in every row.
void TstNetChCfg::sections_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("addressing");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("keys");

    QTest::newRow("radio defaults") << 1 << 1 << 1 << 0 << "0,1,3,4,5";
    QTest::newRow("radio static TCP client") << 1 << 0 << 0 << 0 << "0,1,2,3,4,5,6,7";
    QTest::newRow("radio LCP client") << 0 << 0 << 1 << 0 << "0,1,3,5,6";
    QTest::newRow("radio LCP server static") << 0 << 1 << 0 << 0 << "0,1,2,3,5";
    QTest::newRow("service TCP client") << 1 << 0 << 1 << 2 << "0,1,3,4,5,6,7";
    QTest::newRow("link: no RTP rows") << 1 << 0 << 1 << 1 << "0,1,3,5,6";
}

void TstNetChCfg::sections()
{
    QFETCH(int, protocol);
    QFETCH(int, role);
    QFETCH(int, addressing);
    QFETCH(int, type);
    QStringList keys;
    // Key 8 is asked for as well, although no row lists it, so showing it in one of these cases
    // would fail the test.
    for (int key = 0; key < 9; ++key)
        if (netChSectionShown(key, NetProtocol(protocol), NetMode(role), NetAddr(addressing), type))
            keys << QString::number(key);
    QTEST(keys.join(','), "keys");
}

void TstNetChCfg::tabs()
{
    const QString net = QStringLiteral("Сеть");
    QCOMPARE(netChTabs(NetLcp, 1), QStringList{net});
    QCOMPARE(netChTabs(NetTcpRtp, 2), QStringList{net});
    // The second argument decides whether the further tabs appear; the protocol then picks either
    // one LCP tab or the TCP and RTP pair. Order matters in the comparison.
    QCOMPARE(netChTabs(NetLcp, 58314), (QStringList{net, "LCP", "UDP Socket", "TCP Socket", "IP"}));
    QCOMPARE(netChTabs(NetTcpRtp, 58314), (QStringList{net, "TCP", "RTP", "UDP Socket", "TCP Socket", "IP"}));
}

// Only values above a field's upper limit are pulled down: 255 for N0, N2 and N3, 31 for N1, 8 for
// K. A value at the limit stays, and so does a K of 0.
void TstNetChCfg::lcpCorrect_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("kept");

    QTest::newRow("N0 256") << NetChLcp::N0 << 256 << 255;
    QTest::newRow("N0 255 stays") << NetChLcp::N0 << 255 << 255;
    QTest::newRow("N2 65535") << NetChLcp::N2 << 65535 << 255;
    QTest::newRow("N3 300") << NetChLcp::N3 << 300 << 255;
    QTest::newRow("N1 code 40") << NetChLcp::N1 << 40 << 31;
    QTest::newRow("N1 code 31 stays") << NetChLcp::N1 << 31 << 31;
    QTest::newRow("K 9") << NetChLcp::K << 9 << 8;
    QTest::newRow("K 0 stays (the box shows 1)") << NetChLcp::K << 0 << 0;
    QTest::newRow("T1 is not corrected") << NetChLcp::T1 << 9000 << 9000;
}

void TstNetChCfg::lcpCorrect()
{
    QFETCH(int, offset);
    QFETCH(int, loaded);
    QFETCH(int, kept);
    quint8 block[NetCh::LcpSize];
    // The fill makes writes outside the tested field visible, but as a 16-bit value it lies above
    // every limit, so the corrected fields must be set to allowed values next.
    std::memset(block, 0xA5, sizeof block);
    // Every other field in range, so only the field under test may change.
    for (int f : {NetChLcp::N0, NetChLcp::N2, NetChLcp::N3})
        storeLe16(block + f, 10);
    storeLe16(block + NetChLcp::N1, 31);
    storeLe16(block + NetChLcp::K, 8);
    // Written after the defaults so that it replaces the one for the field under test.
    storeLe16(block + offset, quint16(loaded));
    quint8 before[NetCh::LcpSize];
    std::memcpy(before, block, sizeof block);

    // The call changes the block in place, so the copy has to be taken before it and the checks
    // below must follow it. It returns true only if a value was altered.
    QCOMPARE(NetChLcp::correct(block), loaded != kept);
    QCOMPARE(int(loadLe16(block + offset)), kept);
    for (int i = 0; i < NetCh::LcpSize; ++i)
        if (i != offset && i != offset + 1)
            QCOMPARE(block[i], before[i]);
}

void TstNetChCfg::lcpConversions()
{
    // Code c stands for (c + 1) * 16 bytes, and a size between two steps rounds down: 100 / 16 is
    // 6, giving code 5, which converts back to 96 bytes.
    QCOMPARE(NetChLcp::n1Code(512), 31);
    QCOMPARE(NetChLcp::n1Code(100), 5);
    QCOMPARE(NetChLcp::n1Code(16), 0);
    QCOMPARE(NetChLcp::n1Bytes(5), 96);
    QCOMPARE(NetChLcp::n1Bytes(31), 512);
    // The time is multiplied by the count plus one: 1000 * 6 = 6000. With 65 the product is 66000,
    // above the 16-bit limit.
    QCOMPARE(int(NetChLcp::lossTime(1000, 5)), 6000);
    QCOMPARE(int(NetChLcp::lossTime(1234, 5)), 7404);
    // Beyond 16 bits the time is held at the largest value, never wrapped.
    QCOMPARE(int(NetChLcp::lossTime(1000, 65)), 65535);
    QCOMPARE(int(NetChLcp::lossTime(5000, 255)), 65535);
    // Milliseconds are cut to whole seconds, not rounded.
    QCOMPARE(NetChTcp::seconds(5999), 5);
    QCOMPARE(NetChTcp::seconds(999), 0);
    QCOMPARE(NetChTcp::seconds(60000), 60);
}

void TstNetChCfg::portTexts()
{
    // Port 0 means no port and is shown as dashes; the same text reads back as 0.
    QCOMPARE(NetCh::portText(0), QStringLiteral("-----"));
    QCOMPARE(NetCh::portText(65535), QStringLiteral("65535"));
    QCOMPARE(int(NetCh::portFromText("-----")), 0);
    QCOMPARE(int(NetCh::portFromText("65535")), 65535);
    // A number above 65535 reads as no port instead of wrapping to 70000 - 65536 = 4464.
    QCOMPARE(int(NetCh::portFromText("70000")), 0);
}

QTEST_GUILESS_MAIN(TstNetChCfg)
#include "tst_netchcfg.moc"
