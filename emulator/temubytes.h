#ifndef TEMUBYTES_H
#define TEMUBYTES_H

#include <QByteArray>
#include <QRandomGenerator>
#include <QtGlobal>

// Little-endian byte writers of the emulator's records, big-endian readers of
// the frames it watches, and the random numbers that make their data move.
namespace EmuBytes {

inline void putU8(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
}

inline void putU16(QByteArray &b, quint32 v)
{
    putU8(b, v);
    putU8(b, v >> 8);
}

inline void putU32(QByteArray &b, quint32 v)
{
    putU16(b, v);
    putU16(b, v >> 16);
}

// Network-order (big-endian) values of a frame.
inline quint16 getBe16(const quint8 *p)
{
    return quint16((p[0] << 8) | p[1]);
}

inline quint32 getBe32(const quint8 *p)
{
    return (quint32(getBe16(p)) << 16) | getBe16(p + 2);
}

// A random number below `below` (0 for 0).
inline quint32 some(quint32 below)
{
    return below ? QRandomGenerator::global()->bounded(below) : 0;
}

} // namespace EmuBytes

#endif // TEMUBYTES_H
