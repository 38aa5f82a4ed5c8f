/*
 * Computes two CRC-16 values byte by byte, one from a table filled in the constructor and the
 * other from a table fixed at compile time.
 */
#include "source/math/tcrc.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> makeXmodemTable()
{
    std::array<quint16, 256> t {};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i << 8;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
        // Bits shifted beyond bit 15 stay in c until this cast drops them: for i = 1, c ends as
        // 0x11021 and the entry is 0x1021.
        t[i] = quint16(c);
    }
    return t;
}

// Built by the compiler: no construction at run time.
constexpr std::array<quint16, 256> xmodemTable = makeXmodemTable();

} // namespace

TCrc::TCrc()
{
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? ((c >> 1) ^ 0xA001) : (c >> 1);
        // Entry kept with its two bytes exchanged.
        table[i] = quint16(((c & 0xFF) << 8) | ((c >> 8) & 0xFF));
    }
}

TCrc::~TCrc() = default;

quint16 TCrc::calc(const void *data, unsigned len) const
{
    const quint8 *p = static_cast<const quint8 *>(data);
    unsigned s = 0xFFFF;
    // The register is byte-swapped like the table, so its high byte is the one that meets the next
    // data byte, and the remaining byte moves up instead of down.
    for (unsigned i = 0; i < len; ++i)
        s = (((s & 0xFF) << 8) ^ table[(p[i] ^ (s >> 8)) & 0xFF]) & 0xFFFF;
    return quint16(~s);
}

quint16 TCrc::calcXmodem(const void *data, unsigned len) const
{
    const quint8 *p = static_cast<const quint8 *>(data);
    unsigned r = 0;
    for (unsigned i = 0; i < len; ++i)
        r = ((r << 8) ^ xmodemTable[((r >> 8) ^ p[i]) & 0xFF]) & 0xFFFF;
    return quint16(r);
}
