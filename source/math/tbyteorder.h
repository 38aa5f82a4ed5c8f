#ifndef TBYTEORDER_H
#define TBYTEORDER_H

#include <QByteArray>
#include <QtGlobal>

// Fixed-width values to and from bytes in a given order: little-endian for
// the controller's records, images and files, big-endian (network order) for
// the wire formats of the stack and the RTP/TCP transports. The pointers need
// no alignment; every byte is read or written on its own.

inline quint16 loadLe16(const quint8 *p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 loadLe32(const quint8 *p) { return quint32(loadLe16(p)) | (quint32(loadLe16(p + 2)) << 16); }
inline quint64 loadLe64(const quint8 *p) { return quint64(loadLe32(p)) | (quint64(loadLe32(p + 4)) << 32); }

inline quint16 loadBe16(const quint8 *p) { return quint16((p[0] << 8) | p[1]); }
inline quint32 loadBe32(const quint8 *p) { return (quint32(loadBe16(p)) << 16) | loadBe16(p + 2); }
inline quint64 loadBe64(const quint8 *p) { return (quint64(loadBe32(p)) << 32) | loadBe32(p + 4); }

inline void storeLe16(quint8 *p, quint16 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
}
inline void storeLe32(quint8 *p, quint32 v)
{
    storeLe16(p, quint16(v));
    storeLe16(p + 2, quint16(v >> 16));
}
inline void storeLe64(quint8 *p, quint64 v)
{
    storeLe32(p, quint32(v));
    storeLe32(p + 4, quint32(v >> 32));
}

inline void storeBe16(quint8 *p, quint16 v)
{
    p[0] = quint8(v >> 8);
    p[1] = quint8(v);
}
inline void storeBe32(quint8 *p, quint32 v)
{
    storeBe16(p, quint16(v >> 16));
    storeBe16(p + 2, quint16(v));
}
inline void storeBe64(quint8 *p, quint64 v)
{
    storeBe32(p, quint32(v >> 32));
    storeBe32(p + 4, quint32(v));
}

// The bytes of a QByteArray as the functions above take them; `at` is the
// offset of the value, which the caller has checked to lie inside.
inline const quint8 *byteData(const QByteArray &a, int at = 0)
{
    return reinterpret_cast<const quint8 *>(a.constData()) + at;
}
inline quint8 *byteData(QByteArray &a, int at = 0) { return reinterpret_cast<quint8 *>(a.data()) + at; }

#endif // TBYTEORDER_H
