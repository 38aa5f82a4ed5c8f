// The network channel window over a real channel record: the defaults it
// writes, what it keeps and rewrites on save, the choices it derives from a
// record, the corrections made at load, the refusals, and the signal net
// between its pages.
#include "app/tz740.h"
#include "device/tdevcfg.h"
#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "settings/net/wdevnetch.h"
#include "settings/net/wdevnetchaddr.h"
#include "settings/net/wdevnetchlcp.h"
#include "settings/net/wdevnetchrtp.h"
#include "settings/net/wdevnetchsocket.h"
#include "settings/net/wdevnetchtcp.h"
#include "source/netchcfg.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/netchdefaults.h"
#include "tests/harness/netchtest.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

using netchfix::Rec;
using netchfix::defaultRecord;

// The level the row names below call full service mode. At this value the window shows the
// protocol, socket and IP tabs, while at levels 1 and 2 it shows the single tab "Сеть".
constexpr int Service = 58314;

// Packs the id the window is opened with: 7 in the low byte, the channel number from bit 16, and 2
// from bit 24 for channels 8 and up. The shifts bind tighter than the ORs, so channel 3 gives
// 0x00030007 and channel 9 gives 0x02090007.
int channelId(int channel)
{
    return 7 | channel << 16 | (channel >= 8 ? 2 : 0) << 24;
}

// Both pointers must reach at least NetCh::Size bytes. Equal records give an empty string.
// Otherwise offsets and values are printed in decimal, so a failing byte can be looked up directly
// by its record offset.
QString diff(const quint8 *got, const quint8 *want)
{
    QStringList out;
    for (int i = 0; i < NetCh::Size; ++i)
        if (got[i] != want[i])
            out << QString("+%1: %2 != %3").arg(i).arg(got[i]).arg(want[i]);
    return out.join("; ");
}

// Titles come in tab order, so comparing them checks the order of the tabs as well as their
// presence. The window must contain a tab widget.
QStringList tabTitles(WDevNetCh *w)
{
    QTabWidget *t = w->findChild<QTabWidget *>();
    QStringList titles;
    for (int i = 0; i < t->count(); ++i)
        titles << t->tabText(i);
    return titles;
}

// Reads the text on the UDP socket page, not the record, so a test can see a port move before
// anything is saved. A row with no port reads "-----". The row label goes through fromLatin1, so
// it has to be plain Latin text.
QString udpText(WDevNetCh *w, const char *row)
{
    return fieldAs<QLineEdit>(w->findChild<WDevNetChSocketUdp *>(), QString::fromLatin1(row))->text();
}

// The TCP counterpart of udpText. The page is found by its type, which works even when its tab is
// not shown at the current level.
QString tcpText(WDevNetCh *w, const char *row)
{
    return fieldAs<QLineEdit>(w->findChild<WDevNetChSocketTcp *>(), QString::fromLatin1(row))->text();
}

// Sections of the address page shown now, by key.
QString shownSections(WDevNetChAddr *page)
{
    // Every section is a direct child grid of the page, created in key order.
    QStringList keys;
    // Counts hidden sections too, so a key stays with its section whatever is shown. With section
    // 2 hidden the result runs "0,1,3", not "0,1,2".
    int key = 0;
    for (QObject *o : page->children()) {
        QWidget *s = qobject_cast<QWidget *>(o);
        // Skips children that are not sections: the page's own layout object, and widgets that are
        // not laid out as a grid. Counting one of them would shift the keys after it.
        if (!s || !qobject_cast<QGridLayout *>(s->layout()))
            continue;
        // The tests do not show the window, so isVisible() would be false for the sections.
        // isHidden() reports just whether the section itself was hidden.
        if (!s->isHidden())
            keys << QString::number(key);
        ++key;
    }
    return keys.join(',');
}

} // namespace

// Lets records travel through the data tables and lets the enum arguments be read back from a
// signal spy. The declarations must stand at global scope, outside the anonymous namespace, and
// before the first use of the types in a QVariant.
Q_DECLARE_METATYPE(netchfix::Rec)
Q_DECLARE_METATYPE(NetMode)
Q_DECLARE_METATYPE(IpAddrType)

class TstNetChWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once before the other slots. A slot ending in _data fills the
    // table for the slot of the same name without the suffix, and that slot then runs once per
    // row, so the two names must be changed together.
    void initTestCase();
    void defaults_data();
    void defaults();
    void defaultConfigChannels();
    void newConfigChannels();
    void roundTrip_data();
    void roundTrip();
    void derivation_data();
    void derivation();
    void tcpWinsOverLcp();
    void loadCorrections_data();
    void loadCorrections();
    void refusals_data();
    void refusals();
    void heldClientWithoutServer_data();
    void heldClientWithoutServer();
    void clientWithoutServerByEditRefused();
    void resetThenClose();
    void clientKeepsServerAddress_data();
    void clientKeepsServerAddress();
    void protocolSwitchKeepsPages();
    void addressingAndNaming();
    void clientSections();
    void rtpSourcePort_data();
    void rtpSourcePort();
    void rtpServerPort_data();
    void rtpServerPort();
};

void TstNetChWindow::initTestCase()
{
    harness::initApp();
    // The signals are recorded by type name, so the string must match the type as written in the
    // signal's signature for a spy to store the argument.
    qRegisterMetaType<NetMode>("NetMode");
    qRegisterMetaType<IpAddrType>("IpAddrType");
}

// One channel from each side of the boundary at 8, because the channel number decides the type and
// the type decides which defaults apply.
void TstNetChWindow::defaults_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<Rec>("expected");
    QTest::newRow("radio channel 3") << 3 << defaultRecord(NetChRadio);
    QTest::newRow("service channel 9") << 9 << defaultRecord(NetChService);
}

void TstNetChWindow::defaults()
{
    QFETCH(int, channel);
    QFETCH(Rec, expected);
    Rec rec;
    // At level 0 constructing the window is enough to write the defaults into the record; nothing
    // is clicked here. Other tests use the same step to prepare a record.
    WDevNetCh w(nullptr, channelId(channel), &rec.cfg, 0);
    QVERIFY2(std::memcmp(rec.b(), expected.b(), NetCh::Size) == 0, qPrintable(diff(rec.b(), expected.b())));
}

void TstNetChWindow::defaultConfigChannels()
{
    // Bytes that no page writes survive the defaults (here the reserved bytes,
    // the LCP block and the other channel types' TCP blocks).
    Rec rec(0xA5);
    // The fill value 0xA5 makes a stray write visible: a byte the window sets to zero would go
    // unnoticed in a record that began as all zero.
    WDevNetCh w(nullptr, channelId(2), &rec.cfg, 0);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(rec.b()[i], quint8(0xA5));
    for (int i = NetCh::LcpOffset; i < NetCh::LcpOffset + NetCh::LcpSize; ++i)
        QCOMPARE(rec.b()[i], quint8(0xA5));
    // The radio channel's TCP block begins at 160 and the service channel's at 248, so everything
    // from 204 on lies behind the block that channel 2 uses.
    for (int i = 204; i < NetCh::Size; ++i)
        QCOMPARE(rec.b()[i], quint8(0xA5));
    // Offset 202 holds the last two bytes before 204. They lie inside the radio channel's own TCP
    // block, yet the defaults leave them alone too.
    QCOMPARE(int(loadLe16(rec.b() + 160 + 42)), 0xA5A5);
}

// A new configuration must hold the same bytes as a level 0 window writes, for each channel. Both
// this test and defaults() compare with defaultRecord, so the two ways of producing defaults
// cannot drift apart unnoticed.
void TstNetChWindow::newConfigChannels()
{
    TZ740 main;
    main.newConfig();
    QVERIFY(main.config());
    for (int ch = 0; ch < CfgMap::NetChCount; ++ch) {
        const Rec want = defaultRecord(ch >= 8 ? NetChService : NetChRadio);
        const quint8 *got = main.config()->netCh[ch].raw;
        QVERIFY2(std::memcmp(got, want.b(), NetCh::Size) == 0, qPrintable(QString("channel %1: %2").arg(ch).arg(diff(got, want.b()))));
    }
}

// The records hold values the window accepts as they are and start from 0xA5, so a changed field
// and an overwritten unused byte both show up. Any value added here must already be in range, or
// the load or save corrections would alter it.
void TstNetChWindow::roundTrip_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("level");
    QTest::addColumn<Rec>("rec");

    // Radio channel: static addressing, TCP/RTP client with an address.
    Rec tcpClient(0xA5);
    tcpClient.u8(0, 1).ip(0xC0A80507, 0xC0A80501, 0xFFFFFF00, 1400, 64);
    // Port 0 means the row is unused. The zero in the DHCP row is what makes this record
    // statically addressed, and the zero in the LCP row goes with the TCP port set below.
    for (int row = 0; row < NetCh::UdpRows; ++row)
        tcpClient.udp(row, row >= NetCh::RowRtpAudio && row <= NetCh::RowRtpTel ? 31000 : 0);
    tcpClient.tcpPort(0, 31000);
    // The five streams get different destination ports, 32000 to 32004. An edit at user mode
    // writes one port to all of them, so equal ports here would hide a save that did this without
    // an edit.
    for (int i = 0; i < 5; ++i)
        tcpClient.rtp(i, 0, quint16(32000 + i), quint16(100 + i), 5, 0xA5A5);
    tcpClient.rtp(5, 0, 30100, 101, 1, 0); // the hidden monitor stream keeps its defaults
    tcpClient.u32(160, 0x0A010203).u16(160 + 20, 31001).u16(160 + 22, 31000)
        .tcpTimers(NetChRadio, 3000, 2000, 7, 500, 4, 7000, 100, 9000).tcpFlags(NetChRadio, 0x04);

    // Radio channel: DHCP, LCP server.
    Rec lcpServer(0xA5);
    lcpServer.u8(0, 1).ip(0, 0, 0, 1000, 32);
    for (int row = 0; row < NetCh::UdpRows; ++row)
        lcpServer.udp(row, 0);
    // Runs after the loop has cleared the rows. A port in the LCP row together with a TCP port of
    // 0 is what selects LCP; a nonzero TCP port would take precedence.
    lcpServer.udp(NetCh::RowDhcp, 68).udp(NetCh::RowLcp, 40000).tcpPort(0, 0);
    // The peer address is written as two 16-bit halves. It can stay zero because bit 0x10 in the
    // flags makes this a server, which needs no peer.
    lcpServer.lcp(NetChLcp::PeerAddr, 0).lcp(NetChLcp::PeerAddr + 2, 0).lcp(NetChLcp::PeerPort, 0)
        .lcp(NetChLcp::N0, 20).lcp(NetChLcp::N1, 15).lcp(NetChLcp::N2, 7).lcp(NetChLcp::N3, 3).lcp(NetChLcp::K, 4)
        .lcp(NetChLcp::T0, 2000).lcp(NetChLcp::T1, 600).lcp(NetChLcp::T2, 100).lcp(NetChLcp::T3, 800)
        .lcp(NetChLcp::LossTime, 3200).lcp(NetChLcp::Flags, 0x0012 | 0x01);

    // Service channel: static addressing, TCP server.
    Rec service(0xA5);
    service.u8(0, 1).ip(0x0AFEFE0A, 0x0AFEFE01, 0xFFFFFF00, 576, 127);
    for (int row = 0; row < NetCh::UdpRows; ++row)
        service.udp(row, 0);
    // A service channel uses the monitor row and TCP port slot 2, where a radio channel uses the
    // data rows and slot 0.
    service.udp(NetCh::RowRtpMon, 30200).tcpPort(2, 30300);
    for (int i = 0; i < 5; ++i)
        service.rtp(i, 1, 0, quint16(96 + i), 1, 0); // the hidden data streams keep their defaults
    service.rtp(5, 1, 0, 120, 9, 0x1234);
    service.u32(248, 0).u16(248 + 20, 0).u16(248 + 22, 0x5A5A)
        .tcpTimers(NetChService, 60000, 1000, 60, 10000, 100, 1000, 1000, 60000).tcpFlags(NetChService, 0x01);

    // The two levels show different tabs, but an unedited save must return the same bytes at both.
    // A page whose tab is not shown still has to store what it loaded.
    for (int level : {1, Service}) {
        const QByteArray at = level == 1 ? " at user mode" : " at full service mode";
        QTest::newRow("radio TCP client" + at) << 3 << level << tcpClient;
        QTest::newRow("radio LCP server" + at) << 5 << level << lcpServer;
        QTest::newRow("service TCP server" + at) << 10 << level << service;
    }
}

void TstNetChWindow::roundTrip()
{
    QFETCH(int, channel);
    QFETCH(int, level);
    QFETCH(Rec, rec);
    // Copied before the window opens, so a correction made at load would fail the comparison just
    // as one made at save would.
    const Rec before = rec;
    WDevNetCh w(nullptr, channelId(channel), &rec.cfg, level);
    QSignalSpy closed(&w, &WWinSub::sgClose);
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(closed.count(), 1);
    // The close signal carries the full channel id, type bits included, not the bare channel
    // number.
    QCOMPARE(closed.at(0).at(0).toInt(), channelId(channel));
    QVERIFY2(std::memcmp(rec.b(), before.b(), NetCh::Size) == 0, qPrintable(diff(rec.b(), before.b())));
}

// Section 2 appears with static addressing, 4 with TCP/RTP, 6 for a client, and 7 for a client
// over TCP/RTP. Sections 0, 1, 3 and 5 appear in all rows. An LCP client on DHCP therefore shows
// 0,1,3,5,6.
void TstNetChWindow::derivation_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QStringList>("serviceTabs");

    const QStringList lcpTabs{"Сеть", "LCP", "UDP Socket", "TCP Socket", "IP"};
    const QStringList tcpTabs{"Сеть", "TCP", "RTP", "UDP Socket", "TCP Socket", "IP"};
    QTest::newRow("DHCP and LCP port: LCP client") << 3 << Rec().u8(0, 1).udp(0, 68).udp(2, 40000)
                                                  << "0,1,3,5,6" << lcpTabs;
    QTest::newRow("LCP server, static") << 3 << Rec().udp(2, 40000).lcp(NetChLcp::Flags, 0x10)
                                       << "0,1,2,3,5" << lcpTabs;
    QTest::newRow("TCP port and LCP port: TCP client") << 3 << Rec().udp(0, 68).udp(2, 40000).tcpPort(0, 30010)
                                                      << "0,1,3,4,5,6,7" << tcpTabs;
    QTest::newRow("TCP server by name") << 3 << Rec().udp(0, 68).udp(1, 53).tcpPort(0, 30010).tcpFlags(0, 0x05)
                                       << "0,1,3,4,5" << tcpTabs;
    // Any nonzero port in the DHCP row counts as DHCP, not just 68, so section 2 stays hidden.
    // With neither an LCP nor a TCP port set, the choice falls to TCP/RTP.
    QTest::newRow("odd DHCP port") << 3 << Rec().udp(0, 100) << "0,1,3,4,5,6,7" << tcpTabs;
    // The LCP port would select LCP on a radio channel, but here the TCP tabs are expected.
    // Sections 6 and 7 stay hidden although the flags byte is 0, which on a radio channel would
    // mean a client.
    QTest::newRow("service channel ignores LCP port") << 8 << Rec().udp(2, 40000).tcpFlags(2, 0) << "0,1,2,3,4,5"
                                                     << tcpTabs;
}

void TstNetChWindow::derivation()
{
    QFETCH(int, channel);
    QFETCH(Rec, rec);
    QFETCH(QString, sections);
    QFETCH(QStringList, serviceTabs);
    const int type = channel >= 8 ? NetChService : NetChRadio;
    // The combo boxes are checked against the function that reads the record, while sections and
    // tabs are checked against literals in the table. A mistake in the derivation itself therefore
    // shows in the literals.
    const NetChChoice want = deriveNetCh(rec.b(), type);
    for (int level : {1, 2, Service}) {
        // Opening a window can correct the record, so each level starts from its own copy and
        // cannot see what the previous pass changed.
        Rec copy = rec;
        WDevNetCh w(nullptr, channelId(channel), &copy.cfg, level);
        WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
        QCOMPARE(fieldAs<MyComboBox>(page, "Поключение к сети")->currentValue(), int(want.connected));
        QCOMPARE(fieldAs<MyComboBox>(page, "Протокол соединения")->currentValue(), int(want.protocol));
        QCOMPARE(fieldAs<MyComboBox>(page, "Режим соединения")->currentValue(), int(want.role));
        // Two fields carry this label. Index 0 is the channel's own addressing, index 1 is how the
        // peer is given, by address or by name.
        QCOMPARE(fieldAs<MyComboBox>(page, "Метод адресации", 0)->currentValue(), int(want.addressing));
        QCOMPARE(fieldAs<MyComboBox>(page, "Метод адресации", 1)->currentValue(), int(want.peerType));
        QCOMPARE(fieldAs<TIpAddrEdit>(page, "Сетевой адрес/имя")->type(), int(want.peerType));
        QCOMPARE(shownSections(page), sections);
        QCOMPARE(tabTitles(&w), level == Service ? serviceTabs : QStringList{"Сеть"});
        QCOMPARE(tabTitles(&w), netChTabs(want.protocol, level));
    }
}

// A record with both ports set is ambiguous. The window settles it for TCP, shows the LCP row as
// unused at once, and clears the stored LCP port on save, so the record is unambiguous afterwards.
void TstNetChWindow::tcpWinsOverLcp()
{
    Rec rec;
    rec.udp(0, 68).udp(2, 40000).tcpPort(0, 30010).u32(160, 0x0A000002); // a client of 10.0.0.2
    WDevNetCh w(nullptr, channelId(3), &rec.cfg, Service);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    QCOMPARE(fieldAs<MyComboBox>(page, "Протокол соединения")->currentValue(), int(NetTcpRtp));
    QCOMPARE(udpText(&w, "LCP RAD"), QStringLiteral("-----"));
    QCOMPARE(tcpText(&w, "RADIO"), QStringLiteral("30010"));
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    // UDP rows are two bytes each, so +4 is row 2, the LCP row that held 40000.
    QCOMPARE(int(loadLe16(rec.b() + NetCh::UdpOffset + 4)), 0);
    QCOMPARE(int(loadLe16(rec.b() + NetCh::TcpPortOffset)), 30010);
}

// "kept" is the field right after opening, "saved" the field after "Сохранить". The first five
// rows are limited while loading. The last four keep their loaded value until the save rewrites
// them.
void TstNetChWindow::loadCorrections_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("saved");

    const int lcp = NetCh::LcpOffset, tcp = 160;
    QTest::newRow("LCP N0 300") << lcp + NetChLcp::N0 << 300 << 255 << 255;
    QTest::newRow("LCP N2 256") << lcp + NetChLcp::N2 << 256 << 255 << 255;
    QTest::newRow("LCP N3 1000") << lcp + NetChLcp::N3 << 1000 << 255 << 255;
    QTest::newRow("LCP N1 code 40") << lcp + NetChLcp::N1 << 40 << 31 << 31;
    QTest::newRow("LCP K 9") << lcp + NetChLcp::K << 9 << 8 << 8;
    // T2 may not exceed T1. The test loads T1 as 500, so 800 passes the load unchanged and becomes
    // 500 on save.
    QTest::newRow("LCP T2 above T1") << lcp + NetChLcp::T2 << 800 << 800 << 500;
    // The value is cut down to whole seconds, not rounded: 5999 becomes 5000, not 6000. In the
    // next two rows zero is raised to the smallest accepted value, 1000 ms and a count of 1.
    QTest::newRow("TCP setup 5999 ms") << tcp + NetChTcp::SetupTimer << 5999 << 5999 << 5000;
    QTest::newRow("TCP close 0 ms") << tcp + NetChTcp::CloseTimeout << 0 << 0 << 1000;
    QTest::newRow("TCP keep-alive count 0") << tcp + NetChTcp::KeepCount << 0 << 0 << 1;
}

void TstNetChWindow::loadCorrections()
{
    QFETCH(int, offset);
    QFETCH(int, loaded);
    QFETCH(int, kept);
    QFETCH(int, saved);
    // The LCP block ends before the radio channel's TCP block at 160, so the offset alone tells
    // which protocol the record must select for the tested field to be in use.
    const bool lcp = offset < 160;
    // An LCP or TCP client with valid values everywhere else.
    Rec rec;
    rec.u8(0, 1).udp(0, 68);
    if (lcp)
        rec.udp(2, 40000).lcp(NetChLcp::N0, 10).lcp(NetChLcp::N1, 31).lcp(NetChLcp::N2, 10).lcp(NetChLcp::N3, 5)
            .lcp(NetChLcp::K, 8).lcp(NetChLcp::T1, 500).lcp(NetChLcp::T2, 60).lcp(NetChLcp::T3, 1000)
            .lcp(NetChLcp::PeerAddr, 1).lcp(NetChLcp::PeerPort, 40001);
    else
        rec.tcpPort(0, 30010).tcpTimers(0, 5000, 1000, 25, 1000, 10, 5000, 50, 5000).u32(160, 1).u16(180, 30011);
    // Must come after the valid values, since it overwrites one of them with the value under test.
    rec.u16(offset, quint16(loaded));
    const Rec before = rec;
    {
        WDevNetCh w(nullptr, channelId(1), &rec.cfg, Service);
        // Corrected at load, whether or not the window is saved.
        QCOMPARE(int(loadLe16(rec.b() + offset)), kept);
        // Comparing the whole record shows that the load touched this one field and nothing else.
        // It works because all other fields were valid beforehand.
        Rec expectKept = before;
        expectKept.u16(offset, quint16(kept));
        QVERIFY2(std::memcmp(rec.b(), expectKept.b(), NetCh::Size) == 0, qPrintable(diff(rec.b(), expectKept.b())));
        QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    }
    QCOMPARE(int(loadLe16(rec.b() + offset)), saved);
}

void TstNetChWindow::refusals_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    Rec staticTcpClient;
    // The clients here are loaded with a peer already set. A record that held no peer would be
    // allowed to save that way, and the rows that empty the peer would then not be refused.
    staticTcpClient.u8(0, 1).ip(0x0A000001, 0x0A0000FE, 0xFFFFFF00, 600, 60).tcpPort(0, 30010).u32(160, 0x0A000002)
        .u16(180, 30011);
    Rec lcpClient;
    lcpClient.u8(0, 1).udp(0, 68).udp(2, 40000).lcp(NetChLcp::PeerAddr, 0x0100).lcp(NetChLcp::PeerPort, 40001);
    Rec tcpByName = staticTcpClient;
    // One letter is enough for a name. The name field starts right after the four address bytes,
    // and its first byte must not be zero for the record to count as naming a server.
    tcpByName.udp(1, 53).tcpFlags(0, 0x06).u8(NetCh::tcpBlockOffset(0) + 4, 'h');
    QTest::newRow("own address") << 3 << staticTcpClient << "IP" << "Сетевой адрес" << "192.168.1.300";
    QTest::newRow("mask") << 3 << staticTcpClient << "IP" << "Маска сети" << "255.255.256.0";
    QTest::newRow("TCP peer address") << 3 << staticTcpClient << "TCP" << "Сетевой адрес получателя" << "10.0.0.999";
    QTest::newRow("TCP peer with an empty name") << 3 << tcpByName << "TCP" << "Сетевой адрес получателя" << "";
    QTest::newRow("LCP peer address") << 4 << lcpClient << "LCP" << "Сетевой адрес получателя" << "300.1.1.1";
    // A client needs a server, as it needs a name when it names one.
    QTest::newRow("TCP client without a server") << 3 << staticTcpClient << "TCP" << "Сетевой адрес получателя"
                                                 << "0.0.0.0";
    QTest::newRow("TCP client with only the dots") << 3 << staticTcpClient << "TCP" << "Сетевой адрес получателя"
                                                   << "...";
    QTest::newRow("LCP client without a server") << 4 << lcpClient << "LCP" << "Сетевой адрес получателя"
                                                 << "0.0.0.0";
}

void TstNetChWindow::refusals()
{
    QFETCH(int, channel);
    QFETCH(Rec, rec);
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, text);
    WDevNetCh w(nullptr, channelId(channel), &rec.cfg, Service);
    // Taken after the window opened, so corrections made at load are not mistaken for a write by
    // the refused save.
    const Rec before = rec;
    QWidget *p = nullptr;
    // Several pages have fields with the same label, so the page is picked first. Its object name
    // equals its tab title.
    for (WDevPage *candidate : w.findChildren<WDevPage *>())
        if (candidate->objectName() == page)
            p = candidate;
    QVERIFY(p);
    QLineEdit *edit = fieldAs<QLineEdit>(p, label);
    QVERIFY(edit);
    edit->setText(text);
    QSignalSpy closed(&w, &WWinSub::sgClose);
    w.setWindowTitle(QStringLiteral("IP канал 4"));
    // Set up before the click, because the warning is raised while the click is being handled.
    harness::WarnCatcher warn;
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.texts, QStringList{QStringLiteral("Недопустимое значение параметров")});
    QCOMPARE(warn.titles, QStringList{QStringLiteral("IP канал 4")});
    QCOMPARE(closed.count(), 0);
    // A refusal is all or nothing: one bad field keeps the valid pages from being stored as well,
    // and the window stays open.
    QVERIFY2(std::memcmp(rec.b(), before.b(), NetCh::Size) == 0, qPrintable(diff(rec.b(), before.b())));
}

// A client without a server that the record already holds (a controller's
// or a file's record, the all-zero one too) saves unedited, as it was; the
// same peer typed by the user is refused (see refusals).
void TstNetChWindow::heldClientWithoutServer_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<Rec>("rec");
    Rec tcpClient;
    // The peer address at offset 160 is left at zero, while the peer port is set. The variant by
    // name below adds the DNS port and the name bit but leaves the name bytes zero.
    tcpClient.u8(0, 1).ip(0x0A000001, 0x0A0000FE, 0xFFFFFF00, 600, 60).tcpPort(0, 30010).u16(180, 30011);
    Rec tcpByName = tcpClient;
    tcpByName.udp(1, 53).tcpFlags(0, 0x06);
    Rec lcpClient;
    lcpClient.u8(0, 1).udp(0, 68).udp(2, 40000).lcp(NetChLcp::PeerPort, 40001);
    for (const int level : {1, Service}) {
        const QByteArray mode = level == Service ? " (service)" : " (user)";
        QTest::newRow(("all zero" + mode).constData()) << level << Rec();
        QTest::newRow(("TCP client at 0.0.0.0" + mode).constData()) << level << tcpClient;
        QTest::newRow(("TCP client with an empty name" + mode).constData()) << level << tcpByName;
        QTest::newRow(("LCP client at 0.0.0.0" + mode).constData()) << level << lcpClient;
    }
}

void TstNetChWindow::heldClientWithoutServer()
{
    QFETCH(int, level);
    QFETCH(Rec, rec);
    WDevNetCh w(nullptr, channelId(3), &rec.cfg, level);
    const Rec loaded = rec; // as loaded (load corrections included)
    QSignalSpy closed(&w, &WWinSub::sgClose);
    harness::WarnCatcher warn;
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.texts, QStringList());
    QCOMPARE(closed.count(), 1);
    // The peer stays as it was: address, name and role (a port outside its
    // box's range is brought into it).
    for (const int block : {NetCh::LcpOffset, NetCh::tcpBlockOffset(0)}) {
        const int flagsAt = block + (block == NetCh::LcpOffset ? NetChLcp::Flags : NetChTcp::Flags);
        // The first 20 bytes hold the address at +0 and the name from +4. In the TCP block the
        // peer port follows at +20 and stays outside the comparison, because saving may move it
        // into range.
        QVERIFY2(std::memcmp(rec.b() + block, loaded.b() + block, 20) == 0, qPrintable(diff(rec.b(), loaded.b())));
        QCOMPARE(rec.b()[flagsAt], loaded.b()[flagsAt]);
    }
}

// Only the page that held a client without a server may store one back:
// a page not in use when the window opened had its defaults, whatever bytes
// its block carried, so a client without a server there is an edit.
void TstNetChWindow::clientWithoutServerByEditRefused()
{
    Rec rec; // an LCP client at 0.0.0.0; the TCP block all zero
    rec.u8(0, 1).udp(0, 68).udp(2, 40000).lcp(NetChLcp::PeerPort, 40001);
    WDevNetCh w(nullptr, channelId(3), &rec.cfg, Service);
    // The test depends on this: the TCP page must be out of use at opening, so that the empty peer
    // cannot count as one it already held.
    QVERIFY(!w.findChild<WDevNetChTcp *>()->inUse());
    const Rec loaded = rec;
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    fieldAs<MyComboBox>(page, "Протокол соединения")->setCurrentValue(NetTcpRtp);
    // The role has to be set to client, since a server is stored without needing a peer and the
    // save would then go through.
    fieldAs<MyComboBox>(page, "Режим соединения")->setCurrentValue(NetClient);
    fieldAs<TIpAddrEdit>(page, "Сетевой адрес/имя")->setAddr(0);
    QSignalSpy closed(&w, &WWinSub::sgClose);
    harness::WarnCatcher warn;
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.texts, QStringList{QStringLiteral("Недопустимое значение параметров")});
    QCOMPARE(closed.count(), 0);
    QVERIFY2(std::memcmp(rec.b(), loaded.b(), NetCh::Size) == 0, qPrintable(diff(rec.b(), loaded.b())));
}

void TstNetChWindow::resetThenClose()
{
    Rec rec(0x5A);
    // Selects LCP with static addressing, the opposite of the defaults in both respects, so the
    // reset has to change the tabs and the DHCP row to pass.
    rec.u8(0, 1).udp(0, 0).udp(2, 40000).tcpPort(0, 0);
    WDevNetCh w(nullptr, channelId(0), &rec.cfg, Service);
    const Rec before = rec; // as loaded (the LCP block is corrected at load)
    QSignalSpy closed(&w, &WWinSub::sgClose);
    QVERIFY(harness::click(&w, QStringLiteral("Сброс")));
    // The pages are back at their defaults: TCP/RTP, DHCP.
    QCOMPARE(tabTitles(&w), netChTabs(NetTcpRtp, Service));
    QCOMPARE(udpText(&w, "DHCP"), QStringLiteral("68"));
    // Resetting changes the pages and leaves the record alone. Closing without a save therefore
    // leaves the bytes as they were after loading.
    QVERIFY(harness::click(&w, QStringLiteral("Закрыть")));
    QCOMPARE(closed.count(), 1);
    QVERIFY(std::memcmp(rec.b(), before.b(), NetCh::Size) == 0);
}

// "peerAt" is where the address is stored and "flags" the expected byte after the switch. The role
// bit alone changes: a TCP server at 0x05 becomes 0x04, and an LCP server at 0x13 becomes 0x03.
void TstNetChWindow::clientKeepsServerAddress_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<int>("peerAt");
    QTest::addColumn<int>("flags");

    Rec tcpServer = defaultRecord(NetChRadio);
    tcpServer.u8(0, 1);
    Rec tcpServerWithAddress = tcpServer;
    tcpServerWithAddress.u32(160, 0xC0A80105);
    Rec lcpServer;
    lcpServer.u8(0, 1).udp(0, 68).udp(2, 40000).u8(NetCh::LcpOffset + NetChLcp::Flags, 0x13);
    QTest::newRow("TCP server, user") << 3 << tcpServer << 1 << "10.254.254.100" << 160 << 0x04;
    QTest::newRow("TCP server, service") << 3 << tcpServer << Service << "10.254.254.100" << 160 << 0x04;
    QTest::newRow("TCP server with an address") << 3 << tcpServerWithAddress << 1 << "192.168.1.5" << 160 << 0x04;
    QTest::newRow("LCP server") << 5 << lcpServer << Service << "10.254.254.100" << NetCh::LcpOffset << 0x03;
}

// A server switched to "Клиент" offers the server address the window was
// built with, and an unedited "Сохранить" stores it.
void TstNetChWindow::clientKeepsServerAddress()
{
    QFETCH(int, channel);
    QFETCH(Rec, rec);
    QFETCH(int, level);
    QFETCH(QString, peer);
    QFETCH(int, peerAt);
    QFETCH(int, flags);
    WDevNetCh w(nullptr, channelId(channel), &rec.cfg, level);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    fieldAs<MyComboBox>(page, "Режим соединения")->setCurrentValue(NetClient);
    QCOMPARE(fieldAs<TIpAddrEdit>(page, "Сетевой адрес/имя")->text(), peer);
    QSignalSpy closed(&w, &WWinSub::sgClose);
    harness::WarnCatcher warn;
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.count(), 0);
    QCOMPARE(closed.count(), 1);
    quint32 want = 0;
    QVERIFY(TIpAddrEdit::parseAddr(peer, &want));
    QCOMPARE(loadLe32(rec.b() + peerAt), want);
    const int flagsAt = peerAt == NetCh::LcpOffset ? NetCh::LcpOffset + NetChLcp::Flags : peerAt + NetChTcp::Flags;
    QCOMPARE(int(rec.b()[flagsAt]), flags);
}

void TstNetChWindow::protocolSwitchKeepsPages()
{
    Rec rec;
    rec.u8(0, 1).udp(0, 68).udp(2, 40000).lcp(NetChLcp::PeerAddr, 5).lcp(NetChLcp::PeerPort, 40001);
    WDevNetCh w(nullptr, channelId(3), &rec.cfg, Service);
    QCOMPARE(tabTitles(&w), (QStringList{"Сеть", "LCP", "UDP Socket", "TCP Socket", "IP"}));
    QList<WDevPage *> pagesBefore = w.findChildren<WDevPage *>();
    // The two lists are compared as sets of pointers. Rebuilding the tabs may change the order in
    // which the pages are found, so both are sorted by address first.
    std::sort(pagesBefore.begin(), pagesBefore.end());
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    // The pointer is kept through the protocol switch: the same spin box later supplies the TCP
    // source port.
    QSpinBox *src = fieldAs<QSpinBox>(page, "Порт протокола LCP, 1025..65535");
    QVERIFY(src);
    QCOMPARE(src->value(), 40000);

    fieldAs<MyComboBox>(page, "Протокол соединения")->setCurrentValue(NetTcpRtp);
    QCOMPARE(tabTitles(&w), (QStringList{"Сеть", "TCP", "RTP", "UDP Socket", "TCP Socket", "IP"}));
    QList<WDevPage *> pagesAfter = w.findChildren<WDevPage *>();
    std::sort(pagesAfter.begin(), pagesAfter.end());
    // Equal pointers mean the switch reuses the existing pages. Values already entered on a page
    // and its signal connections therefore survive.
    QCOMPARE(pagesAfter, pagesBefore);
    // The source port moves from the LCP row to the channel's TCP row.
    QCOMPARE(udpText(&w, "LCP RAD"), QStringLiteral("-----"));
    QCOMPARE(tcpText(&w, "RADIO"), QStringLiteral("40000"));
    QCOMPARE(fieldAs<QSpinBox>(w.findChild<WDevNetChTcp *>(), "TCP порт отправителя, 1025..65535")->value(), 40000);
    // The destination port follows the source port: the LCP peer port 40001 is now on the TCP
    // page.
    QCOMPARE(fieldAs<QSpinBox>(w.findChild<WDevNetChTcp *>(), "TCP порт получателя, 1025..65535")->value(), 40001);
    QVERIFY(w.findChild<WDevNetChTcp *>()->inUse());
    QVERIFY(!w.findChild<WDevNetChLcp *>()->inUse());
    // The LCP record had no RTP ports, so the audio row takes its default when TCP/RTP comes into
    // use.
    QCOMPARE(udpText(&w, "RTP Audio"), QStringLiteral("30010"));

    // The own port typed on the address page reaches the port table at once.
    src->setValue(41000);
    QCOMPARE(tcpText(&w, "RADIO"), QStringLiteral("41000"));
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(int(loadLe16(rec.b() + NetCh::TcpPortOffset)), 41000);
    QCOMPARE(int(loadLe16(rec.b() + NetCh::UdpOffset + 4)), 0);
    QCOMPARE(int(rec.b()[160 + 40]), 0x04); // client by address, adaptive timer
}

void TstNetChWindow::addressingAndNaming()
{
    Rec rec;
    rec.u8(0, 1).udp(0, 68).tcpPort(0, 30010);
    WDevNetCh w(nullptr, channelId(2), &rec.cfg, Service);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    MyComboBox *addressing = fieldAs<MyComboBox>(page, "Метод адресации", 0);
    QCOMPARE(shownSections(page), QStringLiteral("0,1,3,4,5,6,7"));

    // Static addressing adds section 2 with the own address and empties the DHCP row. Going back
    // to DHCP hides the section, restores port 68 and greys out the same fields on the IP page.
    addressing->setCurrentValue(NetStatic);
    QCOMPARE(shownSections(page), QStringLiteral("0,1,2,3,4,5,6,7"));
    QCOMPARE(udpText(&w, "DHCP"), QStringLiteral("-----"));
    // The own address typed here reaches the IP page.
    fieldAs<QLineEdit>(page, "Сетевой адрес")->setText("10.9.8.7");
    WDevPage *ip = nullptr;
    for (WDevPage *p : w.findChildren<WDevPage *>())
        if (p->objectName() == "IP")
            ip = p;
    QCOMPARE(fieldAs<TIpAddrEdit>(ip, "Сетевой адрес")->text(), QStringLiteral("10.9.8.7"));
    QVERIFY(fieldAs<TIpAddrEdit>(ip, "Сетевой адрес")->parentWidget()->isEnabled());
    addressing->setCurrentValue(NetDhcp);
    QCOMPARE(shownSections(page), QStringLiteral("0,1,3,4,5,6,7"));
    QCOMPARE(udpText(&w, "DHCP"), QStringLiteral("68"));
    QVERIFY(!fieldAs<TIpAddrEdit>(ip, "Сетевой адрес")->parentWidget()->isEnabled());

    MyComboBox *dns = fieldAs<MyComboBox>(page, "Метод адресации", 1);
    TIpAddrEdit *peer = fieldAs<TIpAddrEdit>(page, "Сетевой адрес/имя");
    QSignalSpy dnsSpy(page, &WDevNetChAddr::sgDns);
    dns->setCurrentValue(IpAddrByName);
    QCOMPARE(peer->type(), int(IpAddrByName));
    // The limit is the size of the stored name field, from +4 up to the port at +20. The input
    // mask for dotted addresses is removed, because it would reject letters.
    QCOMPARE(peer->maxLength(), 16);
    QVERIFY(peer->inputMask().isEmpty());
    QCOMPARE(udpText(&w, "DNS"), QStringLiteral("53"));
    QCOMPARE(fieldAs<TIpAddrEdit>(w.findChild<WDevNetChTcp *>(), "Сетевой адрес получателя")->type(), int(IpAddrByName));
    QCOMPARE(dnsSpy.count(), 1);
    // Choosing the value already set must not emit the signal again, which keeps linked pages from
    // answering each other without end.
    dns->setCurrentValue(IpAddrByName);
    QCOMPARE(dnsSpy.count(), 1);

    // A name typed on the address page is what the TCP page stores.
    peer->setText("gateway.lan");
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(int(rec.b()[160 + 40]), 0x02); // client by name, fixed timer as loaded
    // The name is stored from 164 on, four bytes into the TCP block, and the check after it
    // expects a zero byte right behind its 11 characters.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(rec.b() + 164), 11), QByteArray("gateway.lan"));
    QCOMPARE(int(rec.b()[164 + 11]), 0);
    // Row 1 of the UDP table, two bytes in, now holds the DNS port, as naming the peer requires.
    QCOMPARE(int(loadLe16(rec.b() + NetCh::UdpOffset + 2)), 53);
}

void TstNetChWindow::clientSections()
{
    Rec rec;
    rec.u8(0, 1).udp(0, 68).tcpPort(0, 30010).tcpFlags(0, 0x05);
    WDevNetCh w(nullptr, channelId(6), &rec.cfg, Service);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    QCOMPARE(shownSections(page), QStringLiteral("0,1,3,4,5"));
    QSignalSpy mode(page, &WDevNetChAddr::sgMode);
    fieldAs<MyComboBox>(page, "Режим соединения")->setCurrentValue(NetClient);
    QCOMPARE(shownSections(page), QStringLiteral("0,1,3,4,5,6,7"));
    QCOMPARE(mode.count(), 1);
    QCOMPARE(mode.at(0).at(0).value<NetMode>(), NetClient);
    // The role does not change the tabs.
    QCOMPARE(tabTitles(&w), netChTabs(NetTcpRtp, Service));

    // Connection forbidden greys out everything below its row; values stay.
    MyComboBox *conn = fieldAs<MyComboBox>(page, "Поключение к сети");
    conn->setCurrentValue(0);
    // The section with this combo box stays enabled. If it were greyed out with the rest, the
    // connection could not be allowed again from this page.
    QVERIFY(conn->parentWidget()->isEnabled());
    QVERIFY(!fieldAs<MyComboBox>(page, "Режим соединения")->parentWidget()->isEnabled());
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QCOMPARE(int(rec.b()[0]), 0);
    // The switch from server to client is saved although its field is disabled: forbidding the
    // connection clears byte 0 and leaves the other settings to be stored as usual.
    QCOMPARE(int(rec.b()[160 + 40]), 0x04);
}

// At levels 1 and 2 one field stands for all five data streams. At full service mode the RTP page
// is available, so the field changes audio alone. A service channel uses the monitor stream at
// either level.
void TstNetChWindow::rtpSourcePort_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("rows"); // UDP rows 3-8 after the change

    QTest::newRow("radio, user mode: all data streams") << 0 << 1 << "31111,31111,31111,31111,31111,-----";
    QTest::newRow("radio, firmware mode: all data streams") << 0 << 2 << "31111,31111,31111,31111,31111,-----";
    QTest::newRow("radio, full service mode: audio only") << 0 << Service << "31111,30010,30010,30010,30010,-----";
    QTest::newRow("service channel: monitor stream") << 11 << Service << "-----,-----,-----,-----,-----,31111";
    QTest::newRow("service channel, user mode") << 11 << 1 << "-----,-----,-----,-----,-----,31111";
}

void TstNetChWindow::rtpSourcePort()
{
    QFETCH(int, channel);
    QFETCH(int, level);
    QFETCH(QString, rows);
    Rec rec;
    // Opened at level 0 to fill the record with defaults. It must be constructed before the window
    // under test, which loads that record.
    WDevNetCh w0(nullptr, channelId(channel), &rec.cfg, 0);
    WDevNetCh w(nullptr, channelId(channel), &rec.cfg, level);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    // Index 0 is the channel's own RTP port, index 1 the server's, which exists for a client.
    fieldAs<QSpinBox>(page, "Порт протокола RTP, 1025..65535", 0)->setValue(31111);
    QStringList got;
    for (const char *row : {"RTP Audio", "RTP ARS", "RTP TMS", "RTP LOC", "RTP TEL", "RTP MON"})
        got << udpText(&w, row);
    QCOMPARE(got.join(','), rows);
}

void TstNetChWindow::rtpServerPort_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("ports"); // destination ports of the five data streams as stored

    QTest::newRow("user mode: all data streams") << 1 << "32222,32222,32222,32222,32222";
    QTest::newRow("firmware mode: all data streams") << 2 << "32222,32222,32222,32222,32222";
    QTest::newRow("full service mode: audio only") << Service << "32222,30010,30010,30010,30010";
}

// Covers the other direction from rtpSourcePort: the destination ports sit in the stream entries,
// not in the UDP table, so they are read from the record after a save.
void TstNetChWindow::rtpServerPort()
{
    QFETCH(int, level);
    QFETCH(QString, ports);
    Rec rec;
    {
        WDevNetCh defaults(nullptr, channelId(1), &rec.cfg, 0);
    }
    rec.tcpFlags(0, 0x04).u32(160, 0x0A000001).u16(180, 30010);
    for (int i = 0; i < 5; ++i)
        rec.rtp(i, 0, 30010, quint16(96 + i), 1, 0);
    WDevNetCh w(nullptr, channelId(1), &rec.cfg, level);
    WDevNetChAddr *page = w.findChild<WDevNetChAddr *>();
    fieldAs<QSpinBox>(page, "Порт протокола RTP, 1025..65535", 1)->setValue(32222);
    QVERIFY(harness::click(&w, QStringLiteral("Сохранить")));
    QStringList got;
    for (int i = 0; i < 5; ++i) {
        // In a stream entry the destination port is the second 16-bit word. The first word must be
        // 0 for these client streams.
        const quint8 *e = rec.b() + NetCh::RtpOffset + NetCh::RtpEntrySize * i;
        QCOMPARE(int(loadLe16(e)), 0);
        got << QString::number(loadLe16(e + 2));
    }
    QCOMPARE(got.join(','), ports);
}

// Creates the application object the widgets need before any slot runs. The include after it is
// required because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TstNetChWindow)
#include "tst_netchwindow.moc"
