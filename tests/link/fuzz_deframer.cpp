// Fuzz target: the serial line deframer. Any byte stream, fed in chunks whose
// sizes come from the input itself, must never overrun, must deliver only
// frames of 1 to 1536 bytes, and every delivered frame must survive framing
// and deframing again unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/tuartframe.h"

namespace {

struct Sink
{
    int frames = 0;
    const quint8 *expect = nullptr;
    int expectLen = 0;
    bool matched = false;

    static bool take(void *ctx, const quint8 *data, int len)
    {
        Sink *s = static_cast<Sink *>(ctx);
        if (len < 1 || len > UartLine::MaxData)
            std::abort();
        ++s->frames;
        if (s->expect) {
            if (len != s->expectLen || std::memcmp(data, s->expect, size_t(len)) != 0)
                std::abort();
            s->matched = true;
            return true;
        }
        // Re-frame and deframe the frame on its own.
        static quint8 line[UartLine::MaxLine];
        TUartFramer framer;
        const int n = framer.frame(data, len, line);
        if (n <= 0 || n > UartLine::MaxLine)
            std::abort();
        Sink again;
        again.expect = data;
        again.expectLen = len;
        TUartDeframer d;
        d.setSink(&Sink::take, &again);
        d.feed(line, n);
        if (!again.matched || d.badFrames() != 0)
            std::abort();
        return (len & 1) == 0; // odd-length frames count as lost
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0] % 64;
    ++data;
    --size;
    Sink sink;
    TUartDeframer d;
    d.setSink(&Sink::take, &sink);
    size_t pos = 0;
    while (pos < size) {
        const size_t n = size - pos < size_t(chunk) ? size - pos : size_t(chunk);
        d.feed(data + pos, int(n));
        pos += n;
    }
    if (d.bytesReceived() != quint32(size))
        std::abort();
    if (d.goodFrames() != quint32(sink.frames) || d.framesLost() > d.goodFrames())
        std::abort();
    return 0;
}
