/*
 * Checks the encrypted settings file from both ends. sample() builds a content with a known value
 * in each field; settingsFileEncode turns it into 176 bytes, which plainLayout deciphers directly
 * with TXtea to check the offset of each field, while roundTrip and refused hand them to
 * settingsFileDecode. Both directions take their cipher parameters from testCipher(), so a test
 * that wants a mismatch must alter its own copy.
 */
#include "source/math/tcrc32.h"
#include "source/math/txtea.h"
#include "source/tsettingsfile.h"

#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {

TCipherParams testCipher()
{
    TCipherParams p;
    for (int i = 0; i < 16; ++i)
        p.key[i] = quint8(i);
    p.delta = 0x9E3779B9u;
    p.rounds = 32;
    return p;
}

TSettingsFileContent sample()
{
    TSettingsFileContent c;
    // Clears padding as well as fields, so the sample holds no indeterminate bytes.
    std::memset(&c, 0, sizeof(c));
    for (int i = 0; i < 8; ++i)
        c.reserved[i] = quint8(0xF0 + i);
    auto *link = reinterpret_cast<quint8 *>(&c.link);
    // Since 3 is odd, the values repeat only after 256 steps, so the 145 link bytes all differ and
    // a shifted or swapped byte shows.
    for (size_t i = 0; i < sizeof(c.link); ++i)
        link[i] = quint8(3 * i + 1);
    // The values need sign and full width: 70000 does not fit 16 bits, and the smallest qint32 is
    // written as a subtraction because 2147483648 is no int literal.
    const qint32 geometry[4] = {-5, 70000, 900, -2147483647 - 1};
    std::memcpy(c.geometry, geometry, sizeof(geometry));
    return c;
}

// Compares field by field: roundTrip also passes a struct that was never initialised, whose
// padding, if it has any, would be arbitrary.
bool same(const TSettingsFileContent &a, const TSettingsFileContent &b)
{
    return std::memcmp(a.reserved, b.reserved, 8) == 0 && std::memcmp(&a.link, &b.link, sizeof(a.link)) == 0
           && std::memcmp(a.geometry, b.geometry, sizeof(a.geometry)) == 0;
}

} // namespace

class TstSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void plainLayout();
    void roundTrip();
    void refused_data();
    void refused();
};

// The deciphered file, byte by byte.
void TstSettingsFile::plainLayout()
{
    const TSettingsFileContent c = sample();
    const QByteArray file = settingsFileEncode(c, testCipher());
    // 8 reserved + 145 link + 16 geometry + 4 checksum = 173 bytes, and 3 zero bytes fill up the
    // last 8-byte cipher block: 22 * 8 = 176.
    QCOMPARE(file.size(), 176);
    quint8 plain[176];
    TCipherParams p = testCipher();
    TXtea(p.key, p.delta, p.rounds).decrypt(file.constData(), plain, 176);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(plain), 8), QByteArray("\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7"));
    QCOMPARE(std::memcmp(plain + 8, &c.link, 145), 0);
    QCOMPARE(qFromLittleEndian<qint32>(plain + 153), -5);
    QCOMPARE(qFromLittleEndian<qint32>(plain + 157), 70000);
    QCOMPARE(qFromLittleEndian<qint32>(plain + 161), 900);
    QCOMPARE(qFromLittleEndian<qint32>(plain + 165), qint32(-2147483647 - 1));
    const TCrc32 crc(0x04C11DB7);
    QCOMPARE(qFromLittleEndian<quint32>(plain + 169), ~crc.calc(plain, 169));
    // Because the complement of the checksum is stored behind the data, a run over both, 169 + 4
    // bytes, comes to this constant whatever the content.
    QCOMPARE(crc.calc(plain, 173), 0xFFFFFFFFu);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(plain) + 173, 3), QByteArray(3, '\0'));
}

void TstSettingsFile::roundTrip()
{
    const TSettingsFileContent c = sample();
    const QByteArray file = settingsFileEncode(c, testCipher());
    TSettingsFileContent back;
    std::memset(&back, 0, sizeof(back));
    QVERIFY(settingsFileDecode(file, testCipher(), back));
    QVERIFY(same(back, c));
    // A longer file is read by its first 176 bytes.
    TSettingsFileContent longer;
    QVERIFY(settingsFileDecode(file + QByteArray(40, '\x77'), testCipher(), longer));
    QVERIFY(same(longer, c));
}

void TstSettingsFile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("otherKey");
    const QByteArray file = settingsFileEncode(sample(), testCipher());
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("172 bytes") << file.left(172) << false;
    // First reserved byte, first and last link byte, last geometry byte, last checksum byte, last
    // fill byte. The fill byte shares the block 168-175 with the checksum, so changing its
    // ciphertext garbles the checksum too.
    for (const int at : {0, 8, 152, 168, 172, 175}) {
        QByteArray flipped = file;
        flipped[at] = char(flipped[at] ^ 0x10);
        QTest::newRow(qPrintable(QStringLiteral("bit changed in byte %1").arg(at))) << flipped << false;
    }
    QTest::newRow("other key") << file << true;
}

void TstSettingsFile::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, otherKey);
    TCipherParams p = testCipher();
    if (otherKey)
        p.key[15] ^= 1;
    TSettingsFileContent out;
    // A known pattern over the whole struct lets the comparison below prove that a refused file
    // leaves the caller's content unwritten.
    std::memset(&out, 0x5A, sizeof(out));
    QVERIFY(!settingsFileDecode(file, p, out));
    const QByteArray untouched(int(sizeof(out)), '\x5A');
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&out), int(sizeof(out))), untouched);
}

QTEST_GUILESS_MAIN(TstSettingsFile)
#include "tst_settingsfile.moc"
