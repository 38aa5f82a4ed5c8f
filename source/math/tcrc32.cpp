/*
 * Builds a table from the mirrored polynomial, then runs the data through it from an all-ones
 * register and inverts the result.
 */
#include "source/math/tcrc32.h"

TCrc32::TCrc32(quint32 poly)
{
    // Mirrored for right shifts: 0x04C11DB7 becomes 0xEDB88320.
    quint32 p = 0;
    for (int k = 0; k < 32; ++k)
        if (poly & (1u << k))
            p |= 1u << (31 - k);
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? ((c >> 1) ^ p) : (c >> 1);
        table[i] = c;
    }
}

quint32 TCrc32::calc(const void *data, unsigned len) const
{
    const quint8 *p = static_cast<const quint8 *>(data);
    quint32 r = 0xFFFFFFFFu;
    for (unsigned i = 0; i < len; ++i)
        r = (r >> 8) ^ table[(r ^ p[i]) & 0xFF];
    return ~r;
}
