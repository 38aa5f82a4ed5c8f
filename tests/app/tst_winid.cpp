// Window ids: their parts and the main window's use of them to find the other
// windows of a radio port.

#include "shellhelpers.h"

#include "app/tz740.h"
#include "app/winkind.h"
#include "settings/audio/wdevcodecout.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/wdevport.h"
#include "settings/ports/wdevportmode.h"

#include <QtTest>

// Checks that a window id holds its kind in bits 0 to 15, its index in bits 16 to 23 and its group
// in bits 24 to 31, and that it unpacks to the same parts. Table rows drive packing and unpacking
// alike. A further test finds open windows by id in a main window and watches which of them a
// port's mode change reaches.
class TstWinId : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parts_data();
    void parts();
    void portModeReachesItsPortOnly();
};

void TstWinId::initTestCase()
{
    shellInitApp();
}

void TstWinId::parts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("group");
    QTest::addColumn<quint32>("id");
    QTest::newRow("kind only") << int(KindBoard) << 0 << 0 << 0x0000001Cu;
    QTest::newRow("port 2") << int(KindPort) << 1 << 0 << 0x0001000Cu;
    // Group 2, index 11 (0x0B) and kind 7 give 0x02000000 + 0x000B0000 + 0x0007.
    QTest::newRow("service channel") << int(KindNetCh) << 11 << 2 << 0x020B0007u;
    QTest::newRow("every bit") << 0xFFFF << 0xFF << 0xFF << 0xFFFFFFFFu;
    QTest::newRow("parts apart") << 0x1234 << 0x56 << 0x78 << 0x78561234u;
    // As an int this id is negative, so unpacking must not extend the sign: the group has to come
    // back as 128, not -128.
    QTest::newRow("group's top bit") << 0x8001 << 0x80 << 0x80 << 0x80808001u;
}

void TstWinId::parts()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, group);
    QFETCH(quint32, id);
    QCOMPARE(quint32(winIdPack(kind, index, group)), id);
    QCOMPARE(quint32(TZ740::makeId(kind, index, group)), id);
    QCOMPARE(winIdKind(int(id)), kind);
    QCOMPARE(winIdIndex(int(id)), index);
    QCOMPARE(winIdGroup(int(id)), group);
    static_assert(winIdPack(KindPort, 1) == 0x1000C && winIdIndex(0x1000C) == 1, "usable in constants");
}

// A new mode of a port goes to the open audio windows of that port, not to
// those of the other one.
void TstWinId::portModeReachesItsPortOnly()
{
    BoxAnswerer boxes;
    TZ740 w;
    w.show();
    w.newConfig();
    // The port window has index 1, so out1 shares its index and out0 is the control.
    for (const int id : {winIdPack(KindPort, 1), winIdPack(KindCodecOut, 0), winIdPack(KindCodecOut, 1)})
        w.slWinOpen(id);
    auto *port = dynamic_cast<WDevPort *>(w.window(winIdPack(KindPort, 1)));
    auto *out0 = dynamic_cast<WDevCodecOut *>(w.window(winIdPack(KindCodecOut, 0)));
    auto *out1 = dynamic_cast<WDevCodecOut *>(w.window(winIdPack(KindCodecOut, 1)));
    QVERIFY(port && out0 && out1);
    const quint16 before = out0->portModeWord();
    QCOMPARE(out1->portModeWord(), before);
    port->modePage()->modeBox->setCurrentValue(PortDm);
    // Without a real change of mode the two comparisons below would prove nothing.
    QVERIFY(port->mode() != before);
    QCOMPARE(out1->portModeWord(), port->mode());
    QCOMPARE(out0->portModeWord(), before);
}

QTEST_MAIN(TstWinId)
#include "tst_winid.moc"
