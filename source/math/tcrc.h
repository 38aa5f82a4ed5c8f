#ifndef TCRC_H
#define TCRC_H

#include <QtGlobal>

// The fixed CRC-16 pair of the network stack and the RTP channel.
class TCrc
{
public:
    TCrc();
    ~TCrc();

    // CRC-16/USB (0x8005 reflected, init 0xFFFF, final XOR 0xFFFF) with its
    // two bytes exchanged. An empty input gives 0.
    quint16 calc(const void *data, unsigned len) const;
    // CRC-16/XMODEM (0x1021, init 0, most significant bit first, no final XOR)
    // over a constant table; the object's own table is not used.
    quint16 calcXmodem(const void *data, unsigned len) const;

private:
    quint16 table[256];
};

#endif // TCRC_H
