// Configuration image: byte layout of the built image, build -> parse round
// trip, and the checks of the parser.
#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "tests/harness/cfgpattern.h"

#include <QCryptographicHash>
#include <QtTest>

#include <cstring>

namespace {

// Bitwise references, independent of the table-driven helpers.
quint16 refCrc16Usb(const quint8 *p, int n)
{
    // CRC-16/USB: start from all ones, shift right with the reflected polynomial 0xA001, and
    // invert at the end. With n = 0 the two inversions cancel and the result is 0, which is the
    // CRC field expected in the data-less end record.
    quint16 r = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        r ^= p[i];
        for (int b = 0; b < 8; ++b)
            r = (r & 1) ? quint16((r >> 1) ^ 0xA001) : quint16(r >> 1);
    }
    return quint16(r ^ 0xFFFF);
}

// CRC-32 in its common reflected form, started from all ones and complemented on return. It covers
// the stream only, so buildLayout skips the first 8 image bytes before calling it.
quint32 refCrc32(const quint8 *p, int n)
{
    quint32 r = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        r ^= p[i];
        for (int b = 0; b < 8; ++b)
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    }
    return ~r;
}

quint16 le16(const QByteArray &a, int off)
{
    // The quint8 casts stop a byte of 0x80 or above from being sign-extended into the other half.
    // Both off and off + 1 must lie inside the array.
    return quint16(quint8(a[off]) | (quint8(a[off + 1]) << 8));
}

quint32 le32(const QByteArray &a, int off)
{
    // Low half first: the bytes c1 1f 00 00 give 0x1FC1, which is 8129.
    return quint32(le16(a, off)) | (quint32(le16(a, off + 2)) << 16);
}

void set16(QByteArray &a, int off, quint16 v)
{
    // Overwrites two bytes in place, so appendRecord sizes its header to 12 bytes before the first
    // call.
    a[off] = char(v & 0xFF);
    a[off + 1] = char(v >> 8);
}

// Offsets count from the start of the TDevCfg record, not from the block that the parser fills;
// subtract CfgBlockOffset to index the block.
struct Row
{
    int type, index, sub, offset, length;
};

// The record table written out row by row, in the writer's order.
QVector<Row> expectedRows()
{
    // The order matters as much as the values: buildLayout walks the image in this order and
    // tableMatchesLayout compares index by index. It is not the order of the offsets.
    QVector<Row> r;
    r << Row{0, 0, 0, 112, 12};
    // Types 4 and 5 alternate for each index, so the eight records run 4/0, 5/0, 4/1, 5/1 and so
    // on.
    for (int j = 0; j < 4; ++j) {
        r << Row{4, j, 0, 2892 + 10 * j, 10};
        r << Row{5, j, 0, 2932 + 10 * j, 10};
    }
    r << Row{1, 0, 0, 124, 40};
    r << Row{2, 0, 0, 164, 18} << Row{2, 1, 0, 182, 18};
    for (int i = 0; i < 6; ++i)
        r << Row{3, i, 0, 200 + 10 * i, 10};
    r << Row{12, 0, 0, 6616, 4};
    // Here the sub-index counts and the index stays 0. The twelve slots end at 3104 + 12 * 292 =
    // 6608, where the type 11 slot begins.
    for (int s = 0; s < 12; ++s)
        r << Row{10, 0, s, 3104 + 292 * s, 292};
    r << Row{9, 0, 0, 3020, 84};
    // The two port areas start at 260 and 1576. Within each, the sub 2 record of type 9 (p + 280,
    // 180 bytes) lies wholly inside the sub 2 record of type 8 (p + 260, 200 bytes), so those 180
    // bytes travel twice in the image.
    for (int b = 0; b < 2; ++b) {
        const int p = 260 + 1316 * b;
        r << Row{7, b, 0, p, 10} << Row{8, b, 0, p + 12, 18} << Row{9, 2 + b, 0, p + 32, 180}
          << Row{8, b, 1, p + 212, 46} << Row{8, b, 2, p + 260, 200}
          << Row{9, 2 + b, 2, p + 280, 180} << Row{8, b, 3, p + 460, 56}
          << Row{8, b, 4, p + 516, 22} << Row{8, b, 5, p + 538, 64} << Row{8, b, 6, p + 602, 64}
          << Row{8, b, 7, p + 666, 602};
    }
    r << Row{11, 0, 0, 6608, 8};
    for (int i = 0; i < 8; ++i)
        r << Row{6, i, 0, 2972 + 6 * i, 6};
    r << Row{13, 0, 0, 6620, 65} << Row{14, 0, 0, 6685, 512};
    return r;
}

// SHA-256 of the image of a zero record stamped at stampTime.
#define GOLDEN "4c25159e1fbc64ce10734be300d803d9bd929aadee1b3d29c7034b35604c24eb"
// Fixed so that the built image, and with it the digest above, does not depend on the clock. The
// single-digit month, day and minute and the differing values show up swapped stamp fields.
const QDateTime stampTime(QDate(2026, 3, 9), QTime(14, 5, 59));

// One record (header and data) appended to a stream under construction.
void appendRecord(QByteArray &stream, int type, int index, int sub, const QByteArray &data,
                  int next = -1, bool breakFcs = false, bool breakCrc = false)
{
    // Offsets in record headers count from the start of the image, including its 8-byte header,
    // which the stream itself lacks. The first record is therefore at 8.
    const int here = 8 + stream.size();
    QByteArray h(12, '\0');
    // This field gets the record's own offset, whereas in a built image it holds the offset of the
    // record before. The rows of parseTable that expect success show that the parser accepts this.
    set16(h, 0, quint16(here));
    // By default the chain goes on right behind the data. Passing 8 points back to the first
    // record, which is how the end record closes the chain.
    set16(h, 2, quint16(next < 0 ? here + 12 + data.size() : next));
    set16(h, 4, quint16(data.size()));
    quint16 crc = refCrc16Usb(reinterpret_cast<const quint8 *>(data.constData()), data.size());
    // One flipped bit is enough. The header check byte is computed later, over the altered CRC, so
    // the header stays valid and only the data check can fail.
    if (breakCrc)
        crc ^= 0x0100;
    set16(h, 6, crc);
    h[8] = char(type);
    h[9] = char(index);
    h[10] = char(sub);
    // The check byte is the XOR of the 11 bytes before it, so it must be computed after all the
    // other header fields are set.
    quint8 x = 0;
    for (int i = 0; i < 11; ++i)
        x ^= quint8(h[i]);
    h[11] = char(breakFcs ? x ^ 0x01 : x);
    stream += h;
    stream += data;
}

void appendEnd(QByteArray &stream)
{
    // Type 15 without data, linked back to offset 8, ends the chain.
    appendRecord(stream, 15, 0, 0, QByteArray(), 8);
}

// Counts up from start and wraps at 256, so long runs repeat but neighbouring bytes always differ.
QByteArray bytes(int n, char start)
{
    QByteArray a(n, '\0');
    for (int i = 0; i < n; ++i)
        a[i] = char(start + i);
    return a;
}

} // namespace

// Qt Test runs a slot named with the suffix _data first and then its partner once for each row.
// The names given to QFETCH must match the column names, and the types must match too.
class TstCfgImage : public QObject
{
    Q_OBJECT

private slots:
    void tableMatchesLayout();
    void slotLookup_data();
    void slotLookup();
    void buildLayout();
    void buildGolden();
    void buildStampKeepsReserved();
    void roundTrip();
    void checkStream_data();
    void checkStream();
    void parseTable_data();
    void parseTable();
    void headerLength_data();
    void headerLength();
};

// Compares the table used by the code with the one written out by hand above, so a slot changed in
// one place only is caught here before the image tests are read.
void TstCfgImage::tableMatchesLayout()
{
    int n = 0;
    const TCfgRow *rows = TCfgImage::rows(&n);
    const QVector<Row> exp = expectedRows();
    // 65 = 1 + 8 + 1 + 2 + 6 + 1 + 12 + 1 + 2 * 11 + 1 + 8 + 2, in the order of expectedRows().
    // Both sizes are checked first so that the loop cannot index past either table.
    QCOMPARE(n, 65);
    QCOMPARE(exp.size(), 65);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        QCOMPARE(int(rows[i].type), exp[i].type);
        QCOMPARE(int(rows[i].index), exp[i].index);
        QCOMPARE(int(rows[i].subIndex), exp[i].sub);
        QCOMPARE(int(rows[i].slot.offset), exp[i].offset);
        QCOMPARE(int(rows[i].slot.length), exp[i].length);
        QVERIFY(rows[i].slot.offset >= CfgBlockOffset);
        QVERIFY(rows[i].slot.offset + rows[i].slot.length <= CfgRecordSize);
        total += rows[i].slot.length;
    }
    // The sum exceeds the bytes covered: offsets 112 to 7196 less 108 bytes of gaps make 6977, and
    // the 2 * 180 bytes carried twice bring it to 7337.
    QCOMPARE(total, 7337);
    // The record map of the configuration record agrees with the table.
    QCOMPARE(int(rows[0].slot.offset), CfgMap::StampOffset);
    QCOMPARE(CfgBlockSize, CfgMap::BlockSize);
    QCOMPARE(CfgBlockOffset, CfgMap::BlockOffset);
}

// Valid keys are paired with their nearest invalid neighbours, such as index 5 and 6 of type 3, to
// pin the bounds of each type.
void TstCfgImage::slotLookup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sub");
    QTest::addColumn<int>("offset"); // -1: no slot
    QTest::addColumn<int>("length");
    QTest::newRow("stamp") << 0 << 0 << 0 << 112 << 12;
    QTest::newRow("stamp index 1") << 0 << 1 << 0 << -1 << 0;
    QTest::newRow("codec regs") << 1 << 0 << 0 << 124 << 40;
    QTest::newRow("codec inp 1") << 2 << 1 << 0 << 182 << 18;
    QTest::newRow("codec inp 2") << 2 << 2 << 0 << -1 << 0;
    QTest::newRow("codec out 5") << 3 << 5 << 0 << 250 << 10;
    QTest::newRow("codec out 6") << 3 << 6 << 0 << -1 << 0;
    QTest::newRow("vox 3") << 4 << 3 << 0 << 2922 << 10;
    QTest::newRow("encoder 3") << 5 << 3 << 0 << 2962 << 10;
    QTest::newRow("decoder 7") << 6 << 7 << 0 << 3014 << 6;
    QTest::newRow("decoder 8") << 6 << 8 << 0 << -1 << 0;
    QTest::newRow("port head 2") << 7 << 1 << 0 << 1576 << 10;
    QTest::newRow("port head sub 1") << 7 << 0 << 1 << -1 << 0;
    QTest::newRow("apx 1") << 8 << 0 << 0 << 272 << 18;
    QTest::newRow("io 2") << 8 << 1 << 7 << 1576 + 666 << 602;
    QTest::newRow("mode 8") << 8 << 0 << 8 << -1 << 0;
    // Sub-index 127 has a slot but no row in the writer's table: a build never emits it, yet the
    // parser accepts it. It covers the last 48 bytes of the port area, 260 + 1268 = 1528.
    QTest::newRow("test mode 1") << 8 << 0 << 127 << 1528 << 48;
    QTest::newRow("test mode 2") << 8 << 1 << 127 << 2844 << 48;
    QTest::newRow("test mode 3") << 8 << 2 << 127 << -1 << 0;
    QTest::newRow("net") << 9 << 0 << 0 << 3020 << 84;
    QTest::newRow("net sub 2") << 9 << 0 << 2 << -1 << 0;
    QTest::newRow("apx net 2") << 9 << 3 << 0 << 1576 + 32 << 180;
    QTest::newRow("dm net 1") << 9 << 2 << 2 << 260 + 280 << 180;
    // Type 9 has a hole in its index range: 0 is the common slot and 2 and 3 belong to the ports,
    // so a plain upper bound would not be enough.
    QTest::newRow("net idx 1") << 9 << 1 << 0 << -1 << 0;
    QTest::newRow("net idx 4") << 9 << 4 << 2 << -1 << 0;
    QTest::newRow("net dm sub 1") << 9 << 2 << 1 << -1 << 0;
    QTest::newRow("netch 11") << 10 << 0 << 11 << 3104 + 292 * 11 << 292;
    QTest::newRow("netch 12") << 10 << 0 << 12 << -1 << 0;
    QTest::newRow("netch idx 1") << 10 << 1 << 0 << -1 << 0;
    QTest::newRow("mux") << 11 << 0 << 0 << 6608 << 8;
    QTest::newRow("phy") << 12 << 0 << 0 << 6616 << 4;
    QTest::newRow("user") << 13 << 0 << 0 << 6620 << 65;
    QTest::newRow("board") << 14 << 0 << 0 << 6685 << 512;
    // The end record carries no data, so its type must not resolve to a slot.
    QTest::newRow("end") << 15 << 0 << 0 << -1 << 0;
    QTest::newRow("type 16") << 16 << 0 << 0 << -1 << 0;
    QTest::newRow("type 255") << 255 << 255 << 255 << -1 << 0;
}

void TstCfgImage::slotLookup()
{
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(int, sub);
    QFETCH(int, offset);
    QFETCH(int, length);
    // Start values that no expected slot has, so a lookup that returns true without filling the
    // slot fails the comparisons below.
    TCfgSlot s{0xFFFF, 0xFFFF};
    const bool ok = TCfgImage::slot(quint8(type), quint8(index), quint8(sub), &s);
    QCOMPARE(ok, offset >= 0);
    if (ok) {
        QCOMPARE(int(s.offset), offset);
        QCOMPARE(int(s.length), length);
    }
}

void TstCfgImage::buildLayout()
{
    TDevCfg cfg;
    fillPattern(cfg, 7);
    // build() writes the stamp into the record it is given, so a copy is needed to tell what else
    // it touched.
    TDevCfg before = cfg;
    const QByteArray img = TCfgImage::build(cfg.data(), stampTime);
    // 8137 = 8 (image header) + 65 * 12 (record headers) + 7337 (data) + 12 (end record). The
    // length field leaves out the image header, hence 8129.
    QCOMPARE(img.size(), 8137);
    QCOMPARE(int(le32(img, 4)), 8129);
    QCOMPARE(le32(img, 0), refCrc32(reinterpret_cast<const quint8 *>(img.constData()) + 8, 8129));

    // The stamp in the record.
    const quint8 *s = cfg.data() + 112;
    // The first two stamp bytes are 1 and 1, read here as one little-endian word: 0x0101 = 257.
    QCOMPARE(int(s[0] | (s[1] << 8)), 257);
    QCOMPARE(int(s[2]), 0);
    QCOMPARE(int(s[4] | (s[5] << 8)), 2026);
    QCOMPARE(int(s[6]), 3);
    QCOMPARE(int(s[7]), 9);
    QCOMPARE(int(s[8]), 14);
    QCOMPARE(int(s[9]), 5);
    QCOMPARE(int(s[10]), 59);
    // Nothing else of the record changed.
    for (int i = 0; i < CfgRecordSize; ++i) {
        // Offsets 115 and 123 are bytes 3 and 11 of the stamp. They count as unchanged because
        // build() leaves them as they were.
        const bool stampByte = i >= 112 && i < 124 && i != 115 && i != 123;
        if (!stampByte)
            QCOMPARE(cfg.data()[i], before.data()[i]);
    }

    // Walk the chain: every header, every data byte.
    const QVector<Row> rows = expectedRows();
    int off = 8;
    // The first record names itself as its predecessor, so both values start at 8, and the second
    // record also expects 8.
    int prev = 8;
    for (const Row &r : rows) {
        QCOMPARE(int(le16(img, off)), prev);
        QCOMPARE(int(le16(img, off + 2)), off + 12 + r.length);
        QCOMPARE(int(le16(img, off + 4)), r.length);
        // Computed from cfg after the build, so the first row is checked against the new stamp and
        // not the old contents.
        QCOMPARE(le16(img, off + 6), refCrc16Usb(cfg.data() + r.offset, r.length));
        QCOMPARE(int(quint8(img[off + 8])), r.type);
        QCOMPARE(int(quint8(img[off + 9])), r.index);
        QCOMPARE(int(quint8(img[off + 10])), r.sub);
        quint8 x = 0;
        for (int i = 0; i < 11; ++i)
            x ^= quint8(img[off + i]);
        QCOMPARE(quint8(img[off + 11]), x);
        QVERIFY(std::memcmp(img.constData() + off + 12, cfg.data() + r.offset, size_t(r.length)) == 0);
        prev = off;
        off += 12 + r.length;
    }
    // Only the 12-byte end record is left: 8137 - 12 = 8125.
    QCOMPARE(off, 8125);

    // Anchors: the stamp record at 8, the board text at 7601, the end record at 8125.
    QCOMPARE(int(le16(img, 8)), 8);
    QCOMPARE(int(le16(img, 10)), 32);
    QCOMPARE(int(quint8(img[7601 + 8])), 14);
    QCOMPARE(int(le16(img, 7601 + 2)), 8125);
    QCOMPARE(int(le16(img, 7601 + 4)), 512);
    // Previous record at 0x1DB1 = 7601, next 8, length 0, CRC 0, type 15. The check byte is B1 ^
    // 1D ^ 08 ^ 0F = AB.
    const QByteArray end = QByteArray::fromHex("B11D080000000000" "0F0000AB");
    QCOMPARE(img.mid(8125), end);
}

// The digest catches any change of a byte but cannot say where; the field checks before it narrow
// down the place.
void TstCfgImage::buildGolden()
{
    // Zero record, fixed time: the whole image is fixed byte for byte.
    TDevCfg zero;
    const QByteArray img = TCfgImage::build(zero.data(), stampTime);
    QCOMPARE(img.size(), 8137);
    // Header: CRC-32 of the stream and its length.
    QCOMPARE(le32(img, 0), refCrc32(reinterpret_cast<const quint8 *>(img.constData()) + 8, 8129));
    QCOMPARE(img.left(8).mid(4).toHex(), QByteArray("c11f0000"));
    // The stamp record: header and its 12 data bytes.
    // The stamp record: header and its 12 data bytes.
    QCOMPARE(img.mid(8, 6).toHex(), QByteArray("080020000c00"));
    // In order: 1, 1, 0, the reserved byte, the year 0x07EA = 2026 with its low byte first, then
    // 3, 9, 14, 5, 59 and the second reserved byte.
    const QByteArray stampData = QByteArray::fromHex("010100" "00" "ea07" "03" "09" "0e" "05" "3b" "00");
    QCOMPARE(img.mid(20, 12), stampData);
    QCOMPARE(le16(img, 14), refCrc16Usb(reinterpret_cast<const quint8 *>(stampData.constData()), 12));
    // A record of zero data bytes carries the CRC-16/USB of zeros: the codec
    // registers (40 zero bytes) right after the eight encoder records.
    const int codecRegs = 32 + 8 * 22;
    QCOMPARE(int(quint8(img[codecRegs + 8])), 1);
    QCOMPARE(le16(img, codecRegs + 6), refCrc16Usb(reinterpret_cast<const quint8 *>(QByteArray(40, '\0').constData()), 40));
    // Whole-image digest, fixed by the layout checked above.
    QCOMPARE(QCryptographicHash::hash(img, QCryptographicHash::Sha256).toHex(), QByteArray(GOLDEN));
}

void TstCfgImage::buildStampKeepsReserved()
{
    TDevCfg cfg;
    // Values other than zero, since in a zero record a build that cleared these two bytes would go
    // unnoticed.
    cfg.data()[115] = 0x5A;
    cfg.data()[123] = 0xA5;
    TCfgImage::build(cfg.data(), stampTime);
    QCOMPARE(int(cfg.data()[115]), 0x5A);
    QCOMPARE(int(cfg.data()[123]), 0xA5);
}

void TstCfgImage::roundTrip()
{
    TDevCfg src;
    fillPattern(src, 99);
    const QByteArray img = TCfgImage::build(src.data(), stampTime);

    // The reader starts from another configuration (the defaults).
    TDevCfg start;
    // A different seed from the source, so that bytes the parser must leave alone can be told from
    // bytes it copied.
    fillPattern(start, 1234);
    quint8 block[CfgBlockSize];
    std::memcpy(block, start.data() + CfgBlockOffset, CfgBlockSize);

    // check() and parse() take the stream without the image header; the CRC and length from that
    // header are passed to check() separately.
    const QByteArray stream = img.mid(8);
    QStringList log;
    QVERIFY(TCfgImage::check(le32(img, 0), le32(img, 4), stream, &log));
    QVERIFY(TCfgImage::parse(stream, block, &log));
    QVERIFY(log.isEmpty());

    // Every byte carried by a record comes from the source; the rest keeps the start values.
    QVector<bool> carried(CfgRecordSize, false);
    // Flags rather than a running sum, because the overlapping port slots would otherwise be
    // counted twice.
    for (const Row &r : expectedRows())
        for (int i = 0; i < r.length; ++i)
            carried[r.offset + i] = true;
    int uncarried = 0;
    for (int i = CfgBlockOffset; i < CfgRecordSize; ++i) {
        const quint8 got = block[i - CfgBlockOffset];
        if (carried[i]) {
            QCOMPARE(got, src.data()[i]);
        } else {
            QCOMPARE(got, start.data()[i]);
            ++uncarried;
        }
    }
    // 7197..7199 and per port +10..11, +30..31, +258..259, +1268..1315.
    QCOMPARE(uncarried, 3 + 2 * (2 + 2 + 2 + 48));
}

// One fault per row, so a failing row points at a single check. The six bad rows share one
// expected log line, whichever of CRC, length or stream size is wrong.
void TstCfgImage::checkStream_data()
{
    QTest::addColumn<int>("flipBit");   // -1 none; else bit of the CRC-32 field to flip
    QTest::addColumn<int>("lengthDelta");
    QTest::addColumn<int>("cut");       // stream bytes removed at the end
    QTest::addColumn<bool>("ok");
    QTest::newRow("good") << -1 << 0 << 0 << true;
    QTest::newRow("crc bit 0") << 0 << 0 << 0 << false;
    QTest::newRow("crc bit 17") << 17 << 0 << 0 << false;
    QTest::newRow("crc bit 31") << 31 << 0 << 0 << false;
    QTest::newRow("length +1") << -1 << 1 << 0 << false;
    QTest::newRow("length -1") << -1 << -1 << 0 << false;
    QTest::newRow("stream short") << -1 << 0 << 1 << false;
}

void TstCfgImage::checkStream()
{
    QFETCH(int, flipBit);
    QFETCH(int, lengthDelta);
    QFETCH(int, cut);
    QFETCH(bool, ok);
    TDevCfg cfg;
    fillPattern(cfg, 5);
    const QByteArray img = TCfgImage::build(cfg.data(), stampTime);
    quint32 crc = le32(img, 0);
    if (flipBit >= 0)
        crc ^= 1u << flipBit;
    // The sum is done in int so that a delta of -1 works: 8129 becomes 8128.
    const quint32 len = quint32(int(le32(img, 4)) + lengthDelta);
    QByteArray stream = img.mid(8);
    stream.chop(cut);
    QStringList log;
    QCOMPARE(TCfgImage::check(crc, len, stream, &log), ok);
    if (ok)
        QVERIFY(log.isEmpty());
    else
        QCOMPARE(log, QStringList() << QString::fromUtf8("Конфигурация повреждена, ошибка CRC."));
}

// Each row checks the result, the whole log and one range of the block. Streams with more than one
// thing to check are listed again under another range, as with the oversized record.
void TstCfgImage::parseTable_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("log");
    // Expected block bytes: (TDevCfg offset, bytes) pairs.
    QTest::addColumn<int>("checkOffset");
    QTest::addColumn<QByteArray>("checkBytes");

    const QString crc = QString::fromUtf8("Конфигурация повреждена, ошибка CRC.");
    const QString fcs = QString::fromUtf8("Конфигурация повреждена, ошибка FCS.");
    const QString head16 = QString::fromUtf8("Конфигурация повреждена, ошибка HEAD ID=16.");
    const QByteArray phy = QByteArray::fromHex("a1b2c3d4");
    const QByteArray mux = QByteArray::fromHex("0102030405060708");
    // Must equal the fill value in parseTable(): finding it in the block means that the parser
    // wrote nothing there.
    const QByteArray startPhy(4, char(0xEE)); // block start value

    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        appendEnd(s);
        QTest::newRow("one record") << s << true << QStringList() << 6616 << phy;
    }
    {
        QByteArray s;
        // A header with a wrong check byte stops the parse before its data is stored.
        appendRecord(s, 12, 0, 0, phy, -1, true);
        appendEnd(s);
        QTest::newRow("fcs") << s << false << (QStringList() << fcs) << 6616 << startPhy;
    }
    {
        QByteArray s;
        appendRecord(s, 11, 0, 0, mux);
        // The wrong check byte gives false even though the next field would end the chain, and the
        // record stored before it stays in the block.
        appendRecord(s, 12, 0, 0, phy, 8, true);
        QTest::newRow("fcs with next 8") << s << false << (QStringList() << fcs) << 6608 << mux;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        appendRecord(s, 16, 0, 0, bytes(4, 1));
        appendEnd(s);
        QTest::newRow("type 16") << s << false << (QStringList() << head16) << 6616 << phy;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        // An unknown type is logged but does not fail the parse by itself: with next = 8 the chain
        // counts as ended and the result is true, while the row above, with next pointing onward,
        // gives false.
        appendRecord(s, 16, 0, 0, bytes(4, 1), 8);
        appendRecord(s, 11, 0, 0, mux);
        QTest::newRow("type 16 next 8") << s << true << (QStringList() << head16) << 6616 << phy;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        appendRecord(s, 16, 0, 0, bytes(4, 1), 8);
        appendRecord(s, 11, 0, 0, mux);
        QTest::newRow("records after type 16 unread") << s << true << (QStringList() << head16) << 6608
                                                   << QByteArray(8, char(0xEE));
    }
    {
        QByteArray s;
        // The header is valid here, so the parser reaches the data check; the data must not get
        // into the block when that fails.
        appendRecord(s, 12, 0, 0, phy, -1, false, true);
        appendEnd(s);
        QTest::newRow("data crc") << s << false << (QStringList() << crc) << 6616 << startPhy;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        appendRecord(s, 11, 0, 0, mux);
        s.chop(1); // data runs past the end
        QTest::newRow("length past end") << s << false << (QStringList() << crc) << 6616 << phy;
    }
    {
        QByteArray s;
        QByteArray h(12, '\0');
        appendRecord(s, 12, 0, 0, phy);
        QByteArray big;
        appendRecord(big, 11, 0, 0, bytes(200, 0));
        big.truncate(12 + 20); // header says 200, only 20 follow
        s += big;
        QTest::newRow("length far past end") << s << false << (QStringList() << crc) << 6616 << phy;
    }
    {
        QByteArray s;
        const QByteArray text = bytes(600, 'A');
        // The slot holds 512 bytes, so 88 of the 600 are dropped. The record after it must still
        // be found behind all 600, and the three bytes from 6685 + 512 = 7197 on must stay
        // untouched.
        appendRecord(s, 14, 0, 0, text);
        appendRecord(s, 12, 0, 0, phy);
        appendEnd(s);
        QTest::newRow("oversized record") << s << true << QStringList() << 6685 << text.left(512);
        QTest::newRow("oversized record, next read") << s << true << QStringList() << 6616 << phy;
        QTest::newRow("oversized record, pad kept") << s << true << QStringList() << 7197
                                                    << QByteArray(3, char(0xEE));
    }
    {
        QByteArray s;
        // One data byte for a slot of four: only that byte is replaced and the other three keep
        // their start values.
        appendRecord(s, 12, 0, 0, QByteArray::fromHex("77"));
        appendEnd(s);
        QTest::newRow("short record") << s << true << QStringList() << 6616
                                      << (QByteArray::fromHex("77") + QByteArray(3, char(0xEE)));
    }
    {
        QByteArray s;
        const QByteArray tst = bytes(48, 'a');
        appendRecord(s, 8, 0, 127, tst);
        appendEnd(s);
        QTest::newRow("test mode record") << s << true << QStringList() << 1528 << tst;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        QTest::newRow("missing end record") << s << true << QStringList() << 6616 << phy;
        // Three bytes are fewer than a 12-byte record header, so the parser stops there without an
        // error, just as at the exact end.
        s.append("\x01\x02\x03", 3);
        QTest::newRow("missing end record, tail") << s << true << QStringList() << 6616 << phy;
    }
    {
        QByteArray s;
        appendRecord(s, 12, 0, 0, phy);
        appendEnd(s);
        // A complete and valid record, so only the end record before it can be what keeps it out
        // of the block.
        appendRecord(s, 11, 0, 0, mux);
        QTest::newRow("after end record") << s << true << QStringList() << 6608 << QByteArray(8, char(0xEE));
    }
    {
        QByteArray s;
        // Both the check byte and the next field are wrong, and the parse still succeeds silently:
        // type 15 ends it whatever the rest of the header says.
        appendRecord(s, 15, 0, 0, QByteArray(), 1234, true);
        QTest::newRow("end record fcs ignored") << s << true << QStringList() << 6616 << startPhy;
    }
    QTest::newRow("empty stream") << QByteArray() << true << QStringList() << 6616 << startPhy;
}

void TstCfgImage::parseTable()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, ok);
    QFETCH(QStringList, log);
    QFETCH(int, checkOffset);
    QFETCH(QByteArray, checkBytes);
    quint8 block[CfgBlockSize];
    std::memset(block, 0xEE, sizeof block);
    QStringList got;
    QCOMPARE(TCfgImage::parse(stream, block, &got), ok);
    QCOMPARE(got, log);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(block) + checkOffset - CfgBlockOffset, checkBytes.size()),
             checkBytes);
}

// The rows sit on both sides of the upper limit: the 32768 bytes of memory less the 8-byte image
// header leave 32760.
void TstCfgImage::headerLength_data()
{
    QTest::addColumn<quint32>("length");
    QTest::addColumn<bool>("valid");
    QTest::newRow("0") << 0u << false;
    QTest::newRow("1") << 1u << true;
    QTest::newRow("8129") << 8129u << true;
    QTest::newRow("memory less header") << 32760u << true;
    QTest::newRow("past memory") << 32761u << false;
    QTest::newRow("65536") << 65536u << false;
    // The low 16 bits of this value are 8129, a valid length, so a check that narrowed the value
    // to 16 bits first would accept it.
    QTest::newRow("65536 + 8129") << 65536u + 8129u << false;
    QTest::newRow("max") << 0xFFFFFFFFu << false;
}

void TstCfgImage::headerLength()
{
    QFETCH(quint32, length);
    QFETCH(bool, valid);
    QCOMPARE(TCfgImage::lengthValid(length), valid);
}

// No application object is created: these tests work on memory only and need no event loop.
QTEST_APPLESS_MAIN(TstCfgImage)
#include "tst_cfgimage.moc"
