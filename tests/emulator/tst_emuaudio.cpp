// The emulator's codec registers and recorder record, written the way the
// terminal's live trial writes them, and reported back on its control input.

#include "tests/harness/emutest.h"

#include <QTest>

class TstEmuAudio : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and data row. The emulator process is a local of the test, so it has
    // already been destroyed and its exit can be counted here.
    void cleanup()
    {
        QCOMPARE(EmuProcess::takeBadExits(), 0);
    }

    void codecPairsKept()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // The payload is register and value pairs: 13 a0 sets register 19 to a0, and 0f 8a sets
        // register 15 to 8a. Events print the register in decimal and the value in hex, in the
        // order written.
        c.send(5, 1, 0, QByteArray::fromHex("13a00f8a"));
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(5));
        QCOMPARE(m.kind, quint8(1));
        QCOMPARE(m.len, quint16(4));
        QCOMPARE(m.replyLen, quint16(0));
        QString line;
        QVERIFY(emu.waitLine(QStringLiteral("codec "), 5000, &line));
        QCOMPARE(line, QStringLiteral("codec 19=a0 15=8a"));
        // A later write of one register replaces only that register; an odd
        // trailing byte is ignored.
        c.send(5, 1, 0, QByteArray::fromHex("0f0b07"));
        QVERIFY(c.next(&m));
        QVERIFY(emu.waitLine(QStringLiteral("codec "), 5000, &line));
        QCOMPARE(line, QStringLiteral("codec 15=0b"));
        QVERIFY(emu.command(QStringLiteral("codec")));
        QVERIFY(emu.waitLine(QStringLiteral("codec-regs"), 5000, &line));
        // Unlike the event, this list is sorted by register number, so 15 comes before 19 although
        // 19 was written first.
        QCOMPARE(line, QStringLiteral("codec-regs 15=0b 19=a0"));
        // Configuration memory requests of module 5 are not mistaken for it.
        c.send(5, 0, 0, QByteArray(2, '\0'), 4);
        QVERIFY(c.next(&m));
        QCOMPARE(m.payload.size(), 4);
    }

    void recorderRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("kept");
        // Five pairs in ten bytes: 3c 98 is register 60 with 98, and the last pair, 41 09, is
        // register 65 with 09. fromHex() skips the space.
        QTest::newRow("whole") << QByteArray::fromHex("3c983d983f98409841 09")
                               << QStringLiteral("recorder 60=98 61=98 63=98 64=98 65=09")
                               << QStringLiteral("3c983d983f9840984109");
        QTest::newRow("short") << QByteArray::fromHex("3c98") << QStringLiteral("recorder-refused 2")
                               << QString();
    }

    void recorderRecord()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, event);
        QFETCH(QString, kept);
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        c.send(27, 0, 0, record);
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(27));
        QCOMPARE(m.replyLen, quint16(0));
        QString line;
        // The bare prefix matches both the accepted and the refused event, so one wait serves both
        // rows.
        QVERIFY(emu.waitLine(QStringLiteral("recorder"), 5000, &line));
        QCOMPARE(line, event);
        QVERIFY(emu.command(QStringLiteral("codec")));
        QVERIFY(emu.waitLine(QStringLiteral("recorder-record"), 5000, &line));
        // Skips "recorder-record" and the space after it, 15 + 1 characters. After a refused
        // record nothing follows, and the empty rest equals the row's null string.
        QCOMPARE(line.mid(16), kept);
    }

    void notBeforeLogin()
    {
        EmuProcess emu;
        QVERIFY(emu.start());
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        // Sent ahead of the login on the same connection, so the emulator receives it first. Once
        // the login has succeeded, an empty register list shows that the write was dropped, not
        // merely delayed.
        c.send(5, 1, 0, QByteArray::fromHex("1301"));
        QVERIFY(c.login());
        QVERIFY(emu.command(QStringLiteral("codec")));
        QString line;
        QVERIFY(emu.waitLine(QStringLiteral("codec-regs"), 5000, &line));
        QCOMPARE(line.trimmed(), QStringLiteral("codec-regs"));
    }
};

QTEST_GUILESS_MAIN(TstEmuAudio)
#include "tst_emuaudio.moc"
