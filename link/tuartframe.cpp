/*
 * Converts data blocks to DLE-stuffed, CRC-protected line frames and back, and packs the link
 * counters into their record. Building a frame is one call; reception is a state machine that
 * keeps its state between chunks, so a frame may be split anywhere. It undoes the doubling,
 * gathers data and end mark in one buffer, then checks the CRC before the sink sees anything.
 */
#include "link/tuartframe.h"

#include "source/math/tbyteorder.h"

#include <cstring>

using namespace UartLine;

namespace {

const quint8 dleEtx[2] = {DLE, ETX};

} // namespace

void TUartCounters::store(void *out) const
{
    quint8 *p = static_cast<quint8 *>(out);
    const quint32 v[9] = {bytesSent, sendErrors, bytesReceived, receiveErrors, framesLost,
                          rxUsed, rxSize, txUsed, txSize};
    for (int i = 0; i < 9; ++i)
        storeLe32(p + 4 * i, v[i]);
}

bool TUartCounters::load(const void *in, int len)
{
    if (!in || len < Size)
        return false;
    const quint8 *p = static_cast<const quint8 *>(in);
    // The order must match the one in store(), since the position alone identifies a counter.
    quint32 *v[9] = {&bytesSent, &sendErrors, &bytesReceived, &receiveErrors, &framesLost,
                     &rxUsed, &rxSize, &txUsed, &txSize};
    for (int i = 0; i < 9; ++i)
        *v[i] = loadLe32(p + 4 * i);
    return true;
}

TUartFramer::TUartFramer()
    : crc(0xFFFF, 0x0000, false, 0x1021)
{
}

int TUartFramer::frame(const void *data, int len, quint8 *out)
{
    if (!data || !out || len < 1 || len > MaxData)
        return 0;
    const quint8 *d = static_cast<const quint8 *>(data);
    crc.reset();
    crc.update(d, unsigned(len));
    crc.update(dleEtx, 2);
    const quint16 c = crc.result();

    int n = 0;
    out[n++] = SYN;
    out[n++] = DLE;
    out[n++] = STX;
    for (int i = 0; i < len; ++i) {
        out[n++] = d[i];
        // Data 10 03 goes out as 10 10 03, so its 03 cannot be read as the end mark.
        if (d[i] == DLE)
            out[n++] = DLE;
    }
    out[n++] = DLE;
    out[n++] = ETX;
    out[n++] = quint8(c >> 8);
    out[n++] = quint8(c);
    return n;
}

TUartDeframer::TUartDeframer()
    : crc(0xFFFF, 0x0000, false, 0x1021)
{
}

void TUartDeframer::setSink(Sink s, void *ctx)
{
    sink = s;
    context = ctx;
}

void TUartDeframer::resetCounters()
{
    rxBytes = 0;
    bad = 0;
    lost = 0;
    good = 0;
}

void TUartDeframer::feed(const void *data, int len)
{
    if (!data || len <= 0)
        return;
    rxBytes += quint32(len);
    const quint8 *p = static_cast<const quint8 *>(data);
    for (int i = 0; i < len; ++i)
        byte(p[i]);
}

void TUartDeframer::byte(quint8 b)
{
    const quint32 w = (quint32(last) << 8) | b;

    // SYN DLE STX starts a frame wherever it appears; an open frame is abandoned.
    if ((w & 0xFFFFFF) == ((quint32(SYN) << 16) | (quint32(DLE) << 8) | STX)) {
        if (frameOpen)
            ++bad;
        frameOpen = true;
        used = 0;
        crcWait = 0;
        // Left at SYN DLE, a first data byte of ETX would look like the end of the frame.
        last = (quint16(DLE) << 8) | STX;
        return;
    }
    last = quint16(w);
    if (!frameOpen)
        return;

    if (crcWait) {
        if (--crcWait)
            return;
        // Both CRC bytes are in "last"; the buffer holds the data and DLE ETX.
        const int dataLen = used - 2;
        const quint16 c = crc.calc(buf, unsigned(used));
        if (dataLen <= 0 || c != last) {
            ++bad;
        } else {
            ++good;
            // Such a frame counts as both good and lost, also when no sink is set.
            if (!sink || !sink(context, buf, dataLen))
                ++lost;
        }
        frameOpen = false;
        used = 0;
        // Otherwise CRC bytes 16 10 followed by a 02 would open a frame.
        last = 0;
        return;
    }

    // For 10 10 03 the first DLE is already stored; clearing the history makes the 03 plain data.
    if (last == ((quint16(DLE) << 8) | DLE)) {
        // Second DLE of a doubled pair; a third DLE starts a new pair.
        last = 0;
        return;
    }

    if (used >= BufferSize) { // cannot happen with the length check below
        ++bad;
        frameOpen = false;
        used = 0;
        return;
    }
    buf[used++] = b;
    // Tested before the length: 1536 data bytes plus DLE ETX give 1538, which is still accepted.
    if (last == ((quint16(DLE) << 8) | ETX)) {
        crcWait = 2;
    } else if (used >= MaxData + 2) {
        // More than MaxData data bytes.
        ++bad;
        frameOpen = false;
        used = 0;
    }
}
