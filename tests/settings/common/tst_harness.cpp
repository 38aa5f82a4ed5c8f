// The window test harness itself: masked comparison, caught warnings, the
// null link and the link to the emulator.

#include "link/tlink.h"
#include "settings/common/wsettingswarn.h"
#include "tests/harness/windowharness.h"
#ifdef Z740_HARNESS_EMULATOR
#include "tests/harness/emulink.h"
#endif

#include <QTest>

// Qt Test runs initTestCase before the other slots, so the application is set up once for them.
class TstHarness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void fixtureIsZero();
    void byteCheckMasks();
    void warningCaught();
    void nullLink();
    void emulatorLink();
};

void TstHarness::fixtureIsZero()
{
    harness::CfgFixture f;
    QCOMPARE(f.all(), QByteArray(CfgMap::TotalSize, '\0'));
    f.fill(10, 3, 0xA5);
    // The fill covers offsets 10 to 12 and the read covers 9 to 13, so a zero on each side shows
    // that fill kept its bounds.
    QCOMPARE(f.bytes(9, 5), QByteArray("\0\xA5\xA5\xA5\0", 5));
    f.setBytes(0, QByteArray("xy"));
    QCOMPARE(*f.at(1), quint8('y'));
}

void TstHarness::byteCheckMasks()
{
    const quint8 actual[6] = {1, 0x34, 0x12, 9, 9, 0};
    harness::ByteCheck c(6);
    // A 16-bit value is expected low byte first: 0x1234 at offset 1 matches 0x34, 0x12. Offsets 3
    // and 4 are masked, and offset 5, never set, is expected to be zero.
    c.setU8(0, 1).setU16(1, 0x1234).ignore(3, 2);
    QVERIFY(c.diff(actual).isEmpty());
    // The same expectations without the mask: the two nines now differ from the default zero, so
    // diff counts 2 bytes and names both offsets.
    harness::ByteCheck strict(6);
    strict.setU8(0, 1).setU16(1, 0x1234);
    const QString d = strict.diff(actual);
    QVERIFY(d.contains(QStringLiteral("+3:")));
    QVERIFY(d.contains(QStringLiteral("+4:")));
    QVERIFY(d.startsWith(QStringLiteral("2 byte(s)")));
    harness::ByteCheck word(4);
    word.setU32(0, 0x01020304u);
    const quint8 le[4] = {4, 3, 2, 1};
    QVERIFY(word.diff(le).isEmpty());
}

void TstHarness::warningCaught()
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Окно"));
    {
        // The catcher must exist before the warning is raised.
        harness::WarnCatcher warns;
        warnInvalidParams(&w);
        QCOMPARE(warns.count(), 1);
        QCOMPARE(warns.texts.first(), QStringLiteral("Недопустимое значение параметров"));
        QCOMPARE(warns.titles.first(), QStringLiteral("Окно"));
    }
}

void TstHarness::nullLink()
{
    TLink *link = harness::newNullLink(nullptr, 1);
    QVERIFY(!link->isOpen());
    QVERIFY(!link->isConnected());
    const quint8 data[2] = {0, 0};
    // On a link that is not open a request reports failure by its result.
    QVERIFY(!link->request(1, 5, 1, 0, 2, 0, data, false));
    delete link;
}

void TstHarness::emulatorLink()
{
#ifdef Z740_HARNESS_EMULATOR
    harness::EmuLink e;
    QVERIFY(e.start(1));
    QVERIFY(e.link->isConnected());
    e.stop();
    QVERIFY(!e.link);
#else
    // Without the emulator the test is reported as skipped, not as passed.
    QSKIP("built without the emulator");
#endif
}

QTEST_MAIN(TstHarness)
#include "tst_harness.moc"
