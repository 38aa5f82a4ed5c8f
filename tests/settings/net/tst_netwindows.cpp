// The ARP, network name (DHCP and DNS) and channel-to-port switch windows:
// default bytes, unchanged round trips, normalisations and refusals.

#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "settings/net/wdevnetarp.h"
#include "settings/net/wdevnetdhcp.h"
#include "settings/net/wdevnetmux.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/devdefaults.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using harness::ByteCheck;
using harness::CfgFixture;

namespace {
// These ids choose the window in openWindow, go to its constructor, and are what host.closed lists
// after the window reports closing.
constexpr int ArpId = 5;
constexpr int DhcpId = 6;
constexpr int MuxId = 8;

// A valid network block that differs from the defaults in every field; the
// reserved bytes hold 0x5A.
QByteArray sampleNet()
{
    // Bytes 70, 71 and those from 81 on are not replaced below, so they keep 0x5A and show whether
    // a save disturbs the reserved bytes.
    QByteArray out(CfgMap::NetSize, char(0x5A));
    // Numbers are stored low byte first: 0x012C is 300. The lengths are passed explicitly because
    // several of these literals contain zero bytes, at which a plain C string would end.
    out.replace(0, 2, QByteArray("\x2C\x01", 2));             // hold time 300
    QByteArray name(64, '\0');
    name.replace(0, 8, "ctl-west");
    out.replace(2, 64, name);
    out.replace(66, 4, QByteArray("\xE8\x03\x01\x00", 4));     // DHCP port 1000, wait 1
    // The address is also stored lowest byte first, so 01 0A A8 C0 reads backwards as
    // 192.168.10.1.
    out.replace(72, 4, QByteArray("\x01\x0A\xA8\xC0", 4));     // DNS 192.168.10.1
    out.replace(76, 5, QByteArray("\xE7\x03\x64\x00\x00", 5)); // port 999, wait 100, manual
    return out;
}

// Builds the window for the given kind on the fixture's record and shows it through the host. An
// unlisted kind gives nullptr, which callers do not check. The fixture must outlive the window,
// because a save writes into its bytes; tests therefore declare it before the host.
WWinSub *openWindow(harness::WindowHost &host, CfgFixture &f, int kind, int mode)
{
    WWinSub *w = nullptr;
    switch (kind) {
    case ArpId:
        w = new WDevNetArp(&host, ArpId, arpHoldCfg(f.cfg()), mode);
        break;
    case DhcpId:
        // The serial number is read here, when the window is built, so a test that needs a certain
        // one must set it in the record first.
        w = new WDevNetDhcp(&host, DhcpId, netCfg(f.cfg()), cfgSerialNumber(f.cfg()), mode);
        break;
    case MuxId:
        w = new WDevNetMux(&host, MuxId, muxCfg(f.cfg()), mode);
        break;
    }
    if (w)
        host.show(w);
    return w;
}
} // namespace

class TstNetWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void arpDefaults();
    void dhcpDefaults_data();
    void dhcpDefaults();
    void muxDefaults();
    void unchangedRoundTrip_data();
    void unchangedRoundTrip();
    void normalisations_data();
    void normalisations();
    void refusals_data();
    void refusals();
    void dhcpRowsFollowMode();
    void dnsModeEnablesServer();
    void arpEditSaved();
    void muxColumnHoldsOneTick();
    void resetTouchesWidgetsOnly();
};

void TstNetWindows::arpDefaults()
{
    CfgFixture f;
    f.fill(CfgMap::NetOffset, CfgMap::NetSize, 0xA5);
    // Mode 0 writes the defaults into the record from within the constructor. No host or display
    // is needed, and the object can be deleted at once.
    delete new WDevNetArp(nullptr, ArpId, arpHoldCfg(f.cfg()), 0);
    // The expected block starts from the same fill as the record, so a write outside the hold time
    // shows up as a difference.
    QByteArray net(CfgMap::NetSize, char(0xA5));
    devfix::putArpDefaults(net);
    HARNESS_COMPARE_BYTES(f.at(CfgMap::NetOffset), ByteCheck(net));
}

void TstNetWindows::dhcpDefaults_data()
{
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("name");
    // The serial number is padded with zeros to four digits, and longer ones are printed whole: 7
    // gives 0007, 10000 stays 10000. The last row is the largest value a quint16 can hold.
    QTest::newRow("7") << 7 << "Z740-0007";
    QTest::newRow("42") << 42 << "Z740-0042";
    QTest::newRow("10000") << 10000 << "Z740-10000";
    QTest::newRow("65535") << 65535 << "Z740-65535";
}

// Everything but the hold time and the reserved bytes 70, 71, 81-83.
void TstNetWindows::dhcpDefaults()
{
    QFETCH(int, serial);
    QFETCH(QString, name);
    CfgFixture f;
    f.fill(CfgMap::NetOffset, CfgMap::NetSize, 0xA5);
    // The serial is passed as an argument here, so the one in the fixture's record plays no part.
    delete new WDevNetDhcp(nullptr, DhcpId, netCfg(f.cfg()), quint16(serial), 0);
    QByteArray net(CfgMap::NetSize, char(0xA5));
    devfix::putDhcpDefaults(net, name.toLatin1());
    HARNESS_COMPARE_BYTES(f.at(CfgMap::NetOffset), ByteCheck(net));
}

void TstNetWindows::muxDefaults()
{
    CfgFixture f;
    // The fill starts one byte before the block and ends one byte after it. These two guard bytes
    // must still be 0xA5 when the defaults have been written.
    f.fill(CfgMap::MuxOffset - 1, CfgMap::MuxSize + 2, 0xA5);
    delete new WDevNetMux(nullptr, MuxId, muxCfg(f.cfg()), 0);
    const QByteArray edge(1, char(0xA5));
    HARNESS_COMPARE_BYTES(f.at(CfgMap::MuxOffset - 1), ByteCheck(edge + devfix::muxDefaults() + edge));
}

void TstNetWindows::unchangedRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("section");
    const QByteArray mux("\x00\x01\x02\x02\x00\x01\x02\x00", 8);
    // Both modes are needed: in mode 1 the DHCP and DNS number boxes are hidden, and their stored
    // values must still survive a save.
    for (int mode : {1, 58314}) {
        const QByteArray m = QByteArray::number(mode);
        QTest::newRow("arp " + m) << ArpId << mode << CfgMap::NetOffset << sampleNet();
        QTest::newRow("dhcp " + m) << DhcpId << mode << CfgMap::NetOffset << sampleNet();
        QTest::newRow("mux " + m) << MuxId << mode << CfgMap::MuxOffset << mux;
    }
}

void TstNetWindows::unchangedRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, offset);
    QFETCH(QByteArray, section);
    CfgFixture f;
    // The whole configuration gets a known fill, not just the section, so the final comparison
    // also catches a save that writes outside its own section.
    f.fill(0, CfgMap::TotalSize, 0x3C);
    f.setBytes(offset, section);
    const QByteArray before = f.all();
    harness::WindowHost host;
    WWinSub *w = openWindow(host, f, kind, mode);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    // One save must report exactly one closing, with the window's own id.
    QCOMPARE(host.closed, QList<int>{kind});
    QCOMPARE(f.all(), before);
}

void TstNetWindows::normalisations_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    // Byte 6 holds 7 and comes back as 2, the value for a channel without a port; the other seven
    // bytes are already valid and stay.
    QTest::newRow("mux values other than 0, 1 become 2")
        << MuxId << 1 << CfgMap::MuxOffset << QByteArray("\x00\x01\x02\x02\x00\x01\x07\x02", 8)
        << QByteArray("\x00\x01\x02\x02\x00\x01\x02\x02", 8);
    QTest::newRow("mux 0xFF") << MuxId << 58314 << CfgMap::MuxOffset << QByteArray(8, char(0xFF))
                              << QByteArray(8, char(2));
    QByteArray net = sampleNet();
    QByteArray dns7 = net;
    // Byte 80 is the DNS mode: 0 is manual, 1 automatic. Any value without a list item, such as 7,
    // is expected to fall back to manual.
    dns7[80] = 7;
    QByteArray dns0 = net;
    dns0[80] = 0;
    QTest::newRow("dns mode 7 -> 0") << DhcpId << 1 << CfgMap::NetOffset << dns7 << dns0;
    QByteArray zeroNumbers = net;
    // Port and wait are adjacent 16-bit numbers, so four zero bytes clear both. Each must be
    // raised to its minimum of 1, and in mode 1 this happens although the boxes are hidden.
    zeroNumbers.replace(66, 4, QByteArray(4, '\0'));
    zeroNumbers.replace(76, 4, QByteArray(4, '\0'));
    QByteArray clamped = net;
    clamped.replace(66, 4, QByteArray("\x01\x00\x01\x00", 4));
    clamped.replace(76, 4, QByteArray("\x01\x00\x01\x00", 4));
    QTest::newRow("dhcp and dns numbers below range") << DhcpId << 1 << CfgMap::NetOffset << zeroNumbers << clamped;
    QByteArray big = net;
    big.replace(66, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QByteArray bigStored = net;
    // 0xFFFF is brought down to the upper limits: 0x03E8 is port 1000 and 0x0064 is wait 100.
    bigStored.replace(66, 4, QByteArray("\xE8\x03\x64\x00", 4));
    QTest::newRow("dhcp numbers above range") << DhcpId << 58314 << CfgMap::NetOffset << big << bigStored;
    QByteArray fullName = net;
    fullName.replace(2, 64, QByteArray(64, 'n'));
    QByteArray cutName = net;
    // A name without a terminator loses its last character, so that the 64-byte field ends in a
    // zero.
    cutName.replace(2, 64, QByteArray(63, 'n') + QByteArray(1, '\0'));
    QTest::newRow("name filling the field") << DhcpId << 1 << CfgMap::NetOffset << fullName << cutName;
    QByteArray arpZero = net;
    arpZero.replace(0, 2, QByteArray(2, '\0'));
    QByteArray arpOne = net;
    arpOne.replace(0, 2, QByteArray("\x01\x00", 2));
    QTest::newRow("arp hold 0 -> 1") << ArpId << 1 << CfgMap::NetOffset << arpZero << arpOne;
}

void TstNetWindows::normalisations()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, offset);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    CfgFixture f;
    f.setBytes(offset, input);
    harness::WindowHost host;
    WWinSub *w = openWindow(host, f, kind, mode);
    // Nothing is edited before the save; the corrections come from loading and storing alone.
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{kind});
    QCOMPARE(f.bytes(offset, stored.size()), stored);
}

void TstNetWindows::refusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dnsMode");
    QTest::addColumn<QString>("address");
    QTest::newRow("group above 255, manual") << 1 << 0 << "192.168.1.300";
    QTest::newRow("first group 999, manual") << 58314 << 0 << "999.888.1.7";
    // Automatic mode disables the address editor, but its text is still checked when saving.
    QTest::newRow("unreadable while automatic") << 1 << 1 << "10.0.0.256";
}

// A DNS server address that cannot be read refuses the save: warning, the
// window stays open, the block is as it was.
void TstNetWindows::refusals()
{
    QFETCH(int, mode);
    QFETCH(int, dnsMode);
    QFETCH(QString, address);
    CfgFixture f;
    f.setBytes(CfgMap::NetOffset, sampleNet());
    const QByteArray before = f.all();
    harness::WindowHost host;
    WWinSub *w = openWindow(host, f, DhcpId, mode);
    // A valid change is made next to the bad address. If a refused save wrote some fields before
    // checking the address, this name would appear in the record.
    w->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("changed"));
    w->findChild<MyComboBox *>(QStringLiteral("dnsMode"))->setCurrentValue(dnsMode);
    w->findChild<TIpAddrEdit *>(QStringLiteral("dnsServer"))->setText(address);
    // The catcher lives to the end of the test, so the count of 1 checked after the second save
    // proves that this save raised no further warning.
    harness::WarnCatcher warns;
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warns.texts, QStringList{QStringLiteral("Недопустимое значение параметров")});
    QVERIFY(host.closed.isEmpty());
    QCOMPARE(f.all(), before);
    // Mended, the same window saves.
    w->findChild<MyComboBox *>(QStringLiteral("dnsMode"))->setCurrentValue(0);
    w->findChild<TIpAddrEdit *>(QStringLiteral("dnsServer"))->setText(QStringLiteral("10.0.0.2"));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warns.count(), 1);
    QCOMPARE(host.closed, QList<int>{DhcpId});
    // The old name has eight characters, so comparing eight bytes also proves that the terminator
    // of the shorter new name was written over the old last letter.
    QCOMPARE(f.bytes(CfgMap::NetNameOffset, 8), QByteArray("changed\0", 8));
    QCOMPARE(f.bytes(CfgMap::NetOffset + 72, 4), QByteArray("\x02\x00\x00\x0A", 4));
}

void TstNetWindows::dhcpRowsFollowMode()
{
    for (int mode : {1, 2, 58314}) {
        CfgFixture f;
        harness::WindowHost host;
        WWinSub *w = openWindow(host, f, DhcpId, mode);
        const bool service = mode == 58314;
        for (const char *name : {"dhcpPort", "dhcpWait", "dnsPort", "dnsWait"}) {
            QSpinBox *b = w->findChild<QSpinBox *>(QLatin1String(name));
            QVERIFY(b);
            // Visibility is asked relative to the window, so the answer does not depend on whether
            // the window itself is on screen.
            QCOMPARE(b->isVisibleTo(w), service);
            QCOMPARE(b->isEnabled(), service);
        }
    }
}

// Manual enables the DNS server editor, automatic disables it; the stored
// address is kept either way.
void TstNetWindows::dnsModeEnablesServer()
{
    CfgFixture f;
    f.setBytes(CfgMap::NetOffset, sampleNet());
    harness::WindowHost host;
    WWinSub *w = openWindow(host, f, DhcpId, 1);
    MyComboBox *mode = w->findChild<MyComboBox *>(QStringLiteral("dnsMode"));
    TIpAddrEdit *server = w->findChild<TIpAddrEdit *>(QStringLiteral("dnsServer"));
    QCOMPARE(mode->itemText(0), QStringLiteral("Вручную (статический)"));
    QCOMPARE(mode->itemText(1), QStringLiteral("Автоматический"));
    QVERIFY(server->isEnabled());
    QCOMPARE(server->text(), QStringLiteral("192.168.10.1"));
    // List index and stored value coincide here: index 1 is automatic and is stored as 1 in byte
    // 80.
    mode->setCurrentIndex(1);
    QVERIFY(!server->isEnabled());
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(f.bytes(CfgMap::NetOffset + 72, 4), QByteArray("\x01\x0A\xA8\xC0", 4));
    QCOMPARE(*f.at(CfgMap::NetOffset + 80), quint8(1));
}

void TstNetWindows::arpEditSaved()
{
    CfgFixture f;
    f.setBytes(CfgMap::NetOffset, sampleNet());
    harness::WindowHost host;
    WWinSub *w = openWindow(host, f, ArpId, 1);
    QSpinBox *box = w->findChild<QSpinBox *>(QStringLiteral("holdTime"));
    QCOMPARE(box->value(), 300);
    box->setValue(65535);
    // This button closes without saving, so the record must still hold 300 (2C 01) although the
    // box shows 65535.
    QVERIFY(harness::click(w, QStringLiteral("Закрыть")));
    QCOMPARE(f.bytes(CfgMap::NetOffset, 2), QByteArray("\x2C\x01", 2));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    // The first entry comes from closing, the second from saving. The window object remains usable
    // after it has reported closing, and it keeps the edit.
    QCOMPARE(host.closed, (QList<int>{ArpId, ArpId}));
    QCOMPARE(f.bytes(CfgMap::NetOffset, CfgMap::NetSize), QByteArray("\xFF\xFF", 2) + sampleNet().mid(2));
}

void TstNetWindows::muxColumnHoldsOneTick()
{
    CfgFixture f;
    f.setBytes(CfgMap::MuxOffset, QByteArray("\x00\x01\x02\x02\x00\x01\x07\x02", 8));
    harness::WindowHost host;
    // The cast is valid because openWindow builds a WDevNetMux for MuxId; it gives access to
    // portBox, which takes the port from 1 and the channel from 0.
    WDevNetMux *w = static_cast<WDevNetMux *>(openWindow(host, f, MuxId, 1));
    // Loaded: port 1 on channels 1 and 5, port 2 on channels 2 and 6.
    for (int ch = 0; ch < 8; ++ch) {
        QCOMPARE(w->portBox(1, ch)->isChecked(), ch == 0 || ch == 4);
        QCOMPARE(w->portBox(2, ch)->isChecked(), ch == 1 || ch == 5);
    }
    // A tick in one row clears the other row's tick in the same column, in either direction.
    w->portBox(1, 3)->setChecked(true);
    w->portBox(2, 3)->setChecked(true);
    QVERIFY(!w->portBox(1, 3)->isChecked());
    w->portBox(1, 1)->setChecked(true);
    QVERIFY(!w->portBox(2, 1)->isChecked());
    // Removing a tick leaves the column empty; the tick does not jump to the other port.
    w->portBox(1, 0)->setChecked(false);
    QVERIFY(!w->portBox(2, 0)->isChecked());
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    // Value 0 is port 1, 1 is port 2 and 2 is neither. Channel by channel: 0 was cleared (2), 1
    // moved to port 1 (0), 3 got port 2 (1), 4 and 5 kept 0 and 1, and 6 was normalised from 7 to
    // 2.
    QCOMPARE(f.bytes(CfgMap::MuxOffset, 8), QByteArray("\x02\x00\x02\x01\x00\x01\x02\x02", 8));
}

// "Сброс" puts the widgets to their defaults and leaves the record alone;
// a save after it stores the defaults.
void TstNetWindows::resetTouchesWidgetsOnly()
{
    for (int kind : {ArpId, DhcpId, MuxId}) {
        CfgFixture f;
        // This must come before openWindow, which passes the serial number to the DHCP window; its
        // default name is made from it.
        f.cfg()->dscHw.serialNumber = 42;
        f.setBytes(CfgMap::NetOffset, sampleNet());
        f.setBytes(CfgMap::MuxOffset, QByteArray("\x00\x01\x00\x01\x00\x01\x00\x01", 8));
        const QByteArray before = f.all();
        harness::WindowHost host;
        WWinSub *w = openWindow(host, f, kind, 58314);
        QVERIFY(harness::click(w, QStringLiteral("Сброс")));
        QCOMPARE(f.all(), before);
        QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
        if (kind == ArpId) {
            // 0x0078 is the default hold time of 120.
            QCOMPARE(f.bytes(CfgMap::NetOffset, 2), QByteArray("\x78\x00", 2));
        } else if (kind == MuxId) {
            QCOMPARE(f.bytes(CfgMap::MuxOffset, 8), QByteArray(8, char(2)));
        } else {
            QCOMPARE(f.bytes(CfgMap::NetNameOffset, 10), QByteArray("Z740-0042\0", 10));
            // Bytes 66-80 in order: port 67, wait 10, two reserved bytes still at 0x5A, a zero DNS
            // address, port 53, wait 5, automatic mode.
            QCOMPARE(f.bytes(CfgMap::NetOffset + 66, 15),
                     QByteArray("\x43\x00\x0A\x00\x5A\x5A\0\0\0\0\x35\x00\x05\x00\x01", 15));
        }
    }
}

// The class is declared in this .cpp, so its moc output has to be included here, after the
// declaration.
QTEST_MAIN(TstNetWindows)
#include "tst_netwindows.moc"
