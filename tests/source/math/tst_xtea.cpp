/*
 * Checks the cipher against known vectors in both byte orders, then its handling of lengths,
 * rounds, buffers and key changes. Most tests encipher through encryptBytes, which sizes the
 * output to whole 8-byte blocks and builds a fresh cipher object for each call, so no state passes
 * between calls. Deciphering is done on an object built in the test itself, with the same key,
 * delta and rounds unless a mismatch is the point. Expected values come from fixed vectors or from
 * comparing two encipherments.
 */
#include "source/math/txtea.h"
#include "tests/harness/randombytes.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>

namespace {

const quint32 StdDelta = 0x9E3779B9u;

// Reverses the bytes of each 32-bit word: the published vectors load their
// words big-endian, the cipher loads them little-endian.
QByteArray swap32(const QByteArray &in)
{
    QByteArray out = in;
    // Only whole groups of 4 are reversed; a shorter tail stays as copied. Reading from the
    // untouched input keeps the swap from overwriting bytes it still needs. Applying it twice
    // gives the input back, so the same helper serves for input and output.
    for (int i = 0; i + 3 < out.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            out[i + k] = in[i + 3 - k];
    return out;
}

QByteArray counting16()
{
    QByteArray k(16, '\0');
    for (int i = 0; i < 16; ++i)
        k[i] = char(i);
    return k;
}

QByteArray testKey()
{
    return randomBytes(16, 0x5eed);
}

QByteArray encryptBytes(const QByteArray &key, quint32 delta, quint32 rounds, const QByteArray &plain,
                        unsigned *written = nullptr)
{
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), delta, rounds);
    // Rounds up to whole blocks, since encrypt writes its padded last block in full: 173 gives 180
    // / 8 = 22 blocks, 176 bytes. An output of the plain length would be overrun.
    QByteArray out((plain.size() + 7) / 8 * 8, '\0');
    const unsigned n = x.encrypt(plain.constData(), out.data(), unsigned(plain.size()));
    if (written)
        *written = n;
    return out;
}

} // namespace

class TstXtea : public QObject
{
    Q_OBJECT
private slots:
    void publishedVectors_data();
    void publishedVectors();
    void littleEndianResult();
    void emptyInput();
    void paddingOf173();
    void trailingPartialBlockOnDecrypt();
    void roundTrip_data();
    void roundTrip();
    void ecbEqualBlocks();
    void noCycleRounds_data();
    void noCycleRounds();
    void oddRoundsUseHalf();
    void inPlace();
    void parametersMatter();
    void setKeyReplacesKey();
};

void TstXtea::publishedVectors_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    const QByteArray zero(16, '\0');
    QTest::newRow("key 00..0f, ABCDEFGH") << counting16() << QByteArray("ABCDEFGH")
                                         << QByteArray::fromHex("497df3d072612cb5");
    QTest::newRow("key 00..0f, AAAAAAAA") << counting16() << QByteArray("AAAAAAAA")
                                         << QByteArray::fromHex("e78f2d13744341d8");
    QTest::newRow("zero key, ABCDEFGH") << zero << QByteArray("ABCDEFGH")
                                       << QByteArray::fromHex("a0390589f8b8efa5");
    QTest::newRow("zero key, AAAAAAAA") << zero << QByteArray("AAAAAAAA")
                                       << QByteArray::fromHex("ed23375a821a8c2d");
}

// The published XTEA vectors (32 cycles = 64 half-rounds, standard delta),
// with key and block words loaded big-endian.
void TstXtea::publishedVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    // Key and plain text are swapped going in and the result is swapped coming out; leaving out
    // one of the three breaks the match with the vectors.
    const QByteArray out = encryptBytes(swap32(key), StdDelta, 64, swap32(plain));
    QCOMPARE(swap32(out).toHex(), cipher.toHex());

    // The swapped key is a temporary that ends with this declaration, so the constructor must be
    // done with the pointer by then.
    TXtea x(reinterpret_cast<const quint8 *>(swap32(key).constData()), StdDelta, 64);
    QByteArray back(8, '\0');
    QCOMPARE(x.decrypt(out.constData(), back.data(), 8), 8u);
    QCOMPARE(swap32(back), plain);
}

// The same vector with the cipher's own little-endian loading.
void TstXtea::littleEndianResult()
{
    // Round trips would pass with either byte order, so this fixed result is what pins the order
    // in which words are loaded and stored.
    const QByteArray out = encryptBytes(counting16(), StdDelta, 64, QByteArray("ABCDEFGH"));
    QCOMPARE(out.toHex(), QByteArray("cae7697e006ee921"));
}

void TstXtea::emptyInput()
{
    const QByteArray key = testKey();
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), StdDelta, 64);
    quint8 dst[8];
    // The fill pattern shows a stray write: with length 0 both directions must return 0 and leave
    // the destination alone.
    std::memset(dst, 0xA5, sizeof dst);
    QCOMPARE(x.encrypt("", dst, 0), 0u);
    QCOMPARE(x.decrypt("", dst, 0), 0u);
    for (quint8 b : dst)
        QCOMPARE(b, quint8(0xA5));
}

void TstXtea::paddingOf173()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(173, 1);
    unsigned written = 0;
    const QByteArray out = encryptBytes(key, 0x12345678, 64, plain, &written);
    // The return value is the padded size, not the 173 bytes passed in: 21 full blocks make 168
    // bytes, and the remaining 5 fill one more block.
    QCOMPARE(written, 176u);
    // The last block is the last 5 data bytes and 3 zero bytes.
    QByteArray padded = plain + QByteArray(3, '\0');
    QCOMPARE(encryptBytes(key, 0x12345678, 64, padded), out);

    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), 0x12345678, 64);
    // Filled with a nonzero byte so that the three trailing zeros can only come from deciphering.
    // The padding is not removed; a caller has to know the real length.
    QByteArray back(176, '\x5A');
    QCOMPARE(x.decrypt(out.constData(), back.data(), 176), 176u);
    QCOMPARE(back, padded);
}

void TstXtea::trailingPartialBlockOnDecrypt()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(176, 2);
    const QByteArray cipher = encryptBytes(key, StdDelta, 64, plain);
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), StdDelta, 64);
    QByteArray dst(176, '\x77');
    // Unlike encrypt, decrypt returns the length as given, here 175, although only 21 whole
    // blocks, 168 bytes, are written. The last 7 input bytes are skipped and their place in the
    // destination keeps its old content.
    QCOMPARE(x.decrypt(cipher.constData(), dst.data(), 175), 175u);
    QCOMPARE(dst.left(168), plain.left(168));
    QCOMPARE(dst.mid(168), QByteArray(8, '\x77'));
}

void TstXtea::roundTrip_data()
{
    QTest::addColumn<int>("length");
    // The lengths lie on both sides of a block boundary; 7200 and 7216 are long inputs of exactly
    // 900 and 902 blocks, which get no padding.
    for (int n : {1, 7, 8, 9, 64, 173, 7200, 7216})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TstXtea::roundTrip()
{
    QFETCH(int, length);
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(length, quint32(length));
    unsigned written = 0;
    const QByteArray cipher = encryptBytes(key, 0xA1B2C3D4, 64, plain, &written);
    QCOMPARE(int(written), (length + 7) / 8 * 8);
    // Compares data bytes only, at most the first block, because a plain text shorter than 8 bytes
    // has no more to compare.
    QVERIFY(cipher.left(qMin(8, length)) != plain.left(qMin(8, length)));
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), 0xA1B2C3D4, 64);
    QByteArray back(cipher.size(), '\0');
    QCOMPARE(x.decrypt(cipher.constData(), back.data(), unsigned(cipher.size())), unsigned(cipher.size()));
    QCOMPARE(back, plain + QByteArray(cipher.size() - length, '\0'));
}

void TstXtea::ecbEqualBlocks()
{
    const QByteArray key = testKey();
    const QByteArray block = randomBytes(8, 3);
    // The same block stands at offsets 0 and 24 with 16 other bytes between. Equal results show
    // that a block depends on neither its position nor its neighbours, so there is no chaining.
    const QByteArray plain = block + randomBytes(16, 4) + block;
    const QByteArray out = encryptBytes(key, StdDelta, 64, plain);
    QCOMPARE(out.mid(0, 8), out.mid(24, 8));
    QVERIFY(out.mid(0, 8) != block);
}

// Rounds count half-rounds and are halved to get cycles, so 0 and 1 both give no cycle and the
// data passes through unchanged in both directions.
void TstXtea::noCycleRounds_data()
{
    QTest::addColumn<quint32>("rounds");
    QTest::newRow("0") << 0u;
    QTest::newRow("1") << 1u;
}

void TstXtea::noCycleRounds()
{
    QFETCH(quint32, rounds);
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(24, 5);
    QCOMPARE(encryptBytes(key, StdDelta, rounds, plain), plain);
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), StdDelta, rounds);
    QByteArray back(24, '\0');
    x.decrypt(plain.constData(), back.data(), 24);
    QCOMPARE(back, plain);
}

void TstXtea::oddRoundsUseHalf()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(16, 6);
    // 65 halves to 32 cycles, the same as 64, while 66 gives 33 and must differ.
    QCOMPARE(encryptBytes(key, StdDelta, 65, plain), encryptBytes(key, StdDelta, 64, plain));
    QVERIFY(encryptBytes(key, StdDelta, 66, plain) != encryptBytes(key, StdDelta, 64, plain));
}

void TstXtea::inPlace()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(173, 8);
    const QByteArray separate = encryptBytes(key, StdDelta, 64, plain);
    // The 3 extra bytes make room for the padded last block, since 173 bytes in means 176 written.
    // The buffer is not shared with another array, so data() makes no copy and source and
    // destination are the same memory.
    QByteArray buf = plain + QByteArray(3, '\0');
    TXtea x(reinterpret_cast<const quint8 *>(key.constData()), StdDelta, 64);
    QCOMPARE(x.encrypt(buf.constData(), buf.data(), 173), 176u);
    QCOMPARE(buf, separate);
    QCOMPARE(x.decrypt(buf.constData(), buf.data(), 176), 176u);
    QCOMPARE(buf, plain + QByteArray(3, '\0'));
}

void TstXtea::parametersMatter()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(8, 9);
    const QByteArray base = encryptBytes(key, StdDelta, 64, plain);
    QVERIFY(encryptBytes(key, StdDelta + 1, 64, plain) != base);
    QByteArray key2 = key;
    // Writing to key2 detaches it from key, which stays as it was. One changed bit in the last
    // byte shows that the end of the key is used too.
    key2[15] = char(key2[15] ^ 1);
    QVERIFY(encryptBytes(key2, StdDelta, 64, plain) != base);
    // A wrong key does not decipher.
    TXtea x(reinterpret_cast<const quint8 *>(key2.constData()), StdDelta, 64);
    QByteArray back(8, '\0');
    x.decrypt(base.constData(), back.data(), 8);
    QVERIFY(back != plain);
}

void TstXtea::setKeyReplacesKey()
{
    const QByteArray key = testKey();
    const QByteArray plain = randomBytes(16, 10);
    const QByteArray expected = encryptBytes(key, 0x01020304, 32, plain);
    const QByteArray zero(16, '\0');
    TXtea x(reinterpret_cast<const quint8 *>(zero.constData()), StdDelta, 64);
    QByteArray out(16, '\0');
    // Running the cipher once under the first settings would expose anything left over from them
    // after setKey. The second call overwrites this result.
    x.encrypt(plain.constData(), out.data(), 16);
    x.setKey(reinterpret_cast<const quint8 *>(key.constData()), 0x01020304, 32);
    x.encrypt(plain.constData(), out.data(), 16);
    QCOMPARE(out, expected);
}

QTEST_MAIN(TstXtea)
#include "tst_xtea.moc"
