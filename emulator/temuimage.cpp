/*
 * Turns a configuration record into a configuration image and can damage that image in a chosen
 * way. recordTable lists which slices of the record go in and in what order; build stamps the
 * record, copies each slice behind a 12-byte header, then adds an end record and the outer length
 * and CRC-32. Three checks are nested: an XOR byte over the header, a CRC-16 over the data and a
 * CRC-32 over the whole stream. corrupt therefore repairs them from the inside out after changing
 * a header.
 */
#include "emulator/temuimage.h"

#include "device/tdevcfg.h"
#include "emulator/temudefaults.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"

#include <QtEndian>
#include <QVector>

namespace {

struct Row
{
    quint8 type;
    quint8 index;
    quint8 sub;
    int length;
    int offset; // TDevCfg offset
};

// Row order is image order: build derives the prev and next links from it, so moving a row moves
// its record and changes its neighbours' links.
QVector<Row> recordTable()
{
    using namespace CfgMap;
    QVector<Row> rows;
    rows.append({0, 0, 0, StampSize, StampOffset});
    for (int j = 0; j < 4; ++j) {
        rows.append({4, quint8(j), 0, EncoderVoxSize, EncoderVoxOffset + EncoderVoxSize * j});
        rows.append({5, quint8(j), 0, EncoderSize, EncoderOffset + EncoderSize * j});
    }
    rows.append({1, 0, 0, CodecRegsSize, CodecRegsOffset});
    for (int i = 0; i < CodecInpCount; ++i)
        rows.append({2, quint8(i), 0, CodecInpSize, CodecInpOffset + CodecInpSize * i});
    for (int i = 0; i < CodecOutCount; ++i)
        rows.append({3, quint8(i), 0, CodecOutSize, CodecOutOffset + CodecOutSize * i});
    rows.append({12, 0, 0, PhySize, PhyOffset});
    for (int s = 0; s < NetChCount; ++s)
        rows.append({10, 0, quint8(s), NetChSize, NetChOffset + NetChSize * s});
    rows.append({9, 0, 0, NetSize, NetOffset});
    for (int b = 0; b < PortCount; ++b) {
        const int p = PortOffset + PortSize * b;
        const quint8 pb = quint8(b);
        // The port rows neither fill the block nor stay apart. Bytes 10-11, 30-31 and 258-259 are
        // in no row, while the 180 bytes at 280 are also the tail of the 200-byte row at 260 (both
        // end at 460), so they enter the image twice.
        rows.append({7, pb, 0, 10, p});
        rows.append({8, pb, 0, 18, p + 12});
        rows.append({9, quint8(2 + b), 0, 180, p + 32});
        rows.append({8, pb, 1, 46, p + 212});
        rows.append({8, pb, 2, 200, p + 260});
        rows.append({9, quint8(2 + b), 2, 180, p + 280});
        rows.append({8, pb, 3, 56, p + 460});
        rows.append({8, pb, 4, 22, p + 516});
        rows.append({8, pb, 5, 64, p + 538});
        rows.append({8, pb, 6, 64, p + 602});
        rows.append({8, pb, 7, 602, p + 666});
    }
    rows.append({11, 0, 0, MuxSize, MuxOffset});
    for (int i = 0; i < DecoderCount; ++i)
        rows.append({6, quint8(i), 0, DecoderSize, DecoderOffset + DecoderSize * i});
    rows.append({13, 0, 0, UserSize, UserOffset});
    rows.append({14, 0, 0, BoardTextSize, BoardTextOffset});
    return rows;
}

void putHeader(uchar *h, quint16 prev, quint16 next, quint16 length, quint16 crc, quint8 type, quint8 index,
               quint8 sub)
{
    qToLittleEndian<quint16>(prev, h);
    qToLittleEndian<quint16>(next, h + 2);
    qToLittleEndian<quint16>(length, h + 4);
    qToLittleEndian<quint16>(crc, h + 6);
    h[8] = type;
    h[9] = index;
    h[10] = sub;
    quint8 fcs = 0;
    for (int i = 0; i < 11; ++i)
        fcs ^= h[i];
    // XOR of the first 11 bytes, so the XOR over all 12 header bytes gives 0.
    h[11] = fcs;
}

void fixFcs(uchar *h)
{
    quint8 fcs = 0;
    for (int i = 0; i < 11; ++i)
        fcs ^= h[i];
    h[11] = fcs;
}

void fixCrc32(QByteArray &image)
{
    uchar *p = reinterpret_cast<uchar *>(image.data());
    const quint32 length = qFromLittleEndian<quint32>(p + 4);
    // The length field must be set before this call. A length beyond the buffer leaves the CRC as
    // it is instead of reading past the end.
    if (length > quint32(image.size() - 8))
        return;
    qToLittleEndian<quint32>(TCrc32(0x04C11DB7).calc(p + 8, length), p);
}

} // namespace

namespace EmuImage {

// The match is exact and case-sensitive; for an unknown name *fault keeps its value.
bool faultFromName(const QString &name, Fault *fault)
{
    static const struct { const char *name; Fault fault; } names[] = {
        {"none", NoFault}, {"crc32", FaultCrc32}, {"fcs", FaultFcs},
        {"type", FaultType}, {"length", FaultLength}, {"header-length", FaultHeaderLength},
    };
    for (const auto &n : names) {
        if (name == QLatin1String(n.name)) {
            *fault = n.fault;
            return true;
        }
    }
    return false;
}

QString faultNames()
{
    // Repeats the names in faultFromName by hand, so a new fault has to be added in both places.
    return QStringLiteral("none, crc32, fcs, type, length, header-length");
}

QByteArray build(TDevCfg &cfg, const QDateTime &now)
{
    quint8 *rec = cfg.data();
    uchar *stamp = rec + CfgMap::StampOffset;
    const QDate d = now.date();
    const QTime t = now.time();
    // The stamp has to be in place before the loop below, which takes both the CRC-16 and the data
    // from this record. Byte 3 is not written and keeps what cfg held.
    qToLittleEndian<quint16>(257, stamp);
    stamp[2] = 0;
    qToLittleEndian<quint16>(quint16(d.year()), stamp + 4);
    stamp[6] = quint8(d.month());
    stamp[7] = quint8(d.day());
    stamp[8] = quint8(t.hour());
    stamp[9] = quint8(t.minute());
    stamp[10] = quint8(t.second());

    const TCrc16 crc16(0xFFFF, 0xFFFF, true, 0x8005);
    QByteArray image(8, '\0');
    // Links count from the image start, so the first record sits at 8, behind the CRC and length,
    // and its prev link points to itself. With 20 data bytes its next link would be 8 + 12 + 20 =
    // 40. Links are 16 bits wide, which limits the image to offsets below 65536.
    int running = 8;
    int previous = 8;
    for (const Row &r : recordTable()) {
        uchar h[12];
        putHeader(h, quint16(previous), quint16(running + 12 + r.length), quint16(r.length),
                  crc16.calc(rec + r.offset, unsigned(r.length)), r.type, r.index, r.sub);
        image.append(reinterpret_cast<const char *>(h), 12);
        image.append(reinterpret_cast<const char *>(rec + r.offset), r.length);
        previous = running;
        running += 12 + r.length;
    }
    uchar end[12];
    // The next link of the end record leads back to the first record at 8.
    putHeader(end, quint16(previous), 8, 0, 0, 15, 0, 0);
    image.append(reinterpret_cast<const char *>(end), 12);

    uchar *p = reinterpret_cast<uchar *>(image.data());
    qToLittleEndian<quint32>(quint32(image.size() - 8), p + 4);
    fixCrc32(image);
    return image;
}

QByteArray defaultImage(Fault fault)
{
    TDevCfg cfg;
    const QByteArray defaults = EmuDefaults::record();
    static_assert(EmuDefaults::RecordSize == CfgMap::TotalSize, "one record size");
    std::memcpy(cfg.data(), defaults.constData(), CfgMap::TotalSize);
    QByteArray image = build(cfg, QDateTime::currentDateTime());
    corrupt(image, fault);
    return image;
}

void corrupt(QByteArray &image, Fault fault)
{
    if (image.size() < 8 + 12 + 12)
        return;
    uchar *p = reinterpret_cast<uchar *>(image.data());
    uchar *first = p + 8;
    switch (fault) {
    case NoFault:
        break;
    case FaultCrc32:
        p[0] ^= 0x01;
        break;
    case FaultFcs:
        first[11] ^= 0x01;
        fixCrc32(image);
        break;
    case FaultType:
        // One above the end type 15. The FCS is redone before the CRC-32 because the CRC-32 covers
        // the FCS byte.
        first[8] = 16;
        fixFcs(first);
        fixCrc32(image);
        break;
    case FaultLength: {
        // The record before the end record: its data now runs past the stream.
        const int endAt = image.size() - 12;
        // The prev link of the end record finds the last data record without walking the stream.
        const quint16 lastAt = qFromLittleEndian<quint16>(p + endAt);
        if (lastAt + 12 > endAt)
            break;
        uchar *h = p + lastAt;
        // The data used to end where the 12-byte end record starts, so 600 more bytes reach 588
        // past the image.
        qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(h + 4) + 600), h + 4);
        fixFcs(h);
        fixCrc32(image);
        break;
    }
    case FaultHeaderLength:
        qToLittleEndian<quint32>(0x9000, p + 4);
        break;
    }
}

} // namespace EmuImage
