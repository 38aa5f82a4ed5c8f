#ifndef PORTFIXTURE_H
#define PORTFIXTURE_H

// Shared pieces of the port window tests: the port record offsets of each
// mode block, and expected bytes of the texts the pages write.

#include "device/tdevcfg.h"

#include <QByteArray>
#include <QString>

namespace portfix {

constexpr int PortId = 12;              // window kind 12, port 0
constexpr int Port1Id = (1 << 16) | 12; // port 1
constexpr int Record = CfgMap::PortOffset; // port 0's record in TDevCfg

// A UTF-16 field as the pages write it into a zero field: the units, then
// one zero unit when the text is shorter than the field.
inline QByteArray utf16(const QString &s, int units)
{
    QByteArray b(2 * units, '\0');
    const int n = qMin(s.size(), units);
    for (int i = 0; i < n; ++i) {
        b[2 * i] = char(s.at(i).unicode() & 0xFF);
        b[2 * i + 1] = char(s.at(i).unicode() >> 8);
    }
    return b.left(2 * qMin(n + 1, units));
}

inline QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// Expected bytes of a record, built field by field (little-endian).
class RecordBytes
{
public:
    RecordBytes(int size, quint8 fill) : r(size, char(fill)) {}
    RecordBytes &set(int at, const QByteArray &b)
    {
        r.replace(at, b.size(), b);
        return *this;
    }
    RecordBytes &u8(int at, int v) { return set(at, QByteArray(1, char(v))); }
    RecordBytes &u16(int at, quint16 v)
    {
        const char b[2] = {char(v & 0xFF), char(v >> 8)};
        return set(at, QByteArray(b, 2));
    }
    QByteArray bytes() const { return r; }

private:
    QByteArray r;
};

} // namespace portfix

#endif // PORTFIXTURE_H
