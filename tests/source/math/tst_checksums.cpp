/*
 * Runs three kinds of check on the CRC-16, CRC-32 and MD5 classes: fixed check values, comparison
 * with slow bitwise CRCs or Qt's own functions on generated data, and the same data fed whole and
 * in pieces. The helpers in the unnamed namespace supply the reference results and the two named
 * CRC-16 parameter sets, so a wrong constant there shifts several tests at once. TCrc16 and TMd5
 * carry a running state between update calls, and the later tests pin down when it is kept, reset
 * or left alone. Test data comes from randomBytes with seeds derived from the lengths or written
 * as constants.
 */
#include "source/math/tcrc.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"
#include "source/math/tmd5.h"
#include "tests/harness/randombytes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Bit-by-bit reference CRCs, written straight from the definitions, to check
// the table-driven classes against on arbitrary data.
quint16 refCrc16(const QByteArray &d, quint16 init, quint16 xorOut, bool reflected, quint16 poly)
{
    quint16 r = init;
    // The reflected form shifts right, so the polynomial has to be bit-reversed first: 0x8005 has
    // bits 15, 2 and 0, which become bits 0, 13 and 15, giving 0xA001. Callers pass the normal
    // form in both cases.
    quint16 rpoly = 0;
    for (int k = 0; k < 16; ++k)
        if (poly & (1u << k))
            rpoly |= quint16(1u << (15 - k));
    for (char ch : d) {
        const quint8 b = quint8(ch);
        // Reflected input meets the register at its low end and the bit shifted out is bit 0.
        if (reflected) {
            r ^= b;
            for (int k = 0; k < 8; ++k)
                r = (r & 1) ? quint16((r >> 1) ^ rpoly) : quint16(r >> 1);
        } else {
            // Without reflection the byte enters at the top and bit 15 is shifted out. The cast to
            // quint16 drops the carry, which is why poly has no x^16 term.
            r ^= quint16(b << 8);
            for (int k = 0; k < 8; ++k)
                r = (r & 0x8000) ? quint16((r << 1) ^ poly) : quint16(r << 1);
        }
    }
    return quint16(r ^ xorOut);
}

// 0xEDB88320 is the bit reversal of 0x04C11DB7, the value the tests pass to TCrc32. The register
// starts as all ones and is complemented at the end, so empty input gives 0, as in the "CRC-32
// empty" row.
quint32 refCrc32(const QByteArray &d)
{
    quint32 r = 0xFFFFFFFFu;
    for (char ch : d) {
        r ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            r = (r & 1) ? ((r >> 1) ^ 0xEDB88320u) : (r >> 1);
    }
    return ~r;
}

// toHex writes lower-case digits, so expected values in the table must be lower case as well.
QString md5Hex(const QByteArray &d)
{
    TMd5 md5;
    md5.update(d.constData(), unsigned(d.size()));
    quint8 digest[16];
    md5.final(digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 16).toHex());
}

// Arguments come in the same order as in refCrc16: start value, final XOR, reflected, polynomial.
// The polynomial is given unreflected even though the CRC is reflected.
TCrc16 crcUsb()
{
    return TCrc16(0xFFFF, 0xFFFF, true, 0x8005);
}

TCrc16 crcIbm3740()
{
    return TCrc16(0xFFFF, 0x0000, false, 0x1021);
}

} // namespace

// Qt Test runs the private slots as tests. A slot with the _data suffix is called before its
// partner and fills the rows that QFETCH reads, so the pair must keep matching names.
class TstChecksums : public QObject
{
    Q_OBJECT
private slots:
    void checkValues_data();
    void checkValues();
    void againstReference_data();
    void againstReference();
    void crc16Pieces();
    void crc16ResetAndResult();
    void crc32Complement();
    void md5Pieces_data();
    void md5Pieces();
    void md5FinalResets();
    void md5AgainstQt();
};

// One table of published check values, through every calculator.
void TstChecksums::checkValues_data()
{
    // Column names and types must match the QFETCH calls in checkValues. The plain string literals
    // in the rows are stored as QString.
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    const QByteArray empty;
    const QByteArray abc("abc");
    const QByteArray check("123456789");

    // These rows hold the USB values with the two bytes exchanged: "abc" gives b6a8 here and a8b6
    // below.
    QTest::newRow("TCrc::calc empty") << "swapped-usb" << empty << "0000";
    QTest::newRow("TCrc::calc abc") << "swapped-usb" << abc << "b6a8";
    QTest::newRow("TCrc::calc 123456789") << "swapped-usb" << check << "c8b4";

    QTest::newRow("CRC-16/USB empty") << "usb" << empty << "0000";
    QTest::newRow("CRC-16/USB abc") << "usb" << abc << "a8b6";
    QTest::newRow("CRC-16/USB 123456789") << "usb" << check << "b4c8";

    QTest::newRow("CRC-16/XMODEM empty") << "xmodem" << empty << "0000";
    QTest::newRow("CRC-16/XMODEM abc") << "xmodem" << abc << "9dd6";
    QTest::newRow("CRC-16/XMODEM 123456789") << "xmodem" << check << "31c3";

    // With no final XOR, empty input returns the start value ffff. The USB variant XORs the same
    // start value with 0xFFFF and gives 0000.
    QTest::newRow("CRC-16/IBM-3740 empty") << "ibm3740" << empty << "ffff";
    QTest::newRow("CRC-16/IBM-3740 abc") << "ibm3740" << abc << "514a";
    QTest::newRow("CRC-16/IBM-3740 123456789") << "ibm3740" << check << "29b1";

    QTest::newRow("CRC-32 empty") << "crc32" << empty << "00000000";
    QTest::newRow("CRC-32 abc") << "crc32" << abc << "352441c2";
    QTest::newRow("CRC-32 123456789") << "crc32" << check << "cbf43926";

    QTest::newRow("MD5 empty") << "md5" << empty << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("MD5 a") << "md5" << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("MD5 abc") << "md5" << abc << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("MD5 123456789") << "md5" << check << "25f9e794323b453885f5181f1b624d0b";
    QTest::newRow("MD5 message digest") << "md5" << QByteArray("message digest")
                                        << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("MD5 a-z") << "md5" << QByteArray("abcdefghijklmnopqrstuvwxyz")
                             << "c3fcd3d76192e4007dfb496cca67e13b";
    // After 62 bytes there is no room left in the 64-byte block for the 0x80 byte and the 8-byte
    // length, so the padding runs into a second block.
    QTest::newRow("MD5 62 characters")
        << "md5" << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
        << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("MD5 80 digits") << "md5" << QByteArray("1234567890").repeated(8)
                                   << "57edf4a22be3c955ac49da2e2107b67a";
}

void TstChecksums::checkValues()
{
    QFETCH(QString, algorithm);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);

    const char *p = input.constData();
    const unsigned n = unsigned(input.size());
    QString got;
    // The format pads with leading zeros, so a zero CRC compares as "0000".
    if (algorithm == QLatin1String("swapped-usb")) {
        got = QString::asprintf("%04x", TCrc().calc(p, n));
    } else if (algorithm == QLatin1String("xmodem")) {
        got = QString::asprintf("%04x", TCrc().calcXmodem(p, n));
    } else if (algorithm == QLatin1String("usb")) {
        got = QString::asprintf("%04x", crcUsb().calc(p, n));
    } else if (algorithm == QLatin1String("ibm3740")) {
        got = QString::asprintf("%04x", crcIbm3740().calc(p, n));
    } else if (algorithm == QLatin1String("crc32")) {
        got = QString::asprintf("%08x", TCrc32(0x04C11DB7).calc(p, n));
    } else if (algorithm == QLatin1String("md5")) {
        got = md5Hex(input);
    } else {
        // A misspelled algorithm name in a row stops here and does not go on to compare an empty
        // string.
        QFAIL("unknown algorithm");
    }
    QCOMPARE(got, expected);
}

void TstChecksums::againstReference_data()
{
    QTest::addColumn<int>("length");
    for (int n : {1, 2, 7, 63, 64, 65, 255, 1000, 7216})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TstChecksums::againstReference()
{
    QFETCH(int, length);
    // The product wraps modulo 2^32. The multiplier is odd, so different lengths still get
    // different seeds.
    const QByteArray d = randomBytes(length, quint32(length) * 2654435761u);
    const unsigned n = unsigned(d.size());
    const quint16 usb = refCrc16(d, 0xFFFF, 0xFFFF, true, 0x8005);
    QCOMPARE(crcUsb().calc(d.constData(), n), usb);
    // TCrc::calc is the same CRC with its two bytes exchanged.
    QCOMPARE(TCrc().calc(d.constData(), n), quint16((usb >> 8) | (usb << 8)));
    QCOMPARE(TCrc().calcXmodem(d.constData(), n), refCrc16(d, 0, 0, false, 0x1021));
    QCOMPARE(crcIbm3740().calc(d.constData(), n), refCrc16(d, 0xFFFF, 0, false, 0x1021));
    // Other parameter sets go through the same builders.
    QCOMPARE(TCrc16(0x1D0F, 0x5555, false, 0x8BB7).calc(d.constData(), n),
             refCrc16(d, 0x1D0F, 0x5555, false, 0x8BB7));
    // This parameter set is the ISO 3309 CRC, so Qt's qChecksum serves as a reference that does
    // not depend on refCrc16.
    QCOMPARE(TCrc16(0xFFFF, 0xFFFF, true, 0x1021).calc(d.constData(), n),
             qChecksum(d.constData(), uint(n), Qt::ChecksumIso3309));
    QCOMPARE(TCrc32(0x04C11DB7).calc(d.constData(), n), refCrc32(d));
}

void TstChecksums::crc16Pieces()
{
    const QByteArray d = randomBytes(300, 7);
    for (bool reflected : {false, true}) {
        TCrc16 crc(0xFFFF, reflected ? 0xFFFF : 0x0000, reflected, reflected ? 0x8005 : 0x1021);
        const quint16 whole = crc.calc(d.constData(), unsigned(d.size()));
        // Cuts 0 and 300 make the first or the second piece empty, which must not change the
        // register.
        for (int cut : {0, 1, 17, 150, 299, 300}) {
            // Needed in every round, because the register still holds the data of the round
            // before.
            crc.reset();
            crc.update(d.constData(), unsigned(cut));
            const quint16 reg = crc.update(d.constData() + cut, unsigned(d.size() - cut));
            QCOMPARE(crc.result(), whole);
            // update returns the raw register, before the final XOR that result applies.
            QCOMPARE(quint16(reg ^ (reflected ? 0xFFFF : 0x0000)), whole);
        }
        // calc leaves the running register alone.
        crc.reset();
        // Moves the register away from its start value. Otherwise a calc that reset it would go
        // unnoticed.
        crc.update("xyz", 3);
        const quint16 before = crc.result();
        crc.calc(d.constData(), unsigned(d.size()));
        QCOMPARE(crc.result(), before);
    }
}

void TstChecksums::crc16ResetAndResult()
{
    TCrc16 crc = crcIbm3740();
    QCOMPARE(crc.result(), quint16(0xFFFF)); // init, not bit-reversed
    crc.update("123456789", 9);
    QCOMPARE(crc.result(), quint16(0x29B1));
    QCOMPARE(crc.result(), quint16(0x29B1)); // result does not change the register
    crc.reset();
    QCOMPARE(crc.result(), quint16(0xFFFF));
    TCrc16 usb = crcUsb();
    // The register is 0xFFFF after construction and the final XOR turns it into 0. The next line
    // sees the raw 0xFFFF, since update returns it without the XOR and an empty update changes
    // nothing.
    QCOMPARE(usb.result(), quint16(0x0000));
    QCOMPARE(usb.update("", 0), quint16(0xFFFF));
}

void TstChecksums::crc32Complement()
{
    TCrc32 crc(0x04C11DB7);
    for (int n : {0, 1, 173, 7088}) {
        QByteArray d = randomBytes(n, quint32(n) + 11);
        // calc returns the complement of its register, so inv is the register itself. Appended low
        // byte first, its four bytes cancel the register to 0, and the final complement gives
        // 0xFFFFFFFF for any data. With the bytes in the other order they would not cancel.
        const quint32 inv = ~crc.calc(d.constData(), unsigned(d.size()));
        for (int k = 0; k < 4; ++k)
            d.append(char((inv >> (8 * k)) & 0xFF));
        QCOMPARE(crc.calc(d.constData(), unsigned(d.size())), 0xFFFFFFFFu);
    }
}

void TstChecksums::md5Pieces_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("step");
    // Steps 63, 64 and 65 lie just below, at and just above the MD5 block of 64 bytes, so pieces
    // end at shifting places in the block.
    QTest::newRow("7216 in 1") << 7216 << 1;
    QTest::newRow("7216 in 63") << 7216 << 63;
    QTest::newRow("7216 in 64") << 7216 << 64;
    QTest::newRow("7216 in 65") << 7216 << 65;
    // 55 bytes are the most that fit one block with padding (55 + 1 + 8 = 64), and 56 need a
    // second. 119 is 64 + 55, which fills two blocks exactly.
    QTest::newRow("55 in 7") << 55 << 7;
    QTest::newRow("56 in 5") << 56 << 5;
    QTest::newRow("119 in 13") << 119 << 13;
}

void TstChecksums::md5Pieces()
{
    QFETCH(int, length);
    QFETCH(int, step);
    const QByteArray d = randomBytes(length, quint32(length + step));
    TMd5 md5;
    // The last piece may be shorter than step: 55 bytes in steps of 7 end with a piece of 6.
    for (int off = 0; off < d.size(); off += step)
        md5.update(d.constData() + off, unsigned(qMin(step, d.size() - off)));
    quint8 digest[16];
    md5.final(digest);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(digest), 16),
             QCryptographicHash::hash(d, QCryptographicHash::Md5));
}

void TstChecksums::md5FinalResets()
{
    TMd5 md5;
    md5.update("abc", 3);
    quint8 first[16], second[16];
    md5.final(first);
    // No data has come in since the first final, so this must be the digest of the empty input.
    md5.final(second);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(first), 16).toHex(),
             QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(second), 16).toHex(),
             QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    md5.update("ab", 2);
    // Without the reset the digest would be that of "ababc".
    md5.reset();
    md5.update("abc", 3);
    md5.final(first);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(first), 16).toHex(),
             QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

void TstChecksums::md5AgainstQt()
{
    // Lengths 0 to 200 take the last block through every fill from 0 to 63 bytes, with up to three
    // full blocks before it.
    for (int n = 0; n <= 200; ++n) {
        const QByteArray d = randomBytes(n, quint32(n) + 1000);
        QCOMPARE(md5Hex(d), QString::fromLatin1(QCryptographicHash::hash(d, QCryptographicHash::Md5).toHex()));
    }
}

// Q_OBJECT stands in a .cpp file, so the moc output has to be included at the end, after the
// class.
QTEST_MAIN(TstChecksums)
#include "tst_checksums.moc"
