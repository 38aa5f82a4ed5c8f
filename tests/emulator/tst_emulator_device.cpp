// The emulator's configuration memory and SPI flash, over loopback.

#include "tests/harness/emutest.h"

#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
QByteArray offset16(quint16 off)
{
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(off, reinterpret_cast<uchar *>(b.data()));
    return b;
}

// The opcode is followed by a 24-bit address, high byte first: 0x20 at 0x0123 becomes 20 00 01 23.
// Address bits above the 24th are lost.
QByteArray flashCmd(quint8 op, quint32 addr)
{
    QByteArray b(4, '\0');
    b[0] = char(op);
    b[1] = char(addr >> 16);
    b[2] = char(addr >> 8);
    b[3] = char(addr);
    return b;
}

// As 7 is odd, 256 bytes in a row all differ, so data read back from a shifted offset doesn't
// match. Two seeds below 256 differ at every position, which lets a test tell an old write from a
// new one.
QByteArray pattern(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}
} // namespace

class TstEmulatorDevice : public QObject
{
    Q_OBJECT

private:
    EmuProcess emu;
    EmuClient *c = nullptr;

    // Every test calls this first. It drops the old client and process, then starts, connects and
    // logs in, stopping at the first step that fails. The client is replaced as well because its
    // connection belonged to the stopped process.
    bool start(const QStringList &args = QStringList())
    {
        delete c;
        c = new EmuClient;
        emu.stop();
        return emu.start(args) && c->connectTo(emu.port) && c->login();
    }

    // The reply must repeat the request's length of 2, for the offset, and state its real payload
    // size. The text returned for a bad reply is 11 bytes long, a size none of the tests expects,
    // so it fails their size checks too.
    QByteArray cfgRead(quint16 off, quint16 n)
    {
        c->send(5, 0, 0, offset16(off), n);
        EmuMsg m;
        if (!c->next(&m) || m.module != 5 || m.kind != 0 || m.len != 2 || m.replyLen != m.payload.size())
            return QByteArray("<bad reply>");
        return m.payload;
    }

    // Confirmed data bytes, -1 on a bad reply.
    int cfgWrite(quint16 off, const QByteArray &data)
    {
        c->send(5, 0, 0, offset16(off) + data);
        EmuMsg m;
        if (!c->next(&m) || m.module != 5 || m.kind != 0 || m.replyLen != 0 || !m.payload.isEmpty())
            return -1;
        // The confirmed length includes the two offset bytes: 66 stands for 64 data bytes.
        return m.len - 2;
    }

    QByteArray readImage()
    {
        QByteArray image;
        // Advances by what actually arrived, so shorter replies only add more rounds. An empty
        // piece has to end the loop, since it would ask for the same offset forever.
        while (image.size() < 8 + 8129) {
            const QByteArray piece = cfgRead(quint16(image.size()), quint16(qMin(256, 8137 - image.size())));
            if (piece.isEmpty() || piece == "<bad reply>")
                return QByteArray();
            image += piece;
        }
        return image;
    }

    EmuMsg flash(const QByteArray &payload, quint16 replyLen = 0)
    {
        c->send(4, 1, 0, payload, replyLen);
        EmuMsg m;
        // With no reply at all the module is set to 0xFFFF, which program() rejects; the empty
        // payload gives status() its 0xEE.
        if (!c->next(&m))
            m.module = 0xFFFF;
        return m;
    }

    // Reads the status byte. The tests use bit 0x01 as busy and bit 0x02 as write enable; 0xEE
    // marks a bad reply and equals none of the full values they compare with.
    quint8 status()
    {
        const EmuMsg m = flash(QByteArray(1, '\x05'), 1);
        return m.payload.size() == 1 ? quint8(m.payload[0]) : 0xEE;
    }

    // Returns the data bytes confirmed, without the 4 bytes of opcode and address. 0 is a proper
    // refusal, -1 a bad reply.
    int program(quint32 addr, const QByteArray &data)
    {
        const EmuMsg m = flash(flashCmd(0x02, addr) + data);
        return m.module == 4 && m.kind == 1 ? m.len - 4 : -1;
    }

    QByteArray flashRead(quint32 addr, quint16 n)
    {
        const EmuMsg m = flash(flashCmd(0x03, addr), n);
        return m.payload;
    }

    // Each round is a status read, so it also uses up one of the polls that --busy-polls counts.
    // The deadline bounds the wait if the busy bit stays set.
    bool waitNotBusy()
    {
        const QDeadlineTimer by(StateWaitMs);
        while (!by.hasExpired()) {
            if (!(status() & 0x01))
                return true;
            QTest::qWait(2);
        }
        return false;
    }

private slots:
    void cleanup()
    {
        // The process is a member and outlives the test, so it must be stopped first or its exit
        // wouldn't be counted by the next line.
        emu.stop();
        QCOMPARE(EmuProcess::takeBadExits(), 0);
    }

    void cleanupTestCase()
    {
        delete c;
        c = nullptr;
    }

    void freshImageIsValid()
    {
        QVERIFY(start());
        const QByteArray image = readImage();
        QCOMPARE(image.size(), 8137);
        const uchar *p = reinterpret_cast<const uchar *>(image.constData());
        QCOMPARE(qFromLittleEndian<quint32>(p + 4), 8129u);
        QCOMPARE(qFromLittleEndian<quint32>(p), TCrc32(0x04C11DB7).calc(p + 8, 8129));
        // The closing 12-byte header. Its first two bytes, b1 1d, are 7601, the start of the last
        // record, and the next two are 8, where the chain begins. Byte 8 is the end type 15, and
        // ab is the XOR of the eleven bytes before it.
        QCOMPARE(image.mid(8125), QByteArray::fromHex("b11d080000000000 0f0000ab"));
        // Walk the chain: every header's FCS and data CRC hold.
        const TCrc16 crc16(0xFFFF, 0xFFFF, true, 0x8005);
        // The first record follows the 8-byte image header. In each record header, bytes 2-3 hold
        // the next record's offset, 4-5 the data length, 6-7 the data CRC, 8 the type and 11 the
        // XOR of bytes 0-10.
        int at = 8, records = 0;
        while (p[at + 8] != 15) {
            quint8 fcs = 0;
            for (int i = 0; i < 11; ++i)
                fcs ^= p[at + i];
            QCOMPARE(p[at + 11], fcs);
            const int len = qFromLittleEndian<quint16>(p + at + 4);
            QCOMPARE(qFromLittleEndian<quint16>(p + at + 6), crc16.calc(p + at + 12, unsigned(len)));
            // The stored link must equal the end of this record's data, so the records lie without
            // gaps and the walk can advance by length alone.
            QCOMPARE(int(qFromLittleEndian<quint16>(p + at + 2)), at + 12 + len);
            at += 12 + len;
            ++records;
        }
        QCOMPARE(records, 65);
        QCOMPARE(at, 8125);
        // The stamp record: format 257.
        QCOMPARE(qFromLittleEndian<quint16>(p + 20), quint16(257));
    }

    void cfgWriteReadBack()
    {
        QVERIFY(start());
        const QByteArray data = pattern(64, 3);
        QCOMPARE(cfgWrite(0x1000, data), 64);
        QCOMPARE(cfgRead(0x1000, 64), data);
        // The byte just below the written range is still zero, so the write didn't begin one byte
        // too early.
        QCOMPARE(cfgRead(0x0FFF, 1), QByteArray(1, '\0'));
        // A second connection sees what the first wrote.
        EmuClient other;
        QVERIFY(other.connectTo(emu.port));
        QVERIFY(other.login());
        other.send(5, 0, 0, offset16(0x1010), 4);
        EmuMsg m;
        QVERIFY(other.next(&m));
        QCOMPARE(m.payload, data.mid(16, 4));
    }

    void cfgWritePieces_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("confirmed");
        QTest::newRow("whole block") << 0x2000 << 64 << 64;
        QTest::newRow("inside a block") << 0x2064 << 28 << 28;
        QTest::newRow("last image piece") << 8128 << 9 << 9;
        // 0x203C is 60 bytes into its 64-byte block, so 4 of the 10 bytes fit. A write stops at
        // the block's end, and the sender has to continue from there.
        QTest::newRow("crossing a block") << 0x203C << 10 << 4;
        QTest::newRow("longer than a block") << 0x2000 << 65 << 64;
        // The memory has 32768 bytes, so of two bytes at 32767 just the first has a place.
        QTest::newRow("end of memory") << 32767 << 2 << 1;
        QTest::newRow("one byte") << 0x2001 << 1 << 1;
    }

    void cfgWritePieces()
    {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(int, confirmed);
        QVERIFY(start());
        const QByteArray before = cfgRead(quint16(offset), quint16(size));
        const QByteArray data = pattern(size, 11);
        QCOMPARE(cfgWrite(quint16(offset), data), confirmed);
        const QByteArray after = cfgRead(quint16(offset), quint16(size));
        QCOMPARE(after.left(confirmed), data.left(confirmed));
        QCOMPARE(after.mid(confirmed), before.mid(confirmed)); // nothing beyond the confirmed part
    }

    void cfgReadSizes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("got");
        QTest::newRow("256") << 0 << 256 << 256;
        QTest::newRow("one") << 5 << 1 << 1;
        QTest::newRow("more than 256") << 0 << 300 << 256;
        // 32768 - 32700 = 68 bytes are left, and the read is cut to them. An offset past the end
        // gives an empty but well-formed reply.
        QTest::newRow("at the end") << 32700 << 256 << 68;
        QTest::newRow("past the end") << 40000 << 10 << 0;
        QTest::newRow("nothing asked") << 0 << 0 << 0;
    }

    void cfgReadSizes()
    {
        QFETCH(int, offset);
        QFETCH(int, asked);
        QFETCH(int, got);
        QVERIFY(start());
        QCOMPARE(cfgRead(quint16(offset), quint16(asked)).size(), got);
    }

    void shortAnswers()
    {
        QVERIFY(start({QStringLiteral("--short"), QStringLiteral("10")}));
        QCOMPARE(cfgRead(0, 100).size(), 90);
        // Reads lose 10 bytes as well, so 74 are asked for to get 64 back. That keeps bytes 54 to
        // 63, the part the write must leave alone, within the reply.
        const QByteArray before = cfgRead(0x3000, 64 + 10);
        QCOMPARE(cfgWrite(0x3000, pattern(64, 1)), 54);
        QCOMPARE(cfgRead(0x3000, 64 + 10).mid(54, 10), before.mid(54, 10));
        // Only the listed steps: with reads off the list they are whole again.
        QVERIFY(emu.command(QStringLiteral("set short-on cfg-write")));
        QCOMPARE(cfgRead(0, 100).size(), 100);
    }

    void memoryFileKeepsWrites()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("memory.bin"));
        QVERIFY(start({QStringLiteral("--memory"), path}));
        const QByteArray image = readImage();
        QCOMPARE(cfgWrite(0x4000, pattern(32, 5)), 32);
        // The memory is written to the file when the emulator stops, so the file can't be checked
        // before this.
        emu.stop();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        QCOMPARE(saved.size(), 32768);
        QCOMPARE(saved.mid(0x4000, 32), pattern(32, 5));
        QCOMPARE(saved.left(8137), image);
        f.close();

        QVERIFY(start({QStringLiteral("--memory"), path}));
        QCOMPARE(cfgRead(0x4000, 32), pattern(32, 5));
        QCOMPARE(readImage(), image); // the old image, not a new stamp
        emu.stop(); // saves into the folder, before it goes
    }

    void saveAndLoadCommands()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("copy.bin"));
        QVERIFY(start());
        QCOMPARE(cfgWrite(0x5000, pattern(16, 1)), 16);
        QVERIFY(emu.command(QStringLiteral("save ") + path));
        // Overwrites the saved bytes, so that pattern 1 can come back only from the loaded file.
        QCOMPARE(cfgWrite(0x5000, pattern(16, 2)), 16);
        QVERIFY(emu.command(QStringLiteral("load ") + path));
        QCOMPARE(cfgRead(0x5000, 16), pattern(16, 1));
        QVERIFY(!emu.command(QStringLiteral("save"))); // no --memory file
        QVERIFY(!emu.command(QStringLiteral("load ") + dir.filePath(QStringLiteral("missing.bin"))));
    }

    void memoryFileTooLarge()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte more than the memory's 32768, the smallest size that must be refused.
        f.write(QByteArray(32769, '\0'));
        f.close();
        QProcess p;
        p.start(QStringLiteral(EMULATOR_PATH), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--settings"),
                                                settingsPath(), QStringLiteral("--memory"), path});
        QVERIFY(p.waitForFinished(StateWaitMs));
        QCOMPARE(p.exitCode(), 2);
    }

    void damagedImages_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("crc32") << QStringLiteral("crc32");
        QTest::newRow("fcs") << QStringLiteral("fcs");
        QTest::newRow("type") << QStringLiteral("type");
        QTest::newRow("length") << QStringLiteral("length");
        QTest::newRow("header-length") << QStringLiteral("header-length");
    }

    void damagedImages()
    {
        QFETCH(QString, mode);
        QVERIFY(start());
        QVERIFY(emu.command(QStringLiteral("image ") + mode));
        const QByteArray header = cfgRead(0, 8);
        const uchar *h = reinterpret_cast<const uchar *>(header.constData());
        // Here the length field itself is beyond the memory size, so the row checks that field and
        // ends before the checks that rely on an image of normal length.
        if (mode == QLatin1String("header-length")) {
            QVERIFY(qFromLittleEndian<quint32>(h + 4) > 32768);
            return;
        }
        const QByteArray image = readImage();
        QCOMPARE(image.size(), 8137);
        const uchar *p = reinterpret_cast<const uchar *>(image.constData());
        const bool crcOk = qFromLittleEndian<quint32>(p) == TCrc32(0x04C11DB7).calc(p + 8, 8129);
        // Every other kind of damage keeps a matching CRC-32, so a reader gets past that check and
        // has to find the fault in the records themselves.
        QCOMPARE(crcOk, mode != QLatin1String("crc32"));
        quint8 fcs = 0;
        for (int i = 0; i < 11; ++i)
            fcs ^= p[8 + i];
        QCOMPARE(p[8 + 11] == fcs, mode != QLatin1String("fcs"));
        QCOMPARE(p[8 + 8] == 16, mode == QLatin1String("type"));
        if (mode == QLatin1String("length")) {
            // Start of the last record before the end header. Undamaged it has 8125 - 7601 - 12 =
            // 512 data bytes; the damaged length has to reach past the whole image.
            const int last = 7601;
            QCOMPARE(p[last + 8], quint8(14));
            QVERIFY(last + 12 + qFromLittleEndian<quint16>(p + last + 4) > 8137);
        }
        // Back to a good image.
        QVERIFY(emu.command(QStringLiteral("image none")));
        const QByteArray good = readImage();
        const uchar *g = reinterpret_cast<const uchar *>(good.constData());
        QCOMPARE(qFromLittleEndian<quint32>(g), TCrc32(0x04C11DB7).calc(g + 8, 8129));
    }

    void flashModeAndStatus()
    {
        QVERIFY(start());
        c->send(4, 0, 0, QByteArray(1, '\0'));
        EmuMsg m;
        QVERIFY(c->next(&m));
        QCOMPARE(m.module, quint16(4));
        QCOMPARE(m.kind, quint8(0));
        QCOMPARE(m.len, quint16(1));
        QCOMPARE(m.replyLen, quint16(0));
        QVERIFY(emu.waitLine(QStringLiteral("flash-mode 0")));
        QCOMPARE(status(), quint8(0x00));
        m = flash(QByteArray(1, '\x06'));
        QCOMPARE(m.kind, quint8(1));
        QCOMPARE(m.replyLen, quint16(0));
        QCOMPARE(status(), quint8(0x02));
    }

    void flashEraseProgramRead()
    {
        QVERIFY(start({QStringLiteral("--erase-ms"), QStringLiteral("0"), QStringLiteral("--program-ms"),
                       QStringLiteral("0")}));
        QCOMPARE(flashRead(0, 16), QByteArray(16, char(0xFF)));
        // Without write enable nothing is programmed.
        QCOMPARE(program(0, QByteArray(16, '\0')), 0);
        QCOMPARE(flashRead(0, 16), QByteArray(16, char(0xFF)));

        flash(QByteArray(1, '\x06'));
        const QByteArray a = pattern(256, 9);
        QCOMPARE(program(0x100, a), 256);
        QVERIFY(waitNotBusy());
        QCOMPARE(status() & 0x02, 0); // write enable cleared
        QCOMPARE(flashRead(0x100, 256), a);

        // Programming again without an erase only clears bits.
        flash(QByteArray(1, '\x06'));
        const QByteArray b = pattern(256, 77);
        QCOMPARE(program(0x100, b), 256);
        QVERIFY(waitNotBusy());
        QByteArray anded(256, '\0');
        for (int i = 0; i < 256; ++i)
            anded[i] = char(a[i] & b[i]);
        QCOMPARE(flashRead(0x100, 256), anded);

        // Sector erase brings the 4 KiB back to 0xFF, and only those.
        flash(QByteArray(1, '\x06'));
        // A marker in the next sector, to show that the erase below stops at the sector's end.
        QCOMPARE(program(0x1000, QByteArray(4, '\0')), 4);
        QVERIFY(waitNotBusy());
        flash(QByteArray(1, '\x06'));
        // The address is inside the sector, not at its start, yet the whole range from 0 to 0xFFF
        // is erased.
        const EmuMsg e = flash(flashCmd(0x20, 0x0123));
        QCOMPARE(e.len, quint16(4));
        QCOMPARE(e.replyLen, quint16(0));
        QVERIFY(waitNotBusy());
        QCOMPARE(flashRead(0x100, 256), QByteArray(256, char(0xFF)));
        QCOMPARE(flashRead(0x1000, 4), QByteArray(4, '\0'));
    }

    void flashPageCrossing()
    {
        QVERIFY(start({QStringLiteral("--program-ms"), QStringLiteral("0")}));
        flash(QByteArray(1, '\x06'));
        // The 256-byte page ends at 0x200, 16 bytes after 0x1F0. The other 16 bytes are left
        // unconfirmed and the next page keeps its 0xFF.
        QCOMPARE(program(0x1F0, QByteArray(32, '\0')), 16);
        QVERIFY(waitNotBusy());
        QCOMPARE(flashRead(0x1F0, 32), QByteArray(16, '\0') + QByteArray(16, char(0xFF)));
    }

    void flashBusyPolls()
    {
        QVERIFY(start({QStringLiteral("--busy-polls"), QStringLiteral("3"), QStringLiteral("--erase-ms"),
                       QStringLiteral("0")}));
        flash(QByteArray(1, '\x06'));
        flash(flashCmd(0x20, 0));
        QCOMPARE(status(), quint8(0x01));
        // While busy, a write enable is ignored.
        flash(QByteArray(1, '\x06'));
        QCOMPARE(status(), quint8(0x01));
        QCOMPARE(status(), quint8(0x01));
        // Three polls reported busy and the fourth is free. A write enable accepted during the
        // erase would show here as 0x02.
        QCOMPARE(status(), quint8(0x00));
    }

    void flashBusyTime()
    {
        // An erase time far longer than the test, so the flash is certain to be busy at the checks
        // below.
        QVERIFY(start({QStringLiteral("--erase-ms"), QStringLiteral("60000")}));
        flash(QByteArray(1, '\x06'));
        flash(flashCmd(0x20, 0));
        QCOMPARE(status() & 0x01, 1);
        flash(QByteArray(1, '\x06'));
        QCOMPARE(program(0, QByteArray(1, '\0')), 0); // refused while busy
    }

    void flashSizeAndReads()
    {
        QVERIFY(start({QStringLiteral("--flash-size"), QStringLiteral("8192")}));
        // 8192 - 8100 = 92 bytes remain before the end of this smaller flash; a read doesn't wrap
        // round to address 0.
        QCOMPARE(flashRead(8100, 256).size(), 92);
        QCOMPARE(flashRead(8192, 16).size(), 0);
        QCOMPARE(flashRead(0, 300).size(), 256);
        // The capacity code is an exponent of two, and 5000 isn't a power of two, so no code could
        // report it.
        QVERIFY(!emu.command(QStringLiteral("set flash-size 5000")));
        // Identification: maker, type, capacity code 13 (8192 = 2^13).
        QCOMPARE(flash(QByteArray(1, '\x9F'), 3).payload, QByteArray("\xEF\x40\x0D", 3));
    }

    void uploadLikeTheTerminal()
    {
        // 300 bytes: erase sector 0, program 256 + 44, read back 256 + 44.
        QVERIFY(start());
        const QByteArray file = pattern(300, 42);
        c->send(4, 0, 0, QByteArray(1, '\0'));
        EmuMsg m;
        QVERIFY(c->next(&m));
        quint32 addr = 0;
        bool erased = false;
        while (addr < quint32(file.size())) {
            QVERIFY(waitNotBusy());
            flash(QByteArray(1, '\x06'));
            // At a sector start the first pass erases and returns to the top with the address
            // unchanged. The flag makes the second pass program there; without it the loop would
            // erase the same sector forever.
            if (addr % 4096 == 0 && !erased) {
                flash(flashCmd(0x20, addr));
                erased = true;
                continue;
            }
            erased = false;
            // Takes the smaller of the bytes left and the room in the page. At address 0 that is
            // min(300, 256) = 256, at 256 it is min(44, 256) = 44, so no program crosses a page.
            const int n = int(qMin<quint32>(quint32(file.size()) - addr, 256 - addr % 256));
            const int done = program(addr, file.mid(int(addr), n));
            QCOMPARE(done, n);
            addr += quint32(done);
        }
        // The last program may still be running, and a write in progress has to finish before the
        // mode changes and the data is read back.
        QVERIFY(waitNotBusy());
        c->send(4, 0, 0, QByteArray(1, '\1'));
        QVERIFY(c->next(&m));
        QCOMPARE(flashRead(0, 256) + flashRead(256, 44), file);
    }
};

QTEST_GUILESS_MAIN(TstEmulatorDevice)
#include "tst_emulator_device.moc"
