// Framer and deframer throughput of the serial line, reported beside the
// line rate of the emulated line (300,000 bytes/s per direction): the
// counter "xLine" is how many such lines one core could frame or deframe.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QRandomGenerator>

#include "link/tuartframe.h"

namespace {

const double lineRate = 300000.0;

// Ethernet-sized frames; dleShare of every 16 bytes are DLE (doubled on the line).
QByteArray payload(int size, int dleShare)
{
    QRandomGenerator rng(740);
    QByteArray d(size, 0);
    for (int i = 0; i < size; ++i)
        d[i] = char(int(rng.bounded(16)) < dleShare ? 0x10 : int(rng.bounded(256)) & 0xEF);
    return d;
}

bool sink(void *ctx, const quint8 *, int len)
{
    *static_cast<qint64 *>(ctx) += len;
    return true;
}

void BM_Framer(benchmark::State &state)
{
    const QByteArray d = payload(int(state.range(0)), int(state.range(1)));
    TUartFramer f;
    quint8 line[UartLine::MaxLine];
    qint64 lineBytes = 0;
    for (auto _ : state) {
        const int n = f.frame(d.constData(), d.size(), line);
        benchmark::DoNotOptimize(line);
        lineBytes += n;
    }
    state.SetBytesProcessed(lineBytes);
    state.counters["xLine"] = benchmark::Counter(double(lineBytes) / lineRate, benchmark::Counter::kIsRate);
}

void BM_Deframer(benchmark::State &state)
{
    const QByteArray d = payload(int(state.range(0)), int(state.range(1)));
    TUartFramer f;
    quint8 buf[UartLine::MaxLine];
    const int n = f.frame(d.constData(), d.size(), buf);
    const QByteArray line(reinterpret_cast<const char *>(buf), n);
    TUartDeframer deframer;
    qint64 delivered = 0;
    deframer.setSink(&sink, &delivered);
    qint64 lineBytes = 0;
    for (auto _ : state) {
        // In reads of 256 bytes, as the driver reads the port.
        for (int pos = 0; pos < line.size(); pos += 256)
            deframer.feed(line.constData() + pos, qMin(256, line.size() - pos));
        lineBytes += line.size();
    }
    if (deframer.badFrames() != 0)
        state.SkipWithError("bad frames");
    state.SetBytesProcessed(lineBytes);
    state.counters["xLine"] = benchmark::Counter(double(lineBytes) / lineRate, benchmark::Counter::kIsRate);
}

} // namespace

// {frame bytes, DLE share in 16ths}
BENCHMARK(BM_Framer)->Args({60, 0})->Args({576, 0})->Args({1514, 0})->Args({1514, 4})->Args({1536, 16});
BENCHMARK(BM_Deframer)->Args({60, 0})->Args({576, 0})->Args({1514, 0})->Args({1514, 4})->Args({1536, 16});

BENCHMARK_MAIN();
