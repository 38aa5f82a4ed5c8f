/*
 * Calculates CRC-16 from a table, with the bit order settled once in the constructor by choosing a
 * table builder and an update function. A running calculation passes through update() and
 * result(), and reset() begins the next one. The one-shot calc() uses the same table and update
 * function but works from the initial value.
 */
#include "source/math/tcrc16.h"

// Builder and update function must belong to the same mode, because the two modes shift and index
// in opposite directions.
TCrc16::TCrc16(quint16 init, quint16 xorOut, bool reflected, quint16 poly)
    : init(init), xorOut(xorOut), poly(poly), reg(init),
      makeTable(reflected ? &TCrc16::tableReflected : &TCrc16::tableMsb),
      step(reflected ? &TCrc16::updateReflected : &TCrc16::updateMsb)
{
    makeTable(table, poly);
}

void TCrc16::tableMsb(quint16 *table, quint16 poly)
{
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i << 8;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? ((c << 1) ^ poly) : (c << 1);
        table[i] = quint16(c);
    }
}

void TCrc16::tableReflected(quint16 *table, quint16 poly)
{
    // Right shifts need the polynomial mirrored, bit k going to bit 15 - k: 0x8005 becomes 0xA001.
    unsigned p = 0;
    for (int k = 0; k < 16; ++k)
        if (poly & (1u << k))
            p |= 1u << (15 - k);
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? ((c >> 1) ^ p) : (c >> 1);
        table[i] = quint16(c);
    }
}

quint16 TCrc16::updateMsb(const quint16 *table, quint16 reg, const quint8 *p, unsigned len)
{
    unsigned r = reg;
    for (unsigned i = 0; i < len; ++i)
        r = ((r << 8) ^ table[((r >> 8) ^ p[i]) & 0xFF]) & 0xFFFF;
    return quint16(r);
}

quint16 TCrc16::updateReflected(const quint16 *table, quint16 reg, const quint8 *p, unsigned len)
{
    unsigned r = reg;
    for (unsigned i = 0; i < len; ++i)
        r = (r >> 8) ^ table[(r ^ p[i]) & 0xFF];
    return quint16(r);
}

quint16 TCrc16::update(const void *data, unsigned len)
{
    // The stored register excludes the final XOR, so data fed in several pieces gives the same
    // value as in one.
    reg = step(table, reg, static_cast<const quint8 *>(data), len);
    return reg;
}

void TCrc16::reset()
{
    reg = init;
}

quint16 TCrc16::result() const
{
    return quint16(reg ^ xorOut);
}

quint16 TCrc16::calc(const void *data, unsigned len) const
{
    return quint16(step(table, init, static_cast<const quint8 *>(data), len) ^ xorOut);
}
