#ifndef TXTEA_H
#define TXTEA_H

#include <QtGlobal>

// XTEA-type 64-bit block cipher with a 128-bit key; the delta and the number
// of half-rounds are parameters (a block runs rounds / 2 cycles). ECB mode over
// 8-byte blocks, both halves of a block read little-endian; the last block is
// padded with zero bytes on enciphering. Keys, deltas and the round count come
// from the terminal settings (TTermSettings::cipher).
class TXtea
{
public:
    TXtea(const quint8 key[16], quint32 delta, quint32 rounds);

    // Replaces key, delta and round count; counter and position stay.
    void setKey(const quint8 key[16], quint32 delta, quint32 rounds);

    // Enciphers `len` bytes; returns len rounded up to a multiple of 8, the
    // number of bytes written (dst must have room for them). src may equal dst.
    unsigned encrypt(const void *src, void *dst, unsigned len);
    // Deciphers the complete blocks of `len` bytes and returns len; a trailing
    // part of fewer than 8 bytes is neither deciphered nor written. src may
    // equal dst.
    unsigned decrypt(const void *src, void *dst, unsigned len);

private:
    // Both directions: every complete block of src through the cipher into
    // dst; enciphering also pads and writes a last partial block.
    unsigned run(const void *src, void *dst, unsigned len, bool encipher);
    void encipherBlock();
    void decipherBlock();

    quint32 key[4];
    quint32 delta;
    quint32 rounds;
    quint8 block[8];
    quint32 counter = 0;
    quint32 position = 0;
    quint32 blockSize = 8;
};

#endif // TXTEA_H
