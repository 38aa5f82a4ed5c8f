#ifndef TCRC32_H
#define TCRC32_H

#include <QtGlobal>

// Reflected table-driven CRC-32. With the polynomial 0x04C11DB7 (normal form)
// it is the published CRC-32 of zlib and Ethernet; an empty input gives 0.
class TCrc32
{
public:
    explicit TCrc32(quint32 poly);

    quint32 calc(const void *data, unsigned len) const;

private:
    quint32 table[256];
};

#endif // TCRC32_H
