/*
 * Turns the 7200-byte controller record into its configuration image and reads a record stream
 * back into the configuration block. One table, built once, fixes which data records are written,
 * where their bytes lie and in what order they go out. build stamps the record, walks the table to
 * chain headers and data, then puts the CRC-32 and length in front. parse walks such a chain and
 * finds each destination through slot. It looks at header FCS and data CRC-16 but not at the
 * CRC-32, which is left to check.
 */
#include "device/tcfgimage.h"

#include "source/math/tbyteorder.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Start of port record b inside TDevCfg: 260 for b = 0, 260 + 1316 = 1576 for b = 1.
constexpr quint16 portBase(int b) { return quint16(260 + 1316 * b); }

// The record table, in the writer's order.
struct RowTable
{
    // Sized to the add calls below: 1 + 8 + 1 + 2 + 6 + 1 + 12 + 1 + 22 + 1 + 8 + 1 + 1 = 65. A
    // new row needs a larger array here and a CfgImageSize raised by 12 plus the row's length.
    TCfgRow rows[65];
    int count = 0;

    void add(quint8 type, quint8 index, quint8 sub, int offset, int length)
    {
        rows[count++] = TCfgRow{type, index, sub, TCfgSlot{quint16(offset), quint16(length)}};
    }

    RowTable()
    {
        add(0, 0, 0, 112, 12);
        for (int j = 0; j < 4; ++j) {
            add(4, quint8(j), 0, 2892 + 10 * j, 10);
            add(5, quint8(j), 0, 2932 + 10 * j, 10);
        }
        add(1, 0, 0, 124, 40);
        for (int i = 0; i < 2; ++i)
            add(2, quint8(i), 0, 164 + 18 * i, 18);
        for (int i = 0; i < 6; ++i)
            add(3, quint8(i), 0, 200 + 10 * i, 10);
        add(12, 0, 0, 6616, 4);
        for (int s = 0; s < 12; ++s)
            add(10, 0, quint8(s), 3104 + 292 * s, 292);
        // Type 9 with index 0 is the network section; indexes 2 and 3, added below, are ranges
        // inside the two port records.
        add(9, 0, 0, 3020, 84);
        for (int b = 0; b < 2; ++b) {
            const int p = portBase(b);
            add(7, quint8(b), 0, p, 10);
            add(8, quint8(b), 0, p + 12, 18);
            add(9, quint8(2 + b), 0, p + 32, 180);
            add(8, quint8(b), 1, p + 212, 46);
            add(8, quint8(b), 2, p + 260, 200);
            // These 180 bytes are also the tail of the 200 in record 8/b/2, as both end at p +
            // 460. They travel twice, and in parse the later record in the stream wins.
            add(9, quint8(2 + b), 2, p + 280, 180);
            add(8, quint8(b), 3, p + 460, 56);
            add(8, quint8(b), 4, p + 516, 22);
            add(8, quint8(b), 5, p + 538, 64);
            add(8, quint8(b), 6, p + 602, 64);
            add(8, quint8(b), 7, p + 666, 602);
        }
        add(11, 0, 0, 6608, 8);
        for (int i = 0; i < 8; ++i)
            add(6, quint8(i), 0, 2972 + 6 * i, 6);
        add(13, 0, 0, 6620, 65);
        add(14, 0, 0, 6685, 512);
    }
};

const RowTable &table()
{
    // Built on the first call and kept until the program ends, so the pointer returned by rows
    // stays valid.
    static const RowTable t;
    return t;
}

const TCrc16 &crc16()
{
    static const TCrc16 c(0xFFFF, 0xFFFF, true, 0x8005); // CRC-16/USB
    return c;
}

const TCrc32 &crc32()
{
    static const TCrc32 c(0x04C11DB7);
    return c;
}

void log(QStringList *out, const QString &text)
{
    if (out)
        out->append(text);
}

void putHeader(QByteArray &stream, quint16 prev, quint16 next, quint16 length, quint16 crc,
               quint8 type, quint8 index, quint8 sub)
{
    quint8 h[12];
    storeLe16(h + 0, prev);
    storeLe16(h + 2, next);
    storeLe16(h + 4, length);
    storeLe16(h + 6, crc);
    h[8] = type;
    h[9] = index;
    h[10] = sub;
    // Has to come last, as the FCS covers the eleven bytes stored above.
    h[11] = TCfgImage::fcs(h);
    stream.append(reinterpret_cast<const char *>(h), 12);
}

} // namespace

const TCfgRow *TCfgImage::rows(int *count)
{
    if (count)
        *count = table().count;
    return table().rows;
}

bool TCfgImage::slot(quint8 type, quint8 index, quint8 subIndex, TCfgSlot *out)
{
    // Read-only records of the ports' test mode.
    if (type == 8 && index < 2 && subIndex == 127) {
        // Gives 260 + 1268 = 1528 for index 0 and 2844 for index 1. The table lacks these triples,
        // so build does not write them, yet parse accepts them.
        if (out)
            *out = TCfgSlot{quint16(portBase(index) + 1268), 48};
        return true;
    }
    const RowTable &t = table();
    for (int i = 0; i < t.count; ++i) {
        const TCfgRow &r = t.rows[i];
        if (r.type == type && r.index == index && r.subIndex == subIndex) {
            if (out)
                *out = r.slot;
            return true;
        }
    }
    return false;
}

void TCfgImage::writeStamp(quint8 *cfg, const QDateTime &now)
{
    quint8 *s = cfg + CfgBlockOffset;
    const QDate d = now.date();
    const QTime t = now.time();
    storeLe16(s + 0, 257);
    s[2] = 0;
    storeLe16(s + 4, quint16(d.year()));
    s[6] = quint8(d.month());
    s[7] = quint8(d.day());
    s[8] = quint8(t.hour());
    s[9] = quint8(t.minute());
    s[10] = quint8(t.second());
}

QByteArray TCfgImage::build(quint8 *cfg, const QDateTime &now)
{
    // The stamp is the data of the first record, so it must be in place before the CRCs are taken.
    writeStamp(cfg, now);

    QByteArray stream;
    stream.reserve(CfgImageSize - CfgImageHeaderSize);
    // Counts image offsets, so the first header sits at 8. Its 12 data bytes make next 8 + 12 + 12
    // = 32; the header at 32 then gets prev 8 and next 32 + 12 + 10 = 54.
    quint16 running = CfgImageHeaderSize;
    quint16 prev = CfgImageHeaderSize;
    const RowTable &t = table();
    for (int i = 0; i < t.count; ++i) {
        const TCfgRow &r = t.rows[i];
        const quint8 *data = cfg + r.slot.offset;
        const quint16 next = quint16(running + 12 + r.slot.length);
        putHeader(stream, prev, next, r.slot.length, crc16().calc(data, r.slot.length), r.type,
                  r.index, r.subIndex);
        stream.append(reinterpret_cast<const char *>(data), r.slot.length);
        prev = running;
        running = next;
    }
    putHeader(stream, prev, CfgImageHeaderSize, 0, 0, CfgTypeEnd, 0, 0);

    QByteArray image(CfgImageHeaderSize, '\0');
    quint8 *h = reinterpret_cast<quint8 *>(image.data());
    // Both fields describe the stream alone, 8137 - 8 = 8129 bytes, without this header.
    storeLe32(h, crc32().calc(stream.constData(), unsigned(stream.size())));
    storeLe32(h + 4, quint32(stream.size()));
    image.append(stream);
    return image;
}

quint8 TCfgImage::fcs(const quint8 *header)
{
    quint8 x = 0;
    for (int i = 0; i < 11; ++i)
        x ^= header[i];
    return x;
}

bool TCfgImage::lengthValid(quint32 length)
{
    return length != 0 && length <= quint32(CfgStreamMax);
}

bool TCfgImage::check(quint32 crc, quint32 length, const QByteArray &stream, QStringList *log)
{
    // The parameter log hides the helper of the same name, hence the :: in the call.
    if (quint32(stream.size()) != length
        || crc32().calc(stream.constData(), unsigned(stream.size())) != crc) {
        ::log(log, crcMessage());
        return false;
    }
    return true;
}

bool TCfgImage::parse(const QByteArray &stream, quint8 *block, QStringList *log)
{
    const quint8 *p = reinterpret_cast<const quint8 *>(stream.constData());
    const int size = stream.size();
    int pos = 0;
    // Fewer than 12 bytes left cannot hold a header, so the walk stops; an empty stream therefore
    // succeeds and leaves the block untouched.
    while (size - pos >= 12) {
        const quint8 *h = p + pos;
        const quint8 type = h[8];
        if (type == CfgTypeEnd)
            return true;
        const bool fcsOk = fcs(h) == h[11];
        if (!fcsOk)
            ::log(log, fcsMessage());
        TCfgSlot s;
        // Looked up even after a wrong FCS, so one header can log both messages before the parse
        // returns.
        const bool known = slot(type, h[9], h[10], &s);
        if (!known)
            ::log(log, headIdMessage(type));
        if (!fcsOk)
            return false; // a damaged header ends the parse with failure
        if (!known)
            return loadLe16(h + 2) == CfgImageHeaderSize; // a well-formed chain back to the start
        const int length = loadLe16(h + 4);
        pos += 12;
        // The length is tested first, which keeps the CRC from reading past the end of the stream.
        if (length > size - pos || crc16().calc(p + pos, unsigned(length)) != loadLe16(h + 6)) {
            ::log(log, crcMessage());
            return false;
        }
        // A record longer than its slot is cut to fit; a shorter one leaves the rest of the slot
        // as it was.
        const int n = qMin(length, int(s.length));
        // Slot offsets count from the start of TDevCfg while block starts at 112: the stamp lands
        // at 0, the record at 6616 lands at 6504. Records copied before a later failure stay in
        // the block.
        std::memcpy(block + (s.offset - CfgBlockOffset), p + pos, size_t(n));
        pos += length;
    }
    return true;
}

QString TCfgImage::crcMessage()
{
    return QCoreApplication::translate("TCfgImage", "Конфигурация повреждена, ошибка") + " CRC.";
}

QString TCfgImage::fcsMessage()
{
    return QCoreApplication::translate("TCfgImage", "Конфигурация повреждена, ошибка") + " FCS.";
}

QString TCfgImage::headIdMessage(int type)
{
    return QCoreApplication::translate("TCfgImage", "Конфигурация повреждена, ошибка") + " HEAD ID="
        + QString::number(type) + ".";
}
