// Fuzz target: configuration image check and parse. The first input byte
// selects whether the stream must pass the CRC-32 check (as the read task
// does) or goes to the parser directly, so the fuzzer reaches the records.
#include "device/tcfgimage.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 + CfgImageHeaderSize)
        return 0;
    const bool direct = data[0] & 1;
    const uint8_t *h = data + 1;
    const quint32 crc = quint32(h[0]) | quint32(h[1]) << 8 | quint32(h[2]) << 16 | quint32(h[3]) << 24;
    const quint32 len = quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24;
    const size_t rest = size - 1 - CfgImageHeaderSize;
    const QByteArray stream(reinterpret_cast<const char *>(h + CfgImageHeaderSize),
                            int(rest > size_t(CfgStreamMax) ? CfgStreamMax : rest));

    static quint8 block[CfgBlockSize + 1];
    block[CfgBlockSize] = 0xA5; // guard byte: the parser never writes past the block
    QStringList log;
    if (!direct) {
        if (!TCfgImage::lengthValid(len) || !TCfgImage::check(crc, len, stream, &log))
            return 0;
    }
    TCfgImage::parse(stream, block, &log);
    if (block[CfgBlockSize] != 0xA5)
        __builtin_trap();
    return 0;
}
