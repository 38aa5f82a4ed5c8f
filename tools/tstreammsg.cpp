/*
 * Checks streamed messages and unpacks them for the trace and the oscilloscope. Both public
 * functions go through streamHeader() first, so neither reads header fields from a message too
 * short to hold them, and both write their result only after the last check.
 */
#include "tools/tstreammsg.h"

#include "source/math/tbyteorder.h"
#include "tools/ttracefile.h"

namespace {
// The header of a reply message with status 1; false when there is none.
bool streamHeader(const QByteArray &msg, TLinkHeader &h)
{
    if (msg.size() < 1 + LinkHeaderSize || quint8(msg.at(0)) != LinkReplyOk)
        return false;
    h = linkHeaderOf(msg.constData() + 1);
    return true;
}
} // namespace

bool takeTraceFrame(const QByteArray &msg, quint8 mask, TLinkHeader &header)
{
    TLinkHeader h;
    if (!streamHeader(msg, h) || msg.size() == 1 + LinkHeaderSize)
        return false;
    // The range check stands before the shift, which keeps the shift count below TraceChannels.
    if (h.kind != TraceFrame || h.index >= TraceChannels || !(mask & (1u << h.index)))
        return false;
    header = h;
    return true;
}

bool takeScopeSamples(const QByteArray &msg, int index, QVector<double> &samples)
{
    TLinkHeader h;
    if (!streamHeader(msg, h) || h.kind != ScopeSamples || h.index != index)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(msg.constData()) + 1 + LinkHeaderSize;
    // Five data bytes give two samples; a bare header gives an empty vector and still returns
    // true.
    const int count = (msg.size() - 1 - LinkHeaderSize) / 2;
    samples.resize(count);
    for (int i = 0; i < count; ++i)
        samples[i] = qint16(loadLe16(p + 2 * i)) / 32767.0;
    return true;
}
