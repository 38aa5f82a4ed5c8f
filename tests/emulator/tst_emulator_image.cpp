// The emulator's own configuration image builder and its damaged images.

#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "emulator/temudefaults.h"
#include "emulator/temuimage.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"

#include <QTest>
#include <QtEndian>

namespace {
// Reads without a bounds check, so at + 2 must not pass the end of b. Offsets count from the start
// of the image, not from the first record.
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// The check byte of a record header is the XOR of its first 11 bytes; the twelfth, at + 11, stores
// the result and stays out of the sum.
quint8 fcsOf(const QByteArray &b, int at)
{
    quint8 f = 0;
    for (int i = 0; i < 11; ++i)
        f ^= quint8(b[at + i]);
    return f;
}
} // namespace

// Checks the configuration image builder by fixed byte positions, by agreement with the terminal's
// own writer and reader, and by damage applied on purpose. A 7200-byte record goes through
// EmuImage::build and comes out as a CRC32 and a length, followed by a chain of records that the
// tests walk and compare with their source. The default record is checked at fixed offsets, and
// default images, sound or damaged, go to TCfgImage for its verdict. Functions ending in _data
// supply the rows for the test of the same name; the tests share no state.
class TstEmulatorImage : public QObject
{
    Q_OBJECT

private slots:
    // Pins the layout for a fixed time, since build writes the time into the image. The 8137 bytes
    // are 4 of CRC32, 4 of length and 8129 of records; the CRC covers the records alone.
    void anchors()
    {
        TDevCfg cfg;
        const QByteArray image = EmuImage::build(cfg, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(image.size(), 8137);
        QCOMPARE(qFromLittleEndian<quint32>(image.constData() + 4), 8129u);
        QCOMPARE(qFromLittleEndian<quint32>(image.constData()),
                 TCrc32(0x04C11DB7).calc(image.constData() + 8, 8129));
        // The stamp record at 8: previous 8, next 32, 12 bytes, type 0.
        QCOMPARE(u16(image, 8), quint16(8));
        // The link to the next record is an offset in the whole image: 8 + 12 of header + 12 of
        // payload = 32.
        QCOMPARE(u16(image, 10), quint16(32));
        QCOMPARE(u16(image, 12), quint16(12));
        // Bytes 16 to 19 are type, index, sub-index and check byte of the first record; the first
        // three are 0 here.
        QCOMPARE(image.mid(16, 4), QByteArray(3, '\0') + QByteArray(1, char(fcsOf(image, 8))));
        // The stamp went into the record and into the image.
        QCOMPARE(qFromLittleEndian<quint16>(cfg.data() + 112), quint16(257));
        QCOMPARE(qFromLittleEndian<quint16>(cfg.data() + 116), quint16(2026));
        // Month, day, hour, minute and second follow the year, one byte each.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(cfg.data()) + 118, 5), QByteArray("\3\4\5\6\7"));
        QCOMPARE(image.mid(20, 12), QByteArray(reinterpret_cast<const char *>(cfg.data()) + 112, 12));
        // The board text record at 7601, the end record at 8125.
        QCOMPARE(int(quint8(image[7601 + 8])), 14);
        // 512 bytes of text behind a 12-byte header end at 7601 + 12 + 512 = 8125, where the end
        // record starts.
        QCOMPARE(u16(image, 7601 + 4), quint16(512));
        // The end record has no payload. Its previous link is 0x1db1 = 7601, its next link leads
        // back to 8, its type is 15, and its check byte is b1 ^ 1d ^ 08 ^ 0f = ab.
        QCOMPARE(image.mid(8125), QByteArray::fromHex("b11d0800000000000f0000ab"));
    }

    // Walks the chain from the first record to the end record, checking links and checksums, then
    // compares a few payloads with the record they came from.
    void recordsCarryTheirSections()
    {
        TDevCfg cfg;
        // Neighbouring bytes differ under this pattern, so a payload taken from a shifted offset
        // shows up. The bytes below 112 are left alone.
        for (int i = 112; i < 7200; ++i)
            cfg.data()[i] = quint8(i * 31 + 7);
        // Taken before build, which writes its stamp into cfg, so that the payloads are compared
        // with the input and not with what build left behind.
        TDevCfg copy = cfg;
        const QByteArray image = EmuImage::build(cfg, QDateTime::currentDateTime());
        const TCrc16 crc16(0xFFFF, 0xFFFF, true, 0x8005);
        // The first record names itself as its predecessor, so previous starts at 8 as well.
        int at = 8, previous = 8, count = 0;
        while (quint8(image[at + 8]) != 15) {
            QCOMPARE(quint8(image[at + 11]), fcsOf(image, at));
            QCOMPARE(int(u16(image, at)), previous);
            const int len = u16(image, at + 4);
            // This checksum covers the payload only; the header has its own check byte.
            QCOMPARE(u16(image, at + 6), crc16.calc(image.constData() + at + 12, unsigned(len)));
            previous = at;
            at += 12 + len;
            // previous now holds the record just checked, and its next link must agree with the
            // position worked out from its length.
            QCOMPARE(int(u16(image, previous + 2)), at);
            ++count;
        }
        QCOMPARE(count, 65);
        // Spot checks against the record table: the network settings, a DM
        // block of port 2 and the user record.
        auto find = [&](int type, int index, int sub) {
            // Stops at the end record, so type 15 itself cannot be found. Records start at 8,
            // which leaves -1 free to mean absent.
            for (int p = 8; quint8(image[p + 8]) != 15; p += 12 + u16(image, p + 4))
                if (quint8(image[p + 8]) == type && quint8(image[p + 9]) == index && quint8(image[p + 10]) == sub)
                    return p;
            return -1;
        };
        const auto section = [&](int offset, int len) {
            return QByteArray(reinterpret_cast<const char *>(copy.data()) + offset, len);
        };
        int p = find(9, 0, 0);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 84), section(3020, 84));
        p = find(8, 1, 2);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 200), section(1576 + 260, 200));
        p = find(9, 3, 2);
        QVERIFY(p > 0);
        // These 180 bytes are the tail of the 200 checked above: 1836 + 20 = 1856, and both end at
        // 2036. The image carries them twice, under two types.
        QCOMPARE(image.mid(p + 12, 180), section(1576 + 280, 180));
        p = find(13, 0, 0);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 65), section(6620, 65));
        QCOMPARE(find(8, 0, 127), -1); // the test block is never written
    }

    void sameAsTheTerminalBuilds()
    {
        // The terminal's writer and the emulator's builder are written apart;
        // for the same record and time they must give the same bytes.
        TDevCfg a;
        for (int i = 0; i < 7200; ++i)
            a.data()[i] = quint8(i * 13 + 1);
        // Copied before either build, so both writers start from the same bytes.
        TDevCfg b = a;
        const QDateTime when(QDate(2025, 12, 31), QTime(23, 59, 58));
        QCOMPARE(EmuImage::build(a, when), TCfgImage::build(b.data(), when));
        // Both calls also stamp the record they are given, and the records must still agree
        // afterwards.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(a.data()), 7200),
                 QByteArray(reinterpret_cast<const char *>(b.data()), 7200));
    }

    // The default configuration the emulator starts with, at places the
    // record layouts fix, for serial number 17 and a known account cipher.
    void defaultRecord_data()
    {
        // Each row gives an offset in the record and the bytes expected from there on, in hex.
        QTest::addColumn<int>("at");
        QTest::addColumn<QByteArray>("hex");
        // 248 digits stand for 124 zero bytes, which takes in the stamp at 112 that build fills
        // later.
        QTest::newRow("descriptor and stamp left to others") << 0 << QByteArray(124 * 2, '0');
        QTest::newRow("codec registers") << 124
                                         << QByteArray("0000018002006500660204" "2c057c06740b0103a3070a08c009000c5025e0260628802a4a2b002c00");
        QTest::newRow("codec input port 2") << 182 << QByteArray("1678" "12ff" "1080" "1e80" "1faa" "6990" "6a90" "2344" "1d20");
        QTest::newRow("output 2 of port 2") << 230 << QByteArray("39763876367635763a00");
        QTest::newRow("recorder") << 240 << QByteArray("3c983d983f9840984109" "43004400460047004800");
        QTest::newRow("port 1 head: off") << 260 << QByteArray("08004a01000000000098");
        QTest::newRow("port 2 DM block") << 1576 + 260 << QByteArray("0e0001");
        QTest::newRow("port 2 IO names") << 1576 + 666 + 18 << QByteArray("4300680030003a0020001a0430043d0430043b04200031003600");
        QTest::newRow("encoder 3") << 2932 + 30 << QByteArray("00000c000100003f003f");
        QTest::newRow("vox 0") << 2892 << QByteArray("00008f02020021001900");
        QTest::newRow("decoder 7: 60 ms") << 2972 + 42 << QByteArray("00003c000000");
        QTest::newRow("ARP hold, network name") << 3020 << QByteArray("78005a3734302d3030313700");
        QTest::newRow("DHCP and DNS") << 3020 + 66 << QByteArray("43000a000000000000003500050001");
        // The twelve channels take 292 bytes each from 3104, so channel 11 starts at 3104 + 3212 =
        // 6316 and the next section at 6608.
        QTest::newRow("channel 0: DHCP, data streams") << 3104 + 16 << QByteArray("40027f004400000000003a753a753a753a753a75");
        QTest::newRow("channel 11: monitor stream") << 3104 + 292 * 11 + 36 << QByteArray("9475");
        QTest::newRow("channel 11: service TCP server") << 3104 + 292 * 11 + 248 + 24
                                                       << QByteArray("8813e8031900e8030a00881332008813" "0500");
        QTest::newRow("switch, PHY, account flags") << 6608 << QByteArray("0202020202020202" "00000500" "01");
        QTest::newRow("empty description") << 6685 << QByteArray("0000000000000000");
        QTest::newRow("last bytes") << 7197 << QByteArray("000000");
    }

    void defaultRecord()
    {
        QFETCH(int, at);
        QFETCH(QByteArray, hex);
        TCipherParams cipher{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0x9E3779B9, 32};
        const QByteArray record = EmuDefaults::record(17, &cipher, QStringLiteral("80716"));
        QCOMPARE(record.size(), 7200);
        const QByteArray want = QByteArray::fromHex(hex);
        // Compared as hex so that a failure prints readable bytes. A record that ended too early
        // would give a shorter string and fail too.
        QCOMPARE(record.mid(at, want.size()).toHex(), want.toHex());
    }

    // The account's name and password read back with its cipher; the text
    // fields' filler is drawn anew for every record.
    void defaultAccountAndFiller()
    {
        TCipherParams cipher{{16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0x12345678, 16};
        const QByteArray a = EmuDefaults::record(0, &cipher, QStringLiteral("80716"));
        const QByteArray b = EmuDefaults::record(0, &cipher, QStringLiteral("80716"));
        TXtea x(cipher.key, cipher.delta, cipher.rounds);
        // The account is a flag byte at 6620, the name at 6621 and the password at 6653, 32
        // enciphered bytes each, ending at 6685.
        QByteArray name(32, '\0');
        QByteArray password(32, '\0');
        x.decrypt(a.constData() + 6621, name.data(), 32);
        x.decrypt(a.constData() + 6653, password.data(), 32);
        // The explicit length keeps the zeros after the name in the comparison; without it the
        // literal would end at the first one.
        QCOMPARE(name.left(8), QByteArray("admin\0\0\0", 8));
        QCOMPARE(password.left(8), QByteArray("80716\0\0\0", 8));
        // Both records were made from the same arguments, so a difference past the first 8 bytes
        // can come only from the filler.
        QVERIFY(a.mid(6621 + 8, 24) != b.mid(6621 + 8, 24));
        QVERIFY(a.mid(6685 + 8, 504) != b.mid(6685 + 8, 504));
        // Without a cipher the account keeps its flags alone.
        QCOMPARE(EmuDefaults::record(0, nullptr, QString()).mid(6620, 65), QByteArray(1, '\1') + QByteArray(64, '\0'));
    }

    void terminalReadsTheImages_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("lengthOk");
        QTest::addColumn<bool>("checkOk");
        QTest::addColumn<bool>("parseOk");
        QTest::newRow("none") << QStringLiteral("none") << true << true << true;
        // The three flags follow the order of the terminal's checks: length, checksum, then
        // records. Damage to the checksum alone leaves the records readable.
        QTest::newRow("crc32") << QStringLiteral("crc32") << true << false << true;
        // For this row and the two below the CRC32 has to match the damaged bytes, so that only
        // parsing can catch the fault.
        QTest::newRow("fcs") << QStringLiteral("fcs") << true << true << false;
        QTest::newRow("type") << QStringLiteral("type") << true << true << false;
        QTest::newRow("length") << QStringLiteral("length") << true << true << false;
        // The test returns after the length check, so the last two values of this row are not
        // used.
        QTest::newRow("header-length") << QStringLiteral("header-length") << false << false << true;
    }

    void terminalReadsTheImages()
    {
        QFETCH(QString, fault);
        QFETCH(bool, lengthOk);
        QFETCH(bool, checkOk);
        QFETCH(bool, parseOk);
        EmuImage::Fault f;
        QVERIFY(EmuImage::faultFromName(fault, &f));
        const QByteArray image = EmuImage::defaultImage(f);
        const quint32 crc = qFromLittleEndian<quint32>(image.constData());
        const quint32 length = qFromLittleEndian<quint32>(image.constData() + 4);
        QCOMPARE(TCfgImage::lengthValid(length), lengthOk);
        // Without a valid length there is no telling where the stream ends, so the later checks
        // have nothing to work on.
        if (!lengthOk)
            return;
        const QByteArray stream = image.mid(8, int(length));
        QCOMPARE(TCfgImage::check(crc, length, stream, nullptr), checkOk);
        QByteArray block(CfgMap::BlockSize, '\0');
        QStringList log;
        QCOMPARE(TCfgImage::parse(stream, reinterpret_cast<quint8 *>(block.data()), &log), parseOk);
        // A failed parse must leave a reason in the log, and a good one must leave it empty.
        QCOMPARE(log.isEmpty(), parseOk);
    }

    void faults()
    {
        const QByteArray good = EmuImage::defaultImage(EmuImage::NoFault);
        for (const char *name : {"crc32", "fcs", "type", "length", "header-length"}) {
            EmuImage::Fault f;
            QVERIFY(EmuImage::faultFromName(QLatin1String(name), &f));
            QByteArray bad = good;
            // Works in place and must change the bytes but not the size.
            EmuImage::corrupt(bad, f);
            QVERIFY2(bad != good, name);
            QCOMPARE(bad.size(), good.size());
        }
        EmuImage::Fault f;
        QVERIFY(!EmuImage::faultFromName(QStringLiteral("nonsense"), &f));
    }
};

QTEST_GUILESS_MAIN(TstEmulatorImage)
#include "tst_emulator_image.moc"
