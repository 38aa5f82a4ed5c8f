// The radio port window: default bytes of every mode block, the port mode
// word, records with modes that have no page, round trips of non-default
// records, notifications, refusals and the ownership of rebuilt pages.

#include "app/tz740.h"
#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/wdevport.h"
#include "settings/ports/wdevportgmppar.h"
#include "settings/ports/wdevportgmrpar.h"
#include "settings/ports/wdevportmode.h"
#include "settings/ports/wdevportmodel.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/portdefaults.h"
#include "tests/harness/netchtest.h"
#include "tests/harness/portfixture.h"
#include "tests/harness/textfit.h"
#include "tests/harness/gapcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using harness::ByteCheck;
using harness::CfgFixture;
using namespace portfix;

namespace {
// Bytes of the port record that no page writes, whatever the mode.
const QList<QPair<int, int>> NeverWritten = {
    {10, 2},                          // reserved
    {CfgMap::PortApxOffset, 200},     // mode 0 block
    {CfgMap::PortAudOffset + 1, 1},   // audio transit reserved bytes
    {CfgMap::PortAudOffset + 46, 2},
    {CfgMap::PortDmOffset + 18, 2},   // DM reserved bytes
    {CfgMap::PortDmOffset + 21, 1},
    {CfgMap::PortDmOffset + 198, 2},  // end of the DM link's TCP block
    {CfgMap::PortGmrOffset + 1, 1},   // GM transmitter reserved byte
    {CfgMap::PortIoOffset + 498, 56}, // radio IO bytes of no page
    {CfgMap::PortIoOffset + 568 + 7, 7}, // tails of the IO address records
    {CfgMap::PortIoOffset + 582 + 7, 7},
    {CfgMap::PortTstOffset, 48},      // mode 127 block
};

// A DM radio port record away from every default, the radio's own link
// included, over a record of 0xA5: a TCP client of 10.1.2.3:9001 or of a
// named peer, DHCP client port 500, other ports, name, timers and counts.
// `stored` gives the bytes a save writes back: the same, but the link's own
// address zero (the link always takes its address by DHCP).
QByteArray dmLinkRecord(bool byName, bool stored)
{
    RecordBytes c(CfgMap::PortSize, 0xA5);
    c.u8(0, PortDm).u8(1, 5).u8(2, 0x1A).u8(3, 0).u16(4, 0).u16(6, 0x0081).u16(8, 38912);
    const int dm = CfgMap::PortDmOffset;
    c.u16(dm, 0x0013); // PTT by USB, detector "Speaker | CSQ"
    c.set(dm + 2, bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    c.u8(dm + 20, 1).u16(dm + 22, 300);
    c.set(dm + 24, QByteArray("Radio-7").leftJustified(64, '\0')).u16(dm + 88, 99).u16(dm + 90, 30);
    c.set(dm + 92, stored ? QByteArray(12, '\0') : bytes({5, 0, 0, 10, 1, 0, 0, 10, 0, 0, 0, 255}));
    c.u16(dm + 104, 1400).u16(dm + 106, 64);
    const quint16 udp[13] = {500, quint16(byName ? 53 : 0), 0, 0, 0, 0, 0, 0, 0, 5001, 5002, 5003, 5004};
    for (int row = 0; row < 13; ++row)
        c.u16(dm + 108 + 2 * row, udp[row]);
    c.u16(dm + 134, 1111).u16(dm + 136, 9000).u16(dm + 138, 2222);
    for (int i = 0; i < 4; ++i)
        c.u16(dm + 140 + 4 * i, quint16(5001 + i)).u16(dm + 142 + 4 * i, quint16(0x1111 * (i + 1)));
    const int tcp = dm + 156;
    if (byName)
        c.set(tcp + 4, QByteArray("radio7.lan").leftJustified(16, '\0')).u16(tcp + 40, 0x0002);
    else
        c.set(tcp, bytes({3, 2, 1, 10})).u16(tcp + 40, 0x0000);
    c.u16(tcp + 20, 9001).u16(tcp + 22, 777);
    const quint16 timers[8] = {10000, 2000, 30, 500, 20, 7000, 100, 3000};
    for (int i = 0; i < 8; ++i)
        c.u16(tcp + 24 + 2 * i, timers[i]);
    return c.bytes();
}

quint8 *portRecord(CfgFixture &f, int port = 0)
{
    return f.at(CfgMap::PortOffset + CfgMap::PortSize * port);
}

TDevPortCfg *portCfgOf(CfgFixture &f, int port = 0)
{
    return &f.cfg()->port[port];
}

QStringList tabTitles(const WDevPort *w)
{
    QStringList t;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        t << w->tabWidget()->tabText(i);
    return t;
}

WDevPortModel *modelPage(const WDevPort *w)
{
    return w->modePage()->modelPage();
}
} // namespace

class TstPortWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void contactRowsAligned();
    void defaultsGolden();
    void newConfigurationHoldsBothPorts();
    void modeWord_data();
    void modeWord();
    void modesWithoutPage_data();
    void modesWithoutPage();
    void roundTrip_data();
    void roundTrip();
    void notifications();
    void resetKeepsMode();
    void dmLinkRoundTrip_data();
    void dmLinkRoundTrip();
    void dmDhcpClientRow_data();
    void dmDhcpClientRow();
    void refusedSaveWritesNothing();
    void dmRefusedPeerWritesNothing();
    void dmPeerByName();
    void closeLeavesRecord();
    void modeSwitchRebuildsPages();
    void loadedValuesBeatModelDefaults();
    void windowFollowsPageHeight();
    void windowFollowsModeChange();
};

void TstPortWindow::defaultsGolden()
{
    CfgFixture f;
    f.fill(Record, CfgMap::PortSize, 0xA5);
    delete new WDevPort(nullptr, PortId, portCfgOf(f), 0);
    HARNESS_COMPARE_BYTES(portRecord(f), ByteCheck(defaultRecord(0xA5)));
}

void TstPortWindow::newConfigurationHoldsBothPorts()
{
    CfgFixture f;
    TZ740 main;
    main.defaultConfig(f.cfg());
    HARNESS_COMPARE_BYTES(portRecord(f, 0), ByteCheck(defaultRecord(0)));
    HARNESS_COMPARE_BYTES(portRecord(f, 1), ByteCheck(defaultRecord(0)));
}

void TstPortWindow::modeWord_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("model"); // -1: the page's default
    QTest::addColumn<int>("word");
    QTest::newRow("off") << int(PortOff) << -1 << 0x0008;
    QTest::newRow("audio transit, no model list") << int(PortAud) << -1 << 0xFF01;
    QTest::newRow("DM default DM4000") << int(PortDm) << -1 << 0x0602;
    QTest::newRow("DM DM2600") << int(PortDm) << 5 << 0x0502;
    QTest::newRow("DM undefined") << int(PortDm) << 0 << 0x0002;
    QTest::newRow("GM panel") << int(PortGmp) << -1 << 0x0103;
    QTest::newRow("GM transmitter") << int(PortGmr) << -1 << 0x0104;
    QTest::newRow("MIC default KZ700MIC.03") << int(PortMic) << -1 << 0x0305;
    QTest::newRow("MIC ZI700ROR.01") << int(PortMic) << 1 << 0x0105;
    QTest::newRow("repeater") << int(PortRep) << -1 << 0x0406;
    QTest::newRow("radio IO") << int(PortIo) << -1 << 0x0007;
    QTest::newRow("radio IO Hytera") << int(PortIo) << 7 << 0x0707;
}

void TstPortWindow::modeWord()
{
    QFETCH(int, mode);
    QFETCH(int, model);
    QFETCH(int, word);
    CfgFixture f;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    w->modePage()->modeBox->setCurrentValue(mode);
    if (model >= 0)
        modelPage(w)->modelBox->setCurrentValue(model);
    QCOMPARE(int(w->mode()), word);
    // The word the shell reads from a saved record is the same.
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(int(portModeWord(portRecord(f))), mode == PortOff ? 0x0008 : word);
}

void TstPortWindow::modesWithoutPage_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("level");
    for (int level : {1, 58314})
        for (int code : {0, 8, 9, 127, 255})
            QTest::newRow(qPrintable(QStringLiteral("code %1 level %2").arg(code).arg(level))) << code << level;
}

void TstPortWindow::modesWithoutPage()
{
    QFETCH(int, code);
    QFETCH(int, level);
    CfgFixture f;
    f.fill(Record, CfgMap::PortSize, 0x5A);
    *portRecord(f) = quint8(code);
    const QByteArray before = f.bytes(Record, CfgMap::PortSize);
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), level);
    host.show(w);
    QCOMPARE(tabTitles(w), QStringList{QStringLiteral("Режим")});
    QCOMPARE(w->modePage()->modeBox->currentText(), QStringLiteral("Отключен"));
    QVERIFY(!modelPage(w));
    QCOMPARE(int(w->mode()), 0x0008);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{PortId});
    QCOMPARE(f.bytes(Record, 2), QByteArray("\x08\x00", 2));
    QCOMPARE(f.bytes(Record + 2, CfgMap::PortSize - 2), before.mid(2));
}

void TstPortWindow::roundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("model"); // chosen in the window, -1 none
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("blockAt");
    QTest::addColumn<int>("blockSize");
    struct Row { const char *name; int mode, model, at, size; };
    const Row rows[] = {
        {"audio transit", PortAud, -1, CfgMap::PortAudOffset, 48},
        {"DM", PortDm, 5, CfgMap::PortDmOffset, 200},
        {"GM panel", PortGmp, 0, CfgMap::PortGmpOffset, 56},
        {"GM transmitter", PortGmr, 0, CfgMap::PortGmrOffset, 22},
        {"MIC", PortMic, 2, CfgMap::PortMicOffset, 64},
        {"repeater", PortRep, 7, CfgMap::PortRepOffset, 64},
        {"radio IO", PortIo, 1, CfgMap::PortIoOffset, 602},
    };
    for (int level : {1, 58314})
        for (const Row &r : rows)
            QTest::newRow(qPrintable(QStringLiteral("%1 level %2").arg(QLatin1String(r.name)).arg(level)))
                << r.mode << r.model << level << r.at << r.size;
}

// A record edited away from every default is saved, then opened and saved
// again unchanged: the bytes stay, and what no page writes keeps its filler.
void TstPortWindow::roundTrip()
{
    QFETCH(int, mode);
    QFETCH(int, model);
    QFETCH(int, level);
    QFETCH(int, blockAt);
    QFETCH(int, blockSize);
    CfgFixture f;
    f.fill(Record, CfgMap::PortSize, 0x5A);
    *portRecord(f) = quint8(mode);
    {
        harness::WindowHost host;
        WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), level);
        host.show(w);
        WDevPortModel *p = modelPage(w);
        QVERIFY(p);
        if (model >= 0)
            p->modelBox->setCurrentValue(model);
        if (p->ipControlBox)
            p->ipControlBox->setCurrentValue(0);
        if (p->syncBox) {
            p->syncBox->setCurrentValue(1);
            p->timerBox->setValue(1250);
        }
        if (p->relayBox[0]) {
            p->relayBox[2]->setChecked(true);
            p->relayBox[7]->setChecked(true);
        }
        QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
        QCOMPARE(host.closed, QList<int>{PortId});
    }
    QCOMPARE(int(*portRecord(f)), mode);
    QCOMPARE(int(portRecord(f)[1]), model >= 0 ? model : 0xFF);
    const QByteArray first = f.bytes(Record, CfgMap::PortSize);
    // What neither the head nor this mode's block holds is untouched.
    for (int i = 10; i < CfgMap::PortSize; ++i)
        if (i < blockAt || i >= blockAt + blockSize)
            QVERIFY2(quint8(first.at(i)) == 0x5A, qPrintable(QStringLiteral("byte %1").arg(i)));
    for (const auto &r : NeverWritten)
        QCOMPARE(f.bytes(Record + r.first, r.second), QByteArray(r.second, char(0x5A)));

    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), level);
    host.show(w);
    if (model >= 0)
        QCOMPARE(modelPage(w)->model(), model);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(f.bytes(Record, CfgMap::PortSize), first);
}

void TstPortWindow::notifications()
{
    CfgFixture f;
    *portRecord(f) = PortRep;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, Port1Id, portCfgOf(f), 1);
    QSignalSpy spy(w, &WDevPort::sgMode);
    host.show(w);
    QCOMPARE(spy.count(), 0); // opening tells nobody

    w->modePage()->modeBox->setCurrentValue(PortDm);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), Port1Id);
    QCOMPARE(int(w->mode()), 0x0602);

    // A model change changes the word the codec windows take their presets from.
    modelPage(w)->modelBox->setCurrentValue(5);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), Port1Id);
    QCOMPARE(int(w->mode()), 0x0502);

    // "Сброс" back to the default model tells of the new word once...
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(int(w->mode()), 0x0602);
    // ... and with the model already at its default, nothing.
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QCOMPARE(spy.count(), 3);

    w->modePage()->modeBox->setCurrentValue(PortOff);
    QCOMPARE(spy.count(), 4);
    // "Сброс" on a port that is off rebuilds nothing visible but tells once.
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QCOMPARE(spy.count(), 5);
    QCOMPARE(w->modePage()->modeBox->currentValue(), int(PortOff));
}

void TstPortWindow::resetKeepsMode()
{
    CfgFixture f;
    quint8 *r = portRecord(f);
    r[0] = PortMic;
    r[1] = 0;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    QCOMPARE(modelPage(w)->model(), 0);
    modelPage(w)->ipControlBox->setCurrentValue(0);
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QCOMPARE(w->modePage()->modeBox->currentValue(), int(PortMic));
    QCOMPARE(modelPage(w)->model(), 3);
    QCOMPARE(modelPage(w)->ipControlBox->currentValue(), 1);
    QCOMPARE(modelPage(w)->levelBox->currentValue(), int(WDevPortModel::Level350mV));
    QVERIFY(!modelPage(w)->levelBox->isEnabled());
    // The record is not touched by "Сброс".
    QCOMPARE(int(r[1]), 0);
}

void TstPortWindow::dmLinkRoundTrip_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("byName");
    for (int level : {1, 58314})
        for (bool byName : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("level %1, peer by %2").arg(level).arg(byName ? "name" : "address")))
                << level << byName;
}

// Every page of the radio's link keeps what the record holds: opened and
// saved unchanged, the record comes back byte for byte, whether or not the
// link pages are tabs.
void TstPortWindow::dmLinkRoundTrip()
{
    QFETCH(int, level);
    QFETCH(bool, byName);
    CfgFixture f;
    f.setBytes(Record, dmLinkRecord(byName, false));
    harness::WarnCatcher warn;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), level);
    host.show(w);
    QCOMPARE(modelPage(w)->model(), 5);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{PortId});
    QCOMPARE(f.bytes(Record, CfgMap::PortSize).toHex(), dmLinkRecord(byName, true).toHex());
}

void TstPortWindow::dmDhcpClientRow_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // The link always takes its address by DHCP: a row of 0 gets the usual
    // client port, never the DHCP page's lowest port.
    QTest::newRow("0") << 0 << 68;
    QTest::newRow("68") << 68 << 68;
    QTest::newRow("own port kept") << 100 << 100;
    QTest::newRow("above the range") << 2000 << 1000;
}

void TstPortWindow::dmDhcpClientRow()
{
    QFETCH(int, in);
    QFETCH(int, out);
    for (int level : {1, 58314}) {
        CfgFixture f;
        f.setBytes(Record, dmLinkRecord(false, true));
        storeLe16(portRecord(f) + CfgMap::PortDmOffset + 108, quint16(in));
        QByteArray want = f.bytes(Record, CfgMap::PortSize);
        want[CfgMap::PortDmOffset + 108] = char(out & 0xFF);
        want[CfgMap::PortDmOffset + 109] = char(out >> 8);
        harness::WarnCatcher warn;
        harness::WindowHost host;
        WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), level);
        host.show(w);
        QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
        QCOMPARE(f.bytes(Record, CfgMap::PortSize).toHex(), want.toHex());
    }
}

void TstPortWindow::refusedSaveWritesNothing()
{
    CfgFixture f;
    quint8 *r = portRecord(f);
    r[0] = PortGmr;
    r[1] = 1;
    f.fill(Record + 2, CfgMap::PortSize - 2, 0x33);
    r[2] = 0x4A; // keeps the head apart from what a store would write
    harness::WarnCatcher warn;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 58314);
    host.show(w);
    // Taken after loading, which brings the RX level into its range.
    const QByteArray before = f.bytes(Record, CfgMap::PortSize);
    QCOMPARE(f.bytes(Record + CfgMap::PortGmrOffset + 2, 2), QByteArray("\xFF\x00", 2));
    auto *par = qobject_cast<WDevPortGmrPar *>(modelPage(w)->page(0));
    QVERIFY(par);
    par->numberEdit->setText(QStringLiteral("MDM25RHF9AN5A"));
    QCOMPARE(par->modelLabel->text(), QStringLiteral("Модель не определена"));
    modelPage(w)->ipControlBox->setCurrentValue(0);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.count(), 1);
    QCOMPARE(warn.texts.value(0), QStringLiteral("Недопустимое значение параметров"));
    QVERIFY(host.closed.isEmpty());
    QCOMPARE(f.bytes(Record, CfgMap::PortSize), before);

    par->numberEdit->setText(QStringLiteral("MDM25RHF9AN5AE"));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.count(), 1);
    QCOMPARE(host.closed, QList<int>{PortId});
    QCOMPARE(int(r[3]), 0);
}

// The radio link's peer is typed on the address page, which every access
// mode offers; a peer that is no address refuses the save and nothing of the
// record changes, although the head and earlier pages were stored before.
void TstPortWindow::dmRefusedPeerWritesNothing()
{
    CfgFixture f;
    f.setBytes(Record, dmLinkRecord(false, true));
    const QByteArray before = f.bytes(Record, CfgMap::PortSize);
    harness::WarnCatcher warn;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    TIpAddrEdit *peer = nullptr;
    for (TIpAddrEdit *e : modelPage(w)->page(2)->findChildren<TIpAddrEdit *>())
        if (e->text() == QStringLiteral("10.1.2.3"))
            peer = e;
    QVERIFY(peer);
    modelPage(w)->ipControlBox->setCurrentValue(1);
    peer->setText(QStringLiteral("10.1.2.300"));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.count(), 1);
    QVERIFY(host.closed.isEmpty());
    QCOMPARE(f.bytes(Record, CfgMap::PortSize), before);

    peer->setText(QStringLiteral("10.1.2.30"));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{PortId});
    QCOMPARE(f.bytes(Record + CfgMap::PortDmOffset + 156, 4), bytes({30, 2, 1, 10}));
    QCOMPARE(int(portRecord(f)[3]), 1);
}

// On the address page, which every access mode offers, the user switches the
// radio link's server to a name and types it: the TCP link stores the name.
void TstPortWindow::dmPeerByName()
{
    CfgFixture f;
    *portRecord(f) = PortDm;
    harness::WarnCatcher warn;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    WDevPage *addr = modelPage(w)->page(2);
    MyComboBox *naming = fieldAs<MyComboBox>(addr, QStringLiteral("Метод адресации"), 1);
    TIpAddrEdit *peer = fieldAs<TIpAddrEdit>(addr, QStringLiteral("Сетевой адрес/имя"));
    QVERIFY(naming && peer);
    naming->setCurrentValue(IpAddrByName);
    peer->setText(QStringLiteral("radio.lan"));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(warn.count(), 0);
    QCOMPARE(host.closed, QList<int>{PortId});
    const int dm = Record + CfgMap::PortDmOffset;
    QCOMPARE(f.bytes(dm + 156 + 4, 16), QByteArray("radio.lan").leftJustified(16, '\0'));
    QCOMPARE(f.bytes(dm + 156 + 40, 1), QByteArray("\x02", 1)); // client by name
    QCOMPARE(f.bytes(dm + 108 + 2, 2), QByteArray("\x35\x00", 2)); // DNS row 53
}

void TstPortWindow::closeLeavesRecord()
{
    CfgFixture f;
    f.fill(Record, CfgMap::PortSize, 0x77);
    *portRecord(f) = PortIo;
    const QByteArray before = f.bytes(Record, CfgMap::PortSize);
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 58314);
    host.show(w);
    modelPage(w)->modelBox->setCurrentValue(3);
    w->modePage()->modeBox->setCurrentValue(PortDm);
    QVERIFY(harness::click(w, QStringLiteral("Закрыть")));
    QCOMPARE(host.closed, QList<int>{PortId});
    QCOMPARE(f.bytes(Record, CfgMap::PortSize), before);
}

void TstPortWindow::modeSwitchRebuildsPages()
{
    CfgFixture f;
    quint8 *r = portRecord(f);
    r[0] = PortDm;
    r[1] = 5;
    f.fill(Record + CfgMap::PortDmOffset, 2, 0xFF); // PTT by USB, detector 255
    const QByteArray dmBlock = f.bytes(Record + CfgMap::PortDmOffset, 200);
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 58314);
    host.show(w);
    QPointer<WDevPortModel> dm = modelPage(w);
    QPointer<WDevPage> par = dm->page(0);
    QPointer<WDevPage> pins = dm->page(1);
    QCOMPARE(dm->model(), 5);

    w->modePage()->modeBox->setCurrentValue(PortRep);
    // The DM page and every sub-page are gone, their tabs with them.
    QVERIFY(dm.isNull());
    QVERIFY(par.isNull());
    QVERIFY(pins.isNull());
    QCOMPARE(tabTitles(w), (QStringList{QStringLiteral("Режим"), QStringLiteral("Параметры"),
                                        QStringLiteral("Контакты")}));

    w->modePage()->modeBox->setCurrentValue(PortDm);
    QCOMPARE(modelPage(w)->model(), 6); // defaults, not the record
    QCOMPARE(f.bytes(Record + CfgMap::PortDmOffset, 200), dmBlock);
    // No page became a window of its own.
    for (QWidget *t : QApplication::topLevelWidgets())
        QVERIFY2(!t->inherits("WDevPage"), t->metaObject()->className());
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(int(r[1]), 6);
    // Parameter word at its defaults: bits 0-8 = 0x0E, bits 9-15 kept.
    QCOMPARE(f.bytes(Record + CfgMap::PortDmOffset, 2), QByteArray("\x0E\xFE", 2));
}

void TstPortWindow::loadedValuesBeatModelDefaults()
{
    CfgFixture f;
    quint8 *r = portRecord(f);
    r[0] = PortRep;
    r[1] = 6;                       // defaults: PTT on "3", CSQ on "16"
    r[2] = 0x19;                    // power out on, power in on, level 80 mV
    storeLe16(r + 8, 30720);       // 7.5 V
    quint8 *pins = r + CfgMap::PortRepOffset + 2;
    pins[0] = 0;                    // "3" off
    pins[6] = 1;                    // "17" PTT, active high
    pins[7] = 1;
    harness::WindowHost host;
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    WDevPortModel *p = modelPage(w);
    QCOMPARE(p->model(), 6);
    QCOMPARE(p->voltageBox->value(), 7.5);
    QVERIFY(p->voltageBox->isEnabled());
    QCOMPARE(p->powerOutBox->currentValue(), 1);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(f.bytes(Record + 2, 1), QByteArray("\x19", 1));
    QCOMPARE(f.bytes(Record + CfgMap::PortRepOffset + 2, 16),
             bytes({0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

void TstPortWindow::windowFollowsPageHeight()
{
    CfgFixture f;
    *portRecord(f) = PortGmp;
    harness::WindowHost host;
    host.QMdiArea::show(); // the window as the user sees it: laid out and fitted
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    auto *par = qobject_cast<WDevPortGmpPar *>(modelPage(w)->page(0));
    QVERIFY(par);
    // The GM panel's button grid changes with the panel model; the window
    // takes the height its contents need, never less than 385, and asks for
    // no least height beyond that (smaller, its pages scroll).
    for (int model : {1, 2, 0}) {
        par->panelBox->setCurrentValue(model);
        QCoreApplication::processEvents();
        const int hint = w->sizeHint().height();
        QCOMPARE(w->height(), qMax(385, hint));
        QVERIFY(w->minimumHeight() <= 385);
    }
}

namespace {
// Runs the event loop until nothing is left to lay out: what the user sees
// once the window has settled.
void settleWindow()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}
} // namespace

void TstPortWindow::windowFollowsModeChange()
{
    // The GM panel's parameter page is the tallest of all; after the mode
    // changes away from it, the window takes the height its contents take
    // now (never less than 385) on every tab, and shows every page whole.
    CfgFixture f;
    *portRecord(f) = PortGmp;
    harness::WindowHost host;
    host.QMdiArea::show(); // the window as the user sees it: laid out and fitted
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 1);
    host.show(w);
    QTabWidget *tabs = w->tabWidget();
    auto *par = qobject_cast<WDevPortGmpPar *>(modelPage(w)->page(0));
    QVERIFY(par);
    int tallest = 0;
    for (int model : {0, 1, 2}) {
        par->panelBox->setCurrentValue(model);
        tabs->setCurrentWidget(par);
        settleWindow();
        if (w->height() > tallest) {
            tallest = w->height();
            QVERIFY(tallest > 385);
            QVERIFY(w->height() >= w->minimumSizeHint().height());
        }
    }
    for (int model : {0, 1, 2}) {
        par->panelBox->setCurrentValue(model);
        settleWindow();
        if (w->height() == tallest)
            break;
    }
    QCOMPARE(w->height(), tallest);

    for (int mode : {int(PortOff), int(PortAud), int(PortRep), int(PortIo), int(PortDm), int(PortMic),
                     int(PortGmr)}) {
        w->modePage()->modeBox->setCurrentValue(mode);
        settleWindow();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settleWindow();
            const QString where = QStringLiteral("mode %1, tab %2").arg(mode).arg(tabs->tabText(i));
            QVERIFY2(w->height() < tallest, qPrintable(where));
            // Where the area is narrower than the window's tabs, its body
            // scrolls sideways and the window takes the room of that bar.
            int bar = 0;
            for (QScrollArea *a : w->findChildren<QScrollArea *>(QString(), Qt::FindChildrenRecursively))
                if (a->horizontalScrollBar()->isVisible() && a->isAncestorOf(tabs))
                    bar = a->horizontalScrollBar()->height();
            QVERIFY2(w->height() == qMax(385, w->sizeHint().height()) + bar,
                     qPrintable(where + QStringLiteral(": %1, contents take %2")
                                            .arg(w->height()).arg(w->sizeHint().height())));
            const QStringList cut = textFitProblems(w) + gapProblems(w);
            QVERIFY2(cut.isEmpty(), qPrintable(where + ":\n" + cut.join('\n')));
        }
    }
}

void TstPortWindow::contactRowsAligned()
{
    // On every "Контакты" page the function boxes of all rows stand in one
    // column, equally wide, the first row's (fewer, shorter choices) too.
    CfgFixture f;
    harness::WindowHost host;
    host.QMdiArea::show();
    WDevPort *w = new WDevPort(nullptr, PortId, portCfgOf(f), 58314);
    host.show(w);
    QTabWidget *tabs = w->tabWidget();
    for (int mode : {int(PortIo), int(PortRep), int(PortDm), int(PortMic)}) {
        w->modePage()->modeBox->setCurrentValue(mode);
        settleWindow();
        QWidget *pins = nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Контакты"))
                pins = tabs->widget(i);
        QVERIFY2(pins, qPrintable(QString::number(mode)));
        tabs->setCurrentWidget(pins);
        settleWindow();
        QList<MyComboBox *> functions;
        for (MyComboBox *c : pins->findChildren<MyComboBox *>())
            if (c->isVisibleTo(pins) && c->itemText(0) != QStringLiteral("Низкий"))
                functions << c;
        QCOMPARE(functions.size(), 8);
        for (MyComboBox *c : functions) {
            const QString where = QStringLiteral("mode %1: %2,%3 wide %4, row 1 at %5 wide %6")
                                      .arg(mode).arg(c->x()).arg(c->y()).arg(c->width())
                                      .arg(functions.first()->x()).arg(functions.first()->width());
            QVERIFY2(c->x() == functions.first()->x() && c->width() == functions.first()->width(), qPrintable(where));
        }
    }
}

QTEST_MAIN(TstPortWindow)
#include "tst_portwindow.moc"
