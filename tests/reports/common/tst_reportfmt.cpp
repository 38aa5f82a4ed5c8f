// Record readers, value texts and the reply checks shared by the statistics
// windows.
#include "reports/common/treportfmt.h"
#include "reports/common/treportreply.h"

#include <QtTest>

#include <type_traits>

// The reader keeps a reference to its bytes: one made over a temporary would
// read freed memory, so it cannot be made.
static_assert(!std::is_constructible<TRecordReader, QByteArray>::value, "a reader over a temporary");
// Guards the check above: without it, that one would also pass if the reader could not be made
// from a QByteArray in any way.
static_assert(std::is_constructible<TRecordReader, const QByteArray &>::value, "a reader over a record");

class TstReportFmt : public QObject
{
    Q_OBJECT

private slots:
    void reader();
    void texts_data();
    void texts();
    void reply_data();
    void reply();
};

void TstReportFmt::reader()
{
    // Each byte equals its offset plus one, so a result shows where it was read. u32(1) takes 02
    // 03 04 05, lowest byte first, which gives 0x05040302.
    const QByteArray b = QByteArray::fromHex("0102030405060708090a");
    TRecordReader r(b);
    QCOMPARE(r.u8(0), quint8(1));
    QCOMPARE(r.u16(0), quint16(0x0201));
    QCOMPARE(r.u32(1), quint32(0x05040302));
    // Offsets 2 to 9, ending exactly on the last of the ten bytes; starting one further, at 3,
    // gives 0.
    QCOMPARE(r.u64(2), quint64(0x0a09080706050403ull));
    // Fields that do not lie wholly inside read as 0.
    QCOMPARE(r.u32(7), quint32(0));
    QCOMPARE(r.u16(9), quint16(0));
    QCOMPARE(r.u8(10), quint8(0));
    QCOMPARE(r.u8(-1), quint8(0));
    QCOMPARE(r.u64(3), quint64(0));
    // Unlike the number readers, bytes() cuts at the end: six are asked for at offset 8 and the
    // two present come back.
    QCOMPARE(r.bytes(8, 6), QByteArray::fromHex("090a"));
    QCOMPARE(r.bytes(10, 6), QByteArray());
    QVERIFY(r.has(6, 4));
    QVERIFY(!r.has(7, 4));
    // Offset plus length would overflow an int here, so the bounds check must not depend on that
    // sum.
    QVERIFY(!r.has(0x7FFFFFFF, 4));
}

void TstReportFmt::texts_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    QTest::newRow("ip") << ipText(0xC0A8010Au) << "192.168.1.10";
    QTest::newRow("ip zeros") << ipText(0) << "0.0.0.0";
    QTest::newRow("ip all") << ipText(0xFFFFFFFFu) << "255.255.255.255";
    QTest::newRow("ip no leading zeros") << ipText(0x0A000105u) << "10.0.1.5";
    QTest::newRow("endpoint") << endpointText(0x7F000001u, 5000) << "127.0.0.1 [5000]";
    QTest::newRow("mac") << macText(QByteArray::fromHex("00a0c9fe0b1c")) << "00:a0:c9:fe:0b:1c";
    // As many bytes as there are get joined; nothing is padded to six.
    QTest::newRow("mac short") << macText(QByteArray::fromHex("0a")) << "0a";
    QTest::newRow("fixed") << fixedText(1.0 / 3, 4) << "0.3333";
    // The value is in seconds with 16 fraction bits: 0x18000 / 65536 is 1.5 s, or 1500 ms. In the
    // next row 327 / 65536 s is 4.9896 ms, rounded to 4.99.
    QTest::newRow("16.16 one and a half s") << fixedText(fixed1616Ms(0x00018000u), 2) << "1500.00";
    QTest::newRow("16.16 327") << fixedText(fixed1616Ms(327), 2) << "4.99";
    QTest::newRow("16.16 all") << fixedText(fixed1616Ms(0xFFFFFFFFu), 2) << "65535999.98";
    // Control characters of a record's text are shown as replacement marks;
    // letters of any script stay.
    const QString mark(QChar(0xFFFD));
    QTest::newRow("record text") << recordText(QString::fromUtf8("ns1 é за")) << QString::fromUtf8("ns1 é за");
    // Latin-1 makes \x85 the control character U+0085. As UTF-8 that lone byte would be malformed
    // and already decode to a replacement mark, proving nothing about recordText.
    QTest::newRow("record text controls")
        << recordText(QString::fromLatin1("a\tb\nc\rd\x01\x7f\x85")) << "a" + mark + "b" + mark + "c" + mark + "d" + mark + mark + mark;
}

void TstReportFmt::texts()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

void TstReportFmt::reply_data()
{
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("payload");
    // A leading 01 marks success, then come the module 1100, low byte first (0x0011 = 17), index 2
    // and kind 5. Each row appends a two-byte payload length, also low byte first, and the
    // payload.
    const QByteArray head = QByteArray::fromHex("01" "1100" "02" "05" "0000");
    QTest::newRow("exact") << head + QByteArray::fromHex("0300aabbcc") << true << QByteArray::fromHex("aabbcc");
    // A length below the bytes present trims the payload, 2 of 3 here. The next row announces 4
    // with 3 present and is refused.
    QTest::newRow("cut") << head + QByteArray::fromHex("0200aabbcc") << true << QByteArray::fromHex("aabb");
    QTest::newRow("short") << head + QByteArray::fromHex("0400aabbcc") << false << QByteArray();
    QTest::newRow("empty ok") << head + QByteArray::fromHex("0000") << true << QByteArray();
    QTest::newRow("failed") << QByteArray::fromHex("00") + head.mid(1) + QByteArray::fromHex("0000") << false << QByteArray();
    // Only one of the two length bytes is there, so the length itself cannot be read.
    QTest::newRow("header cut") << head + QByteArray::fromHex("00") << false << QByteArray();
    QTest::newRow("nothing") << QByteArray() << false << QByteArray();
}

void TstReportFmt::reply()
{
    QFETCH(QByteArray, msg);
    QFETCH(bool, ok);
    QFETCH(QByteArray, payload);
    TReportReply r;
    QCOMPARE(takeReportReply(msg, r), ok);
    if (ok) {
        QCOMPARE(r.payload, payload);
        QCOMPARE(r.header.module, quint16(17));
        QCOMPARE(r.header.index, quint8(2));
        QCOMPARE(r.header.kind, quint8(5));
    }
}

QTEST_MAIN(TstReportFmt)
#include "tst_reportfmt.moc"
