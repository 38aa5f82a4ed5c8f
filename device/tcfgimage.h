#ifndef TCFGIMAGE_H
#define TCFGIMAGE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The configuration image as the controller keeps it in its configuration
// memory (module 5), starting at offset 0:
//   +0 CRC-32 of the record stream, +4 stream length, +8 record stream.
// Each record is a 12-byte TCfgRecHeader and its data; the chain ends with
// the end record (type 15). All fields little-endian.

constexpr int CfgRecordSize = 7200;      // TDevCfg
constexpr int CfgBlockOffset = 112;      // configuration block inside TDevCfg
constexpr int CfgBlockSize = 7088;
constexpr int CfgImageHeaderSize = 8;
constexpr int CfgImageSize = 8137;       // every image built from a record
constexpr int CfgMemorySize = 32768;     // the controller's configuration memory
constexpr int CfgStreamMax = CfgMemorySize - CfgImageHeaderSize;
constexpr quint8 CfgTypeEnd = 15;

#pragma pack(push, 1)
struct TCfgRecHeader
{
    quint16 prev;     // image offset of the previous header (8 in the first)
    quint16 next;     // image offset of the next header (8 in the end record)
    quint16 length;   // data bytes that follow
    quint16 crc;      // CRC-16/USB of the data (0 in the end record)
    quint8 type;      // 0..14, 15 = end
    quint8 index;
    quint8 subIndex;
    quint8 fcs;       // XOR of bytes 0..10
};

#pragma pack(pop)

static_assert(sizeof(TCfgRecHeader) == 12, "TCfgRecHeader is 12 bytes");

// Place of a record's data: offset and size inside TDevCfg.
struct TCfgSlot
{
    quint16 offset;
    quint16 length;
};

// One row of the writer's record table.
struct TCfgRow
{
    quint8 type;
    quint8 index;
    quint8 subIndex;
    TCfgSlot slot;
};

class TCfgImage
{
public:
    // The 65 data records in the order the writer puts them into the stream.
    static const TCfgRow *rows(int *count);

    // (type, index, sub-index) to the record's place; false for triples that
    // have no slot. Also knows the read-only test-mode records 8/b/127.
    static bool slot(quint8 type, quint8 index, quint8 subIndex, TCfgSlot *out);

    // Writes the stamp (TCfgStamp: format 257, the date and time) into the
    // 7200-byte record; its bytes 3 and 11 keep their values.
    static void writeStamp(quint8 *cfg, const QDateTime &now);

    // Stamps the 7200-byte record with `now`, then builds its image
    // (always CfgImageSize bytes).
    static QByteArray build(quint8 *cfg, const QDateTime &now);

    // FCS of a 12-byte record header (XOR of bytes 0..10).
    static quint8 fcs(const quint8 *header);

    // The image header may describe a stream only when its length is neither
    // 0 nor beyond the configuration memory.
    static bool lengthValid(quint32 length);

    // The stream as read must have exactly `length` bytes and the CRC-32
    // `crc`. On false the CRC message is appended to log (when given).
    static bool check(quint32 crc, quint32 length, const QByteArray &stream, QStringList *log);

    // Copies each record of the stream into its slot of the 7088-byte
    // configuration block. Messages of failed checks go to log. A record
    // header with a wrong FCS fails; an unknown record triple ends the parse
    // with success only when its next-record field is 8.
    static bool parse(const QByteArray &stream, quint8 *block, QStringList *log);

    static QString crcMessage();
    static QString fcsMessage();
    static QString headIdMessage(int type);
};

#endif // TCFGIMAGE_H
