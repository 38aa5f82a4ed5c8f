// The channel pages on their own: what each stores, what it reports and what
// it ignores.
#include "settings/common/tipaddredit.h"
#include "settings/net/wdevnetchip.h"
#include "settings/net/wdevnetchlcp.h"
#include "settings/net/wdevnetchrtp.h"
#include "settings/net/wdevnetchsocket.h"
#include "settings/net/wdevnetchtcp.h"
#include "source/netchcfg.h"
#include "tests/harness/netchtest.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

// Tests each settings page widget by itself. A test pushes values in through the page's slots or
// gives it a raw record with load(), then checks three outputs: the texts and values of the
// fields, the signals the page sends, and the bytes store() writes. Records handed to store() are
// often prefilled with a non-zero pattern, so a field the page leaves alone can be told from one
// it wrote as zero. Pages are built against a tab widget that is created and deleted around every
// test run.
Q_DECLARE_METATYPE(NetMode)

namespace {

// Passed as the last constructor argument by most tests; dhcpPage() passes 1 instead to get the
// page with fewer fields.
constexpr int Service = 58314;

using Ports = QList<QPair<int, int>>;

// Turns the recorded signals into (row, port) pairs in the order they were sent, so one comparison
// checks rows, values, order and count together. The spied signal must carry at least two
// arguments.
Ports ports(const QSignalSpy &spy)
{
    Ports out;
    for (const QList<QVariant> &args : spy)
        out << qMakePair(args.at(0).toInt(), args.at(1).toInt());
    return out;
}

// Raw record buffer with 16-bit little-endian access. Offsets are in bytes and are not checked, so
// 78 is the highest valid one. set16() returns the block itself so that calls can be chained.
struct Block
{
    quint8 b[80];
    explicit Block(quint8 fill = 0) { std::memset(b, fill, sizeof b); }
    int u16(int at) const { return loadLe16(b + at); }
    Block &set16(int at, quint16 v) { storeLe16(b + at, v); return *this; }
};

} // namespace

// QtTest runs the private slots as tests, apart from initTestCase(), init(), cleanup() and the
// slots ending in _data, which supply rows to the test of the same name.
class TstNetChPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void udpTable();
    void tcpTable();
    void lcpDefaults_data();
    void lcpDefaults();
    void lcpFields();
    void lcpNotInUse();
    void tcpDefaults_data();
    void tcpDefaults();
    void tcpRowOfType();
    void ipPage();
    void ipBlockBytes();
    void rtpPage();
    void motPage();
    void dhcpPage();

private:
    QTabWidget *tabs = nullptr;
};

void TstNetChPages::initTestCase()
{
    // QSignalSpy keeps arguments as QVariant, so the enum has to be known to the meta-type system
    // before a signal carrying it is spied on.
    qRegisterMetaType<NetMode>("NetMode");
}

void TstNetChPages::init()
{
    tabs = new QTabWidget();
    tabs->resize(380, 300);
}

// Runs after every test and every data row, also when a check has failed. The pages live on the
// stack of the test function, so they are destroyed before their tab widget is deleted here; a
// page parented to it must not outlive it.
void TstNetChPages::cleanup()
{
    delete tabs;
    tabs = nullptr;
}

// setDefault() reports every row once, in row order: 68 for row 0, 30100 for row 8 and 0 for the
// others.
void TstNetChPages::udpTable()
{
    WDevNetChSocketUdp page(tabs, NetChService, Service);
    QSignalSpy spy(&page, &WDevNetChSocketUdp::sgPort);
    page.setDefault();
    Ports want;
    for (int row = 0; row < NetCh::UdpRows; ++row)
        want << qMakePair(row, row == 0 ? 68 : row == 8 ? 30100 : 0);
    QCOMPARE(ports(spy), want);

    // Pushed rows are shown but never answered.
    spy.clear();
    page.slPort(5, 0);
    // Row 13 lies just past the last stored row, so this push must change nothing; the check of
    // byte 26 below confirms it.
    page.slPort(13, 1000);
    page.slPort(12, 65535);
    QCOMPARE(spy.count(), 0);
    // Port 0 is shown as dashes, not as a digit.
    QCOMPARE(fieldAs<QLineEdit>(&page, "RTP TMS")->text(), QStringLiteral("-----"));
    QCOMPARE(fieldAs<QLineEdit>(&page, "MOT TEL")->text(), QStringLiteral("65535"));
    Block rec(0xA5);
    QVERIFY(page.store(rec.b));
    // Row n is stored at byte 2 * n: row 5 at 10, row 8 at 16, row 12 at 24. The table therefore
    // ends at byte 26, which keeps its fill.
    QCOMPARE(rec.u16(10), 0);
    QCOMPARE(rec.u16(24), 65535);
    QCOMPARE(rec.u16(16), 30100);
    QCOMPARE(int(rec.b[26]), 0xA5);
}

void TstNetChPages::tcpTable()
{
    WDevNetChSocketTcp link(tabs, NetChDmLink, Service);
    QSignalSpy spy(&link, &WDevNetChSocketTcp::sgPort);
    link.setDefault();
    QCOMPARE(ports(spy), (Ports{{0, 0}, {1, 8002}, {2, 0}}));
    QCOMPARE(fieldAs<QLineEdit>(&link, "RADIO")->text(), QStringLiteral("-----"));
    QCOMPARE(fieldAs<QLineEdit>(&link, "MOTOROLA XNL")->text(), QStringLiteral("8002"));
    // On this page a pushed port does not reach row 0, which goes on showing dashes.
    link.slPort(0, 1000);
    QCOMPARE(fieldAs<QLineEdit>(&link, "RADIO")->text(), QStringLiteral("-----"));

    WDevNetChSocketTcp radio(tabs, NetChRadio, Service);
    QSignalSpy radioSpy(&radio, &WDevNetChSocketTcp::sgPort);
    Block rec;
    rec.set16(0, 1).set16(2, 2).set16(4, 3);
    radio.load(rec.b);
    QCOMPARE(ports(radioSpy), (Ports{{0, 1}, {1, 2}, {2, 3}}));
    // The radio page reports its rows when it loads them but ignores a pushed port: row 1 is
    // stored as the loaded 2, not as 9.
    radio.slPort(1, 9);
    Block out(0xA5);
    QVERIFY(radio.store(out.b));
    QCOMPARE(std::memcmp(out.b, rec.b, 6), 0);
}

// The two rows differ in mode and in flag bit 0x10, which is expected for the server only.
void TstNetChPages::lcpDefaults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flags");
    QTest::newRow("client with an address") << int(NetClient) << 0x03;
    QTest::newRow("server") << int(NetServer) << 0x13;
}

void TstNetChPages::lcpDefaults()
{
    QFETCH(int, mode);
    QFETCH(int, flags);
    WDevNetChLcp page(tabs, Service);
    page.slProtocol(NetLcp);
    page.slMode(NetMode(mode));
    // Row 2 is the one this page takes as its destination port. It lands at offset 20 for a
    // client, while a server stores 0 there.
    page.slPortDst(2, 40001);
    page.slAddrDst(QStringLiteral("10.1.1.1")); // a client needs a server
    Block rec(0xA5);
    QVERIFY(page.store(rec.b));
    // Pairs of byte offset and expected word. The 6000 at offset 42 is derived from two other
    // defaults: (5 + 1) checks * 1000 ms.
    const int want[][2] = {{24, 10}, {26, 31}, {28, 10}, {30, 5}, {32, 8}, {34, 1000},
                           {36, 500}, {38, 60}, {40, 1000}, {42, 6000}, {22, 0}};
    for (const auto &f : want)
        QCOMPARE(rec.u16(f[0]), f[1]);
    QCOMPARE(int(rec.b[44]), flags);
    QCOMPARE(int(rec.b[45]), 0);
    QCOMPARE(int(rec.b[46]), 0xA5);
    QCOMPARE(rec.u16(20), mode == NetServer ? 0 : 40001);
    // The name field is never written for an address or a server.
    QCOMPARE(int(rec.b[4]), 0xA5);
}

void TstNetChPages::lcpFields()
{
    WDevNetChLcp page(tabs, Service);
    page.slProtocol(NetLcp);
    Block rec;
    rec.set16(24, 10).set16(26, 40).set16(28, 10).set16(30, 5).set16(32, 8)
        .set16(34, 1000).set16(36, 500).set16(38, 800).set16(40, 1000);
    rec.b[44] = 0x01; // client by address, fixed timers
    // The address is one little-endian 32-bit value, 0x0A010101, so its low half goes at offset 0
    // and its high half at offset 2.
    rec.set16(0, 0x0101).set16(2, 0x0A01); // server 10.1.1.1
    page.load(rec.b);
    QSpinBox *n1 = fieldAs<QSpinBox>(&page, "Макс. размер пакета, N1 [16..512] байт");
    // The packet size is stored in units of 16 bytes, less one. The loaded 40 would mean 41 * 16 =
    // 656, so the field stops at its limit of 512.
    QCOMPARE(n1->value(), 512);
    QCOMPARE(fieldAs<QSpinBox>(&page, "Таймер подтверждение приема, Т2 мсек.")->value(), 500);
    // The T1 label names the fixed-timer form; ticking the box switches it.
    QSpinBox *t1 = fieldAs<QSpinBox>(&page, "Таймер повторной передачи, Т1 мсек.");
    QVERIFY(t1);
    fieldAs<QCheckBox>(&page, "Режим адаптивной установки таймеров")->setChecked(true);
    // Fields are looked up by label, so getting the same pointer back shows that the widget was
    // relabelled and not replaced.
    QCOMPARE(fieldAs<QSpinBox>(&page, "Макс. время повторной передачи, Т1 мсек."), t1);

    QLineEdit *loss = fieldAs<QLineEdit>(&page, "Время обнаружения потери соединения, сек.");
    // The loss time is worked out as (N3 + 1) * T3, here 6 * 1000 ms. The record holds 0 at offset
    // 42, so the shown value does not come from there.
    QCOMPARE(loss->text(), QStringLiteral("6.00"));
    fieldAs<QSpinBox>(&page, "Число проверок соединения, N3 [1..255]")->setValue(9);
    QCOMPARE(loss->text(), QStringLiteral("10.00"));
    fieldAs<QSpinBox>(&page, "Число проверок соединения, N3 [1..255]")->setValue(5);
    fieldAs<QSpinBox>(&page, "Таймер проверки соединения, Т3 мсек.")->setValue(1234);
    QCOMPARE(loss->text(), QStringLiteral("7.40"));
    n1->setValue(100);
    // A loss time beyond 16 bits is stored as the largest value, and shown
    // as stored.
    fieldAs<QSpinBox>(&page, "Число проверок соединения, N3 [1..255]")->setValue(255);
    // 256 * 1234 ms is 315904, which does not fit in 16 bits, so 65535 ms is shown.
    QCOMPARE(loss->text(), QStringLiteral("65.535"));
    fieldAs<QSpinBox>(&page, "Таймер проверки соединения, Т3 мсек.")->setValue(5000);
    QCOMPARE(loss->text(), QStringLiteral("65.535"));
    fieldAs<QSpinBox>(&page, "Таймер проверки соединения, Т3 мсек.")->setValue(1234);
    Block out;
    QVERIFY(page.store(out.b));
    // 100 is not a multiple of 16: 100 / 16 gives 6, less one is 5, and the remainder is lost.
    // Loading this record again would show 96.
    QCOMPARE(out.u16(26), 5);
    QCOMPARE(out.u16(42), 65535);
    // The loaded 0x01 plus bit 0x02, set by ticking the adaptive timer box.
    QCOMPARE(int(out.b[44]), 0x03);

    QSignalSpy own(&page, &WDevNetChLcp::sgPortSrc);
    page.slPortSrc(3, 5000);
    QCOMPARE(own.count(), 0);
    page.slPortSrc(2, 5000);
    QCOMPARE(ports(own), (Ports{{2, 5000}}));
}

// A page whose protocol is not selected still loads a record into its fields, and its store()
// succeeds without writing a byte. Selecting the protocol makes it announce its mode once.
void TstNetChPages::lcpNotInUse()
{
    WDevNetChLcp page(tabs, Service);
    page.slProtocol(NetTcpRtp);
    QVERIFY(!page.inUse());
    Block rec(0x77);
    page.load(rec.b);
    QCOMPARE(fieldAs<QSpinBox>(&page, "Размер буферного окна, K [1..8]")->value(), 8);
    QVERIFY(page.store(rec.b));
    QCOMPARE(rec.b[0], quint8(0x77));
    QCOMPARE(rec.u16(44), 0x7777);
    QSignalSpy mode(&page, &WDevNetChLcp::sgMode);
    page.slProtocol(NetLcp);
    QCOMPARE(mode.count(), 1);
}

// Bit 0x04 is expected in every row, 0x02 is added for a peer given by name and 0x01 for a server.
void TstNetChPages::tcpDefaults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("peerType");
    QTest::addColumn<int>("flags");
    QTest::newRow("client with an address") << int(NetClient) << int(IpAddrByAddress) << 0x04;
    QTest::newRow("client with a name") << int(NetClient) << int(IpAddrByName) << 0x06;
    QTest::newRow("server") << int(NetServer) << int(IpAddrByAddress) << 0x05;
}

void TstNetChPages::tcpDefaults()
{
    QFETCH(int, mode);
    QFETCH(int, peerType);
    QFETCH(int, flags);
    WDevNetChTcp page(tabs, NetChRadio, Service);
    page.slProtocol(NetTcpRtp);
    page.slMode(NetMode(mode));
    page.slDns(IpAddrType(peerType));
    page.slAddrDst(peerType == IpAddrByName ? QStringLiteral("peer-name") : QStringLiteral("10.1.1.1"));
    Block rec(0xA5);
    QVERIFY(page.store(rec.b));
    const int want[][2] = {{34, 5000}, {38, 5000}, {24, 5000}, {26, 1000}, {28, 25},
                           {30, 1000}, {32, 10}, {36, 50}, {22, 0}};
    for (const auto &f : want)
        QCOMPARE(rec.u16(f[0]), f[1]);
    QCOMPARE(int(rec.b[40]), flags);
    QCOMPARE(int(rec.b[41]), 0);
    // The record ends at byte 42, so the word after it keeps the fill.
    QCOMPARE(rec.u16(42), 0xA5A5);
    // The peer takes one of three forms: zero for a server, a zero-padded name from offset 4, or a
    // little-endian address at offset 0.
    if (mode == NetServer)
        QCOMPARE(loadLe32(rec.b), 0u);
    else if (peerType == IpAddrByName)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(rec.b + 4), 16), QByteArray("peer-name\0\0\0\0\0\0\0", 16));
    else
        QCOMPARE(loadLe32(rec.b), 0x0A010101u);
}

void TstNetChPages::tcpRowOfType()
{
    WDevNetChTcp page(tabs, NetChService, Service);
    page.slProtocol(NetTcpRtp);
    page.slMode(NetClient);
    QSignalSpy dst(&page, &WDevNetChTcp::sgPortDst);
    // This kind of page listens to row 2 for its destination port, so row 0 must get no answer.
    page.slPortDst(0, 30010);
    QCOMPARE(dst.count(), 0);
    page.slPortDst(2, 30100);
    QCOMPARE(ports(dst), (Ports{{2, 30100}}));
    // A page that never received a block keeps no own port.
    page.slAddrDst(QStringLiteral("10.1.1.1"));
    Block rec(0xA5);
    QVERIFY(page.store(rec.b));
    QCOMPARE(rec.u16(22), 0);
}

void TstNetChPages::ipPage()
{
    WDevNetChIp page(tabs, Service);
    QSignalSpy addr(&page, &WDevNetChIp::sgAddr);
    page.slAddr("10.0.0.5");
    page.slMask("255.255.0.0");
    page.slGate("10.0.0.1");
    QCOMPARE(addr.count(), 1);
    // Pushing the address the page already has sends no second signal.
    page.slAddr("10.0.0.5");
    QCOMPARE(addr.count(), 1);

    page.slDhcp(NetDhcp);
    Block rec(0xA5);
    rec.set16(12, 100).set16(14, 0);
    // Under DHCP the address bytes of the record are not taken over, so the static text entered
    // earlier survives the load.
    page.load(rec.b);
    QCOMPARE(fieldAs<QLineEdit>(&page, "Сетевой адрес")->text(), QStringLiteral("10.0.0.5"));
    QVERIFY(page.store(rec.b));
    // Under DHCP the three addresses are stored as zero, while MTU and TTL are still written,
    // raised to their lower limits: 100 becomes 576 and 0 becomes 1.
    QCOMPARE(loadLe32(rec.b), 0u);
    QCOMPARE(loadLe32(rec.b + 4), 0u);
    QCOMPARE(loadLe32(rec.b + 8), 0u);
    QCOMPARE(rec.u16(12), 576);
    QCOMPARE(rec.u16(14), 1);

    // Back to static: the kept texts go out again.
    addr.clear();
    QSignalSpy mask(&page, &WDevNetChIp::sgMask);
    page.slDhcp(NetStatic);
    QCOMPARE(addr.count(), 1);
    QCOMPARE(addr.at(0).at(0).toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(mask.at(0).at(0).toString(), QStringLiteral("255.255.0.0"));

    rec.set16(12, 9000);
    page.load(rec.b);
    QCOMPARE(fieldAs<QSpinBox>(&page, "MTU, IP пакета, 576..1500")->value(), 1500);
    page.slAddr("10.0.0.6");
    // 256 is not a valid octet, so store() has to refuse the page. A false result does not mean
    // the buffer is unchanged.
    page.slMask("255.255.256.0");
    Block out(0xA5);
    QVERIFY(!page.store(out.b));
    // What the page wrote before the refusal stays; MTU and TTL are not written.
    QCOMPARE(loadLe32(out.b), 0x0A000006u);
    QCOMPARE(out.u16(12), 0xA5A5);
}

// The IP block byte by byte: address, gateway, mask, MTU, TTL.
void TstNetChPages::ipBlockBytes()
{
    const QByteArray golden = QByteArray::fromHex("010aa8c0" // 192.168.10.1
                                                  "fe0aa8c0" // gateway 192.168.10.254
                                                  "00ffffff" // mask 255.255.255.0
                                                  "dc05"     // MTU 1500
                                                  "4000");   // TTL 64
    WDevNetChIp page(tabs, Service);
    page.slDhcp(NetStatic);
    Block rec(0xA5);
    std::memcpy(rec.b, golden.constData(), size_t(golden.size()));
    page.load(rec.b);
    QCOMPARE(fieldAs<QLineEdit>(&page, "Сетевой адрес")->text(), QStringLiteral("192.168.10.1"));
    QCOMPARE(fieldAs<QLineEdit>(&page, "Адрес шлюза")->text(), QStringLiteral("192.168.10.254"));
    QCOMPARE(fieldAs<QLineEdit>(&page, "Маска сети")->text(), QStringLiteral("255.255.255.0"));

    // Typed in, the same values give the same bytes; the rest of the record stays.
    WDevNetChIp typed(tabs, Service);
    typed.slDhcp(NetStatic);
    typed.slAddr("192.168.10.1");
    typed.slGate("192.168.10.254");
    typed.slMask("255.255.255.0");
    fieldAs<QSpinBox>(&typed, "MTU, IP пакета, 576..1500")->setValue(1500);
    fieldAs<QSpinBox>(&typed, "TTL, IP пакета, 1..255")->setValue(64);
    Block out(0xA5);
    QVERIFY(typed.store(out.b));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.b), golden.size()).toHex(), golden.toHex());
    QCOMPARE(out.b[golden.size()], quint8(0xA5));
}

// Each stream takes 10 bytes: its mode word first (1 for a server), then its port at +2. Stream 2
// is loaded as a server in a page set to client, to show that the page's own mode wins when
// storing.
void TstNetChPages::rtpPage()
{
    WDevNetChRtp page(tabs, NetChRadio, 1);
    page.slProtocol(NetTcpRtp);
    page.slMode(NetClient);
    Block rec;
    for (int i = 0; i < NetCh::RtpStreams; ++i)
        rec.set16(10 * i, i == 2 ? 1 : 0).set16(10 * i + 2, quint16(31000 + i)).set16(10 * i + 4, 120)
            .set16(10 * i + 6, 7).set16(10 * i + 8, quint16(0x1100 + i));
    page.load(rec.b);
    QSignalSpy dst(&page, &WDevNetChRtp::sgPortDst);
    page.slPortDst(5, 40000);
    QCOMPARE(dst.count(), 0);
    Block out;
    QVERIFY(page.store(out.b));
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(out.u16(10 * i), 0);
        QCOMPARE(out.u16(10 * i + 2), i == 2 ? 30010 : 31000 + i); // a server entry loads as 30010
        QCOMPARE(out.u16(10 * i + 4), 120);
        QCOMPARE(out.u16(10 * i + 8), 0x1100 + i);
    }
    // The hidden monitor stream is written with its defaults.
    QCOMPARE(out.u16(52), 30100);
    QCOMPARE(out.u16(54), 101);
    QCOMPARE(out.u16(56), 1);
    QCOMPARE(out.u16(58), 0);

    // Server mode: no destinations and nothing sent for them.
    dst.clear();
    page.slMode(NetServer);
    QCOMPARE(dst.count(), 0);
    // In server mode each stream, the hidden one included, is stored with mode 1 and destination
    // port 0.
    QVERIFY(page.store(out.b));
    for (int i = 0; i < NetCh::RtpStreams; ++i) {
        QCOMPARE(out.u16(10 * i), 1);
        QCOMPARE(out.u16(10 * i + 2), 0);
    }

    // A hidden data stream answers a pushed source port with 0.
    page.slProtocol(NetLcp);
    QSignalSpy src(&page, &WDevNetChRtp::sgPortSrc);
    page.slPortSrc(4, 30011);
    QCOMPARE(ports(src), (Ports{{4, 0}}));
    Block untouched(0x3C);
    QVERIFY(page.store(untouched.b));
    QCOMPARE(untouched.u16(0), 0x3C3C);
}

void TstNetChPages::motPage()
{
    WDevNetChMot link(tabs, NetChDmLink, Service);
    QSignalSpy spy(&link, &WDevNetChMot::sgPortSrc);
    link.slProtocol(NetTcpRtp);
    link.setDefault();
    // The first four reports are skipped; the last four are the defaults of rows 9 to 12.
    QCOMPARE(ports(spy).mid(4), (Ports{{9, 4005}, {10, 4007}, {11, 4001}, {12, 4008}}));
    spy.clear();
    link.slPortSrc(10, 0);
    // A row in use does not accept 0 and answers with 1025.
    QCOMPARE(ports(spy), (Ports{{10, 1025}}));

    spy.clear();
    link.slProtocol(NetLcp);
    // Leaving the protocol reports 0 for all four rows, so that whoever listens can drop the
    // ports. store() then succeeds without writing.
    QCOMPARE(ports(spy), (Ports{{9, 0}, {10, 0}, {11, 0}, {12, 0}}));
    Block rec(0x3C);
    QVERIFY(link.store(rec.b));
    QCOMPARE(rec.u16(0), 0x3C3C);

    // In a channel window the rows are always off.
    WDevNetChMot radio(tabs, NetChRadio, Service);
    QSignalSpy radioSpy(&radio, &WDevNetChMot::sgPortSrc);
    radio.slProtocol(NetTcpRtp);
    radioSpy.clear();
    radio.slPortSrc(9, 5000);
    QCOMPARE(ports(radioSpy), (Ports{{9, 0}}));
}

void TstNetChPages::dhcpPage()
{
    WDevNetChDhcp page(tabs, 1);
    QSignalSpy spy(&page, &WDevNetChDhcp::sgPortSrc);
    page.slPortSrc(1, 68);
    QCOMPARE(spy.count(), 0);
    page.slPortSrc(0, 68);
    // Row 0 at 0 (no DHCP on the link) is not turned into a port.
    page.slPortSrc(0, 0);
    QCOMPARE(ports(spy), (Ports{{0, 68}}));
    // A port above the limit of 1000 is cut to 1000 and the corrected value is reported.
    page.slPortSrc(0, 2000);
    QCOMPARE(ports(spy), (Ports{{0, 68}, {0, 1000}}));

    Block rec;
    // Fills the whole 64-byte name field and leaves no terminating zero. The page must stop at 63
    // characters and not read on into the port at offset 64.
    std::memset(rec.b, 'n', 64);
    rec.set16(64, 99).set16(66, 0);
    page.load(rec.b);
    QLineEdit *name = fieldAs<QLineEdit>(&page, "Имя контроллера в сети");
    QCOMPARE(name->text(), QString(63, QLatin1Char('n')));
    // Below the full service mode only the name is offered, yet all is stored.
    QVERIFY(!field(&page, "UDP порт сервера, 1..1000"));
    name->setText(QStringLiteral("Пульт"));
    Block out(0xA5);
    QVERIFY(page.store(out.b));
    // The five Cyrillic letters cannot be held in the stored 8-bit text, so each becomes a
    // question mark, followed by the terminating zero.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.b), 6), QByteArray("?????\0", 6));
    QCOMPARE(out.u16(64), 99);
    // The loaded 0 is below the lower limit and is stored as 1, although no field for it is
    // visible.
    QCOMPARE(out.u16(66), 1);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstNetChPages)
#include "tst_netchpages.moc"
