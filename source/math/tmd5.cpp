/*
 * Digests a message that arrives in pieces of any length. Bytes go through update(), which passes
 * each full 64-byte block to transform(), where it is folded into the four state words. At the end
 * final() sends the padding and the message length down the same path before it writes the state
 * out.
 */
#include "source/math/tmd5.h"

#include "source/math/tbyteorder.h"

#include <cstring>

namespace {

// Valid for n from 1 to 31, since a shift by 32 is undefined; the table below holds 4 to 23.
inline quint32 rotl(quint32 x, int n)
{
    return (x << n) | (x >> (32 - n));
}

// Rotation amounts, one row for each round of 16 steps.
const int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// The sine constants of RFC 1321: floor(abs(sin(i + 1)) * 2^32).
const quint32 sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

} // namespace

TMd5::TMd5()
{
    reset();
}

void TMd5::reset()
{
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
    pending = 0;
    total = 0;
    std::memset(block, 0, sizeof block);
}

void TMd5::transform(const quint8 data[64])
{
    quint32 m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = loadLe32(data + 4 * i);
    quint32 a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        quint32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round takes the 16 words in a different order, with & 15 as the modulo: step 16
            // uses word 81 & 15 = 1, step 17 word 86 & 15 = 6.
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // The old d has to be saved, as it becomes the new a; b changes last because c needs its
        // old value.
        const quint32 t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + sines[i] + m[g], shifts[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void TMd5::update(const void *data, unsigned len)
{
    const quint8 *p = static_cast<const quint8 *>(data);
    total += len;
    // Bytes kept from an earlier call go first. If they still do not fill the block, all the input
    // has been used up and there is nothing more to do.
    if (pending) {
        const unsigned take = qMin<unsigned>(len, 64 - pending);
        std::memcpy(block + pending, p, take);
        pending += take;
        p += take;
        len -= take;
        if (pending < 64)
            return;
        transform(block);
        pending = 0;
    }
    while (len >= 64) {
        transform(p);
        p += 64;
        len -= 64;
    }
    if (len) {
        std::memcpy(block, p, len);
        pending = len;
    }
}

void TMd5::final(quint8 digest[16])
{
    // Taken before the padding is fed, because update() adds those bytes to total as well.
    const quint64 bits = quint64(total) * 8;
    // The longest padding is 64 bytes, for 56 pending. With 3 pending it is 53, and 3 + 53 + 8
    // fills one block; with 60 it is 60, and the total fills two.
    quint8 pad[72];
    std::memset(pad, 0, sizeof pad);
    pad[0] = 0x80;
    // Pad to 56 bytes modulo 64, then the 64-bit little-endian bit length.
    const unsigned padLen = (pending < 56) ? (56 - pending) : (120 - pending);
    quint8 length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = quint8(bits >> (8 * i));
    // The padding leaves 56 bytes pending, so the 8 length bytes complete the last block and the
    // state is final when it is read below.
    update(pad, padLen);
    update(length, 8);
    for (int i = 0; i < 4; ++i)
        storeLe32(digest + 4 * i, state[i]);
    reset();
}
