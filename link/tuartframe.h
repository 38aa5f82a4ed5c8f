#ifndef TUARTFRAME_H
#define TUARTFRAME_H

#include <QtGlobal>

#include "source/math/tcrc16.h"

// Line framing of the local link (serial port, 8N1):
//   SYN DLE STX | data with every DLE sent twice | DLE ETX | CRC high | CRC low
// The CRC is CRC-16/IBM-3740 (poly 0x1021, start 0xFFFF, not reflected, no
// final XOR) over the data before doubling followed by DLE ETX; the CRC bytes
// themselves are never doubled. One frame carries 1 to 1536 data bytes.

namespace UartLine {
constexpr quint8 SYN = 0x16;
constexpr quint8 DLE = 0x10;
constexpr quint8 STX = 0x02;
constexpr quint8 ETX = 0x03;
constexpr int MaxData = 1536;
// Largest frame on the line: start, every data byte doubled, end and CRC.
constexpr int MaxLine = 3 + 2 * MaxData + 2 + 2;
}

// Counter record of the serial link: 36 bytes, little-endian. The controller's
// own HDLC link record has the same layout.
struct TUartCounters
{
    quint32 bytesSent = 0;      // sum of the byte counts the port accepted
    quint32 sendErrors = 0;     // frame writes that wrote nothing
    quint32 bytesReceived = 0;  // every byte read, framing included
    quint32 receiveErrors = 0;  // bad frames
    quint32 framesLost = 0;     // good frames that found the receive queue full
    quint32 rxUsed = 0;         // receive queue bytes in use (length prefixes included)
    quint32 rxSize = 0;         // receive queue size
    quint32 txUsed = 0;         // send queue bytes in use
    quint32 txSize = 0;         // send queue size

    static constexpr int Size = 36;
    // Writes the record little-endian into out (Size bytes).
    void store(void *out) const;
    // Reads a record from len bytes; false (and the record unchanged) when
    // fewer than Size bytes are given.
    bool load(const void *in, int len);
};

// Builds line frames. Not thread-safe: one object per sending thread.
class TUartFramer
{
public:
    TUartFramer();
    // Frames len data bytes into out (room for UartLine::MaxLine bytes).
    // Returns the line length, or 0 when len is not within 1..MaxData.
    int frame(const void *data, int len, quint8 *out);

private:
    TCrc16 crc;
};

// Takes the received line byte by byte and hands every good frame's data to
// the sink. Works on a fixed buffer without allocation.
class TUartDeframer
{
public:
    // Receives one good frame; returns false when it could not take it (the
    // frame then counts as lost).
    using Sink = bool (*)(void *context, const quint8 *data, int len);

    TUartDeframer();
    void setSink(Sink sink, void *context);

    // Feeds one chunk of received bytes.
    void feed(const void *data, int len);

    quint32 bytesReceived() const { return rxBytes; }
    quint32 badFrames() const { return bad; }
    quint32 framesLost() const { return lost; }
    quint32 goodFrames() const { return good; }
    // Zeroes the counters; the framing state is kept.
    void resetCounters();
    bool inFrame() const { return frameOpen; }

    static constexpr int BufferSize = 1568;

private:
    void byte(quint8 b);

    TCrc16 crc;
    Sink sink = nullptr;
    void *context = nullptr;
    quint16 last = 0;       // the last two bytes, older one high
    bool frameOpen = false;
    quint8 crcWait = 0;     // CRC bytes still expected (0 to 2)
    int used = 0;           // bytes in buf
    quint32 rxBytes = 0;
    quint32 bad = 0;
    quint32 lost = 0;
    quint32 good = 0;
    quint8 buf[BufferSize];
};

#endif // TUARTFRAME_H
