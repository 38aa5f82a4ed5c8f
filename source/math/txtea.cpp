/*
 * Runs a buffer through the cipher one 8-byte block at a time. Both directions share run(), which
 * gathers source bytes in the member block, has them transformed in place and copies them out. As
 * block, counter and position belong to the object, two threads must not use one object at the
 * same time.
 */
#include "source/math/txtea.h"

#include "source/math/tbyteorder.h"

#include <cstring>

TXtea::TXtea(const quint8 key[16], quint32 delta, quint32 rounds)
{
    std::memset(block, 0, sizeof block);
    setKey(key, delta, rounds);
}

void TXtea::setKey(const quint8 k[16], quint32 d, quint32 r)
{
    for (int i = 0; i < 4; ++i)
        key[i] = loadLe32(k + 4 * i);
    delta = d;
    rounds = r;
}

void TXtea::encipherBlock()
{
    quint32 w0 = loadLe32(block);
    quint32 w1 = loadLe32(block + 4);
    quint32 sum = 0;
    // Each pass does two half-rounds, so an odd count loses its last one: 65 runs 32 passes, the
    // same as 64.
    for (quint32 n = rounds / 2; n > 0; --n) {
        w0 += (((w1 << 4) ^ (w1 >> 5)) + w1) ^ (sum + key[sum & 3]);
        sum += delta;
        w1 += (((w0 << 4) ^ (w0 >> 5)) + w0) ^ (sum + key[(sum >> 11) & 3]);
    }
    storeLe32(block, w0);
    storeLe32(block + 4, w1);
}

void TXtea::decipherBlock()
{
    quint32 w0 = loadLe32(block);
    quint32 w1 = loadLe32(block + 4);
    // Starts from the sum that enciphering ended with, wrapped to 32 bits in the same way, and
    // undoes the half-rounds in reverse order.
    quint32 sum = delta * (rounds / 2);
    for (quint32 n = rounds / 2; n > 0; --n) {
        w1 -= (((w0 << 4) ^ (w0 >> 5)) + w0) ^ (sum + key[(sum >> 11) & 3]);
        sum -= delta;
        w0 -= (((w1 << 4) ^ (w1 >> 5)) + w1) ^ (sum + key[sum & 3]);
    }
    storeLe32(block, w0);
    storeLe32(block + 4, w1);
}

unsigned TXtea::encrypt(const void *src, void *dst, unsigned len)
{
    return run(src, dst, len, true);
}

unsigned TXtea::decrypt(const void *src, void *dst, unsigned len)
{
    return run(src, dst, len, false);
}

unsigned TXtea::run(const void *src, void *dst, unsigned len, bool encipher)
{
    const quint8 *s = static_cast<const quint8 *>(src);
    quint8 *d = static_cast<quint8 *>(dst);
    counter = 0;
    position = 0;
    for (unsigned i = 0; i < len; ++i) {
        block[position++] = s[i];
        ++counter;
        if (position == blockSize) {
            position = 0;
            if (encipher)
                encipherBlock();
            else
                decipherBlock();
            // Output is written only after its 8 source bytes were read, so working in place does
            // not overwrite unread input.
            std::memcpy(d, block, 8);
            d += 8;
        }
    }
    // Only enciphering pads the last block; deciphering leaves a trailing
    // part alone.
    if (encipher && position != 0) {
        // Padding is counted too: 13 bytes give two blocks and a return value of 16.
        while (position < blockSize) {
            block[position++] = 0;
            ++counter;
        }
        position = 0;
        encipherBlock();
        std::memcpy(d, block, 8);
    }
    return counter;
}
