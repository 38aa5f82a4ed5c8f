/*
 * Checks the helpers for fixed-size byte fields: writing and reading text, swapping bytes in
 * pairs, and copying and comparing memory. Text goes through writeField, which surrounds the field
 * with guard bytes, and comes back through strFromField, which replaces malformed UTF-8, or
 * textFromField, which refuses it. Since the tail of a written field can be random, whole fields
 * are not compared with fixed bytes; the tests look at the text, the zeros and the tail
 * separately.
 */
#include "source/math/fields.h"

#include <QtTest>

#include <cstring>

namespace {

// Kept as char because the buffer's elements are char. Where char is signed, comparing them with
// the int 0xEE would never match.
const char Guard = '\xEE';

// Writes `text` into a field of `size` bytes with guard bytes on both sides;
// fails the test when a guard byte changed. Returns the field's bytes.
QByteArray writeField(const QString &text, int size)
{
    // Eight guard bytes go before the field and eight after it, hence size + 16 and the offset 8.
    QByteArray buf(size + 16, Guard);
    strToField(text, buf.data() + 8, unsigned(size));
    for (int i = 0; i < 8; ++i) {
        if (buf[i] != Guard || buf[buf.size() - 1 - i] != Guard) {
            qWarning("strToField wrote outside its field");
            // The empty array carries the failure to the caller, whose comparison of size or
            // content then fails. The warning alone would not fail a test.
            return QByteArray();
        }
    }
    return buf.mid(8, size);
}

// The letters used, U+0430 to U+044F, take two bytes each in UTF-8, so 16 letters fill a 32-byte
// field. After 32 letters the sequence starts again.
QString cyrillic(int letters)
{
    QString s;
    for (int i = 0; i < letters; ++i)
        s += QChar(0x0430 + (i % 32)); // а, б, в, ...
    return s;
}

} // namespace

class TstFields : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void randomTailDiffers();
    void cutInsideCharacter();
    void fromFieldLimits_data();
    void fromFieldLimits();
    void textOfField_data();
    void textOfField();
    void swap16();
    void copyAndCompare();
};

// The bytes of a written field: text, zero, zero padding to a multiple of 8,
// random bytes to the end; an over-long text cut to the field.
void TstFields::layout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // Computed from the UTF-8 length as the next multiple of 8 above it, but at most size. The
    // terminating zero needs a byte of its own, so 7 bytes give 8, while 8 bytes give 16.
    QTest::addColumn<int>("zeroEnd");   // bytes [textLen, zeroEnd) are zero
    QTest::addColumn<bool>("hasRandom"); // bytes [zeroEnd, size) are random

    QTest::newRow("ab in 16") << "ab" << 16 << 8 << true;
    QTest::newRow("empty in 32") << "" << 32 << 8 << true;
    QTest::newRow("7 bytes in 32") << "1234567" << 32 << 8 << true;
    QTest::newRow("8 bytes in 32") << "12345678" << 32 << 16 << true;
    QTest::newRow("20 bytes in 32") << "12345678901234567890" << 32 << 24 << true;
    QTest::newRow("23 bytes in 32") << QString(23, QLatin1Char('x')) << 32 << 24 << true;
    // The zero at offset 24 is padded up to 32, the end of the field, so nothing is left for
    // random bytes.
    QTest::newRow("24 bytes in 32") << QString(24, QLatin1Char('x')) << 32 << 32 << false;
    QTest::newRow("30 bytes in 32") << QString(30, QLatin1Char('x')) << 32 << 32 << false;
    QTest::newRow("31 bytes in 32") << QString(31, QLatin1Char('x')) << 32 << 32 << false;
    // A text that fills the field has no terminating zero, so readers must stop at the field size.
    QTest::newRow("32 bytes in 32") << QString(32, QLatin1Char('x')) << 32 << 32 << false;
    QTest::newRow("40 bytes in 32") << QString(40, QLatin1Char('y')) << 32 << 32 << false;
    QTest::newRow("16 Cyrillic in 32") << cyrillic(16) << 32 << 32 << false;
    QTest::newRow("15 Cyrillic in 32") << cyrillic(15) << 32 << 32 << false;
    // 100 letters are 200 bytes, so zeros run up to 208 and the other 304 bytes are random.
    QTest::newRow("Cyrillic in 512") << cyrillic(100) << 512 << 208 << true;
    QTest::newRow("empty in 1") << "" << 1 << 1 << false;
    QTest::newRow("text in 1") << "abc" << 1 << 1 << false;
    // The next multiple of 8 lies beyond the field, so the padding stops at 5.
    QTest::newRow("empty in 5") << "" << 5 << 5 << false;
}

void TstFields::layout()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, zeroEnd);
    QFETCH(bool, hasRandom);

    const QByteArray utf8 = text.toUtf8();
    const QByteArray field = writeField(text, size);
    QCOMPARE(field.size(), size);
    // For an over-long text this is the field size, and the zero check below then has nothing to
    // do.
    const int textLen = qMin(utf8.size(), size);
    QCOMPARE(field.left(textLen), utf8.left(textLen));
    for (int i = textLen; i < zeroEnd; ++i)
        QVERIFY2(field[i] == 0, qPrintable(QStringLiteral("byte %1 not zero").arg(i)));
    if (hasRandom) {
        // 8 or more random bytes are all zero with a chance below 2^-64.
        QVERIFY(size - zeroEnd >= 8);
        QVERIFY(field.mid(zeroEnd) != QByteArray(size - zeroEnd, '\0'));
    }
    // Read back: the text up to the zero, or the text cut to the field.
    const QString back = strFromField(field.constData(), size);
    // Only a text shorter than the field has its zero and comes back whole. One that fills or
    // exceeds it is compared with the same cut decoded by Qt, so a split letter is treated alike
    // on both sides.
    if (utf8.size() < size)
        QCOMPARE(back, text);
    else
        QCOMPARE(back.toUtf8(), QString::fromUtf8(utf8.left(size)).toUtf8());
}

void TstFields::randomTailDiffers()
{
    const QByteArray a = writeField(QStringLiteral("admin"), 32);
    const QByteArray b = writeField(QStringLiteral("admin"), 32);
    // "admin" takes 5 bytes, and the zero with its padding fills up to 8, so this part is the same
    // in every write.
    QCOMPARE(a.left(8), b.left(8));
    QVERIFY(a.mid(8) != b.mid(8)); // 24 random bytes: equal with a chance of 2^-192
    // Reading stops at the zero, so the differing tails have no effect.
    QCOMPARE(strFromField(a.constData(), 32), strFromField(b.constData(), 32));
}

void TstFields::cutInsideCharacter()
{
    // "a" and 16 Cyrillic letters are 33 bytes: the cut at 32 splits the last letter.
    const QString text = QStringLiteral("a") + cyrillic(16);
    const QByteArray field = writeField(text, 32);
    QCOMPARE(field, text.toUtf8().left(32));
    // The text takes the whole field and leaves no room for a zero.
    QVERIFY(!field.contains('\0'));
    const QString back = strFromField(field.constData(), 32);
    QVERIFY(back.startsWith(QStringLiteral("a") + cyrillic(15)));
    // "a" and 15 whole letters take 31 bytes. Byte 32 is the first half of the sixteenth letter
    // and decodes to one replacement character: 1 + 15 + 1 = 17.
    QCOMPARE(back.size(), 17);
    QCOMPARE(back.at(16), QChar(QChar::ReplacementCharacter));
}

void TstFields::fromFieldLimits_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");
    // A size of zero or below gives an empty string although the bytes hold text.
    QTest::newRow("size 0") << QByteArray("abc") << 0 << "";
    QTest::newRow("negative size") << QByteArray("abc") << -5 << "";
    // The length is passed explicitly because QByteArray would otherwise end the literal at its
    // first zero.
    QTest::newRow("first byte zero") << QByteArray("\0abc", 4) << 4 << "";
    QTest::newRow("stops at zero") << QByteArray("ab\0cd", 5) << 5 << "ab";
    QTest::newRow("stops at size") << QByteArray("abcdef") << 3 << "abc";
    QTest::newRow("size 1") << QByteArray("xyz") << 1 << "x";
    QTest::newRow("UTF-8") << QStringLiteral("Привет").toUtf8() << 12 << QStringLiteral("Привет");
    // 0xFF cannot occur in UTF-8. strFromField puts U+FFFD in its place, where textFromField
    // refuses the whole field.
    QTest::newRow("malformed") << QByteArray("a\xFF", 2) << 2 << QStringLiteral("a\uFFFD");
}

void TstFields::fromFieldLimits()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    QFETCH(QString, expected);
    QCOMPARE(strFromField(bytes.constData(), size), expected);
}

void TstFields::textOfField_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The expected return value: true when the bytes up to the first zero are accepted as text.
    QTest::addColumn<bool>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray("\0xyz", 4) << true << "";
    // 0x01 and 0xFF would be refused within the text, but behind the zero they are not looked at.
    // This matters because written fields have random tails.
    QTest::newRow("stops at zero") << QByteArray("ab\0\x01\xff", 5) << true << "ab";
    QTest::newRow("whole field") << QByteArray("abcdefgh") << true << "abcdefgh";
    QTest::newRow("UTF-8") << QStringLiteral("Привет").toUtf8() << true << QStringLiteral("Привет");
    QTest::newRow("malformed") << QByteArray("a\xFF", 2) << false << "";
    // 0xD0 starts a two-byte character whose second byte is missing.
    QTest::newRow("cut sequence") << QByteArray("ab\xD0", 3) << false << "";
    QTest::newRow("control") << QByteArray("a\x01", 2) << false << "";
    QTest::newRow("tab") << QByteArray("a\tb", 3) << false << "";
    QTest::newRow("delete") << QByteArray("a\x7f", 2) << false << "";
    // C2 85 is well-formed UTF-8 for U+0085, so this row is refused for being a control character,
    // not for its encoding.
    QTest::newRow("C1 control") << QByteArray("a\xC2\x85", 3) << false << "";
}

void TstFields::textOfField()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, text);
    QFETCH(QString, expected);
    // Starts with old content to show that a refusal clears the output and does not leave it as it
    // was.
    QString out = QStringLiteral("old");
    QCOMPARE(textFromField(bytes.constData(), bytes.size(), &out), text);
    QCOMPARE(out, expected);
    if (text)
        QCOMPARE(out, strFromField(bytes.constData(), bytes.size()));
}

void TstFields::swap16()
{
    const quint8 src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    quint8 dst[8];
    // The fill value makes bytes that the swap did not write visible.
    std::memset(dst, 0xCC, sizeof dst);
    // The length counts bytes, not 16-bit words.
    swapBytes16(src, dst, 8);
    const quint8 expected[8] = {2, 1, 4, 3, 6, 5, 8, 7};
    QCOMPARE(QByteArray(reinterpret_cast<char *>(dst), 8),
             QByteArray(reinterpret_cast<const char *>(expected), 8));

    quint8 buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Source and destination may be the same buffer, so both bytes of a pair must be read before
    // either is written.
    swapBytes16(buf, buf, 8);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 8),
             QByteArray(reinterpret_cast<const char *>(expected), 8));

    // An odd length leaves the last byte alone.
    std::memset(dst, 0xCC, sizeof dst);
    swapBytes16(src, dst, 7);
    // Three pairs are swapped. The seventh source byte is not copied either, so dst[6] keeps its
    // fill value.
    const quint8 odd[8] = {2, 1, 4, 3, 6, 5, 0xCC, 0xCC};
    QCOMPARE(QByteArray(reinterpret_cast<char *>(dst), 8), QByteArray(reinterpret_cast<const char *>(odd), 8));
    quint8 inPlace[7] = {1, 2, 3, 4, 5, 6, 7};
    swapBytes16(inPlace, inPlace, 7);
    // In place, the odd byte simply keeps its value.
    QCOMPARE(int(inPlace[6]), 7);

    // Twice is the identity.
    swapBytes16(buf, buf, 8);
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 8), QByteArray(reinterpret_cast<const char *>(src), 8));
}

void TstFields::copyAndCompare()
{
    char a[16] = "0123456789abcde";
    char b[16];
    std::memset(b, 'x', sizeof b);
    // The return value is the destination, also for the zero and negative lengths below, which
    // copy nothing.
    QCOMPARE(memCopy(b, a, 10), static_cast<void *>(b));
    QCOMPARE(QByteArray(b, 10), QByteArray(a, 10));
    // The byte just after the copied range must still hold the fill.
    QCOMPARE(b[10], 'x');
    QCOMPARE(memCopy(b, a, 0), static_cast<void *>(b));
    QCOMPARE(memCopy(b, a, -1), static_cast<void *>(b));
    QCOMPARE(b[10], 'x');

    // Only the first 10 bytes were copied, so a and b first differ at index 10, which a length of
    // 11 includes.
    QCOMPARE(memCompare(a, b, 10), 0);
    QVERIFY(memCompare(a, b, 11) < 0);   // 'a' < 'x'
    QVERIFY(memCompare(b, a, 11) > 0);
    // With a length of zero or below there is nothing to compare, and the result is equal.
    QCOMPARE(memCompare(a, b, 0), 0);
    QCOMPARE(memCompare(a, b, -3), 0);
    // Bytes compare unsigned: 0x80 is larger than 0x7F.
    const quint8 hi[2] = {0x80, 0};
    const quint8 lo[2] = {0x7F, 0xFF};
    QVERIFY(memCompare(hi, lo, 2) > 0);
    QVERIFY(memCompare(lo, hi, 2) < 0);
}

QTEST_MAIN(TstFields)
#include "tst_fields.moc"
