/*
 * Checks the enciphered configuration file from both ends: what encoding a record produces, and
 * which files decoding accepts. A sample record and fixed cipher parameters go through
 * mcdFileEncode; the result is opened with the bare cipher to check its layout, or with
 * mcdFileDecode to get the record back. Damaged, short or wrongly keyed files must be refused
 * without touching the caller's record.
 */
#include "source/math/txtea.h"
#include "source/tmcdfile.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

TCipherParams testCipher()
{
    TCipherParams p;
    for (int i = 0; i < 16; ++i)
        p.key[i] = quint8(0xA0 + i);
    p.delta = 0x9E3779B9u;
    p.rounds = 64;
    return p;
}

// A record with no two neighbouring bytes alike.
std::unique_ptr<TDevCfg> sample()
{
    std::unique_ptr<TDevCfg> r(new TDevCfg());
    // Each byte is 7 above the one before, modulo 256: 3, 10, up to 255 at index 36, then 6. A
    // shift by one byte therefore shows, but the pattern repeats every 256 bytes.
    for (int i = 0; i < CfgMap::TotalSize; ++i)
        r->data()[i] = quint8(i * 7 + 3);
    return r;
}

QByteArray bytesOf(const TDevCfg &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.data()), CfgMap::TotalSize);
}

} // namespace

class TstMcdFile : public QObject
{
    Q_OBJECT
private slots:
    void plainLayout();
    void roundTrip();
    void refused_data();
    void refused();
};

// The deciphered file: the record's MD5 digest, then the record.
void TstMcdFile::plainLayout()
{
    const auto record = sample();
    const QByteArray file = mcdFileEncode(*record, testCipher());
    QCOMPARE(file.size(), 7216);
    QByteArray plain(7216, '\0');
    const TCipherParams p = testCipher();
    // Deciphers without mcdFileDecode, so an error made alike in encoding and decoding cannot
    // hide. The 7216 bytes are 16 of digest and 7200 of record.
    TXtea(p.key, p.delta, p.rounds).decrypt(file.constData(), plain.data(), 7216);
    QCOMPARE(plain.left(16), QCryptographicHash::hash(bytesOf(*record), QCryptographicHash::Md5));
    QCOMPARE(plain.mid(16), bytesOf(*record));
    // Enciphered: the record's plain bytes do not show in the file.
    QVERIFY(!file.contains(bytesOf(*record).mid(200, 64)));
}

void TstMcdFile::roundTrip()
{
    const auto record = sample();
    const QByteArray file = mcdFileEncode(*record, testCipher());
    TDevCfg back;
    QCOMPARE(mcdFileDecode(file, testCipher(), back), McdDecoded);
    QCOMPARE(bytesOf(back), bytesOf(*record));
    // A longer file reads as its first 7216 bytes.
    TDevCfg longer;
    QCOMPARE(mcdFileDecode(file + QByteArray(84, '\x5A'), testCipher(), longer), McdDecoded);
    QCOMPARE(bytesOf(longer), bytesOf(*record));
}

void TstMcdFile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("otherCipher"); // 0 none, 1 key, 2 delta, 3 rounds
    QTest::addColumn<int>("result");
    const QByteArray file = mcdFileEncode(*sample(), testCipher());
    QTest::newRow("empty") << QByteArray() << 0 << int(McdWrongSize);
    QTest::newRow("one byte short") << file.left(7215) << 0 << int(McdWrongSize);
    // The positions cover both ends of the digest, the start and middle of the record, and the
    // last byte of the file. A changed bit garbles its whole 8-byte block on deciphering, so the
    // digest no longer matches.
    for (const int at : {0, 15, 16, 4000, 7199, 7215}) {
        QByteArray flipped = file;
        flipped[at] = char(flipped[at] ^ 0x01);
        QTest::newRow(qPrintable(QStringLiteral("bit changed in byte %1").arg(at))) << flipped << 0 << int(McdDamaged);
    }
    // Blocks are enciphered independently, so the moved ones still decipher correctly; only the
    // digest comparison can notice the exchange.
    QTest::newRow("digest and record swapped")
        << file.mid(16, 16) + file.left(16) + file.mid(32) << 0 << int(McdDamaged);
    QTest::newRow("other key") << file << 1 << int(McdDamaged);
    QTest::newRow("other delta") << file << 2 << int(McdDamaged);
    QTest::newRow("other rounds") << file << 3 << int(McdDamaged);
}

void TstMcdFile::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, otherCipher);
    QFETCH(int, result);
    TCipherParams p = testCipher();
    if (otherCipher == 1)
        p.key[7] ^= 0x80;
    else if (otherCipher == 2)
        p.delta ^= 1;
    else if (otherCipher == 3)
        p.rounds = 32;
    TDevCfg out;
    // The pattern must survive a refusal, so decoding may write to the record only after the size
    // and digest have passed.
    std::memset(out.data(), 0x5A, CfgMap::TotalSize);
    QCOMPARE(int(mcdFileDecode(file, p, out)), result);
    QCOMPARE(bytesOf(out), QByteArray(CfgMap::TotalSize, '\x5A'));
}

QTEST_GUILESS_MAIN(TstMcdFile)
#include "tst_mcdfile.moc"
