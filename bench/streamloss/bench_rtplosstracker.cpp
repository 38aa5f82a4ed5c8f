// Packets a second through the stream loss tracker, fed as the receiving
// thread feeds it (arrival clock, and the reorder timer's counting when a
// gap is due): a stream in order, one with losses, late packets and
// repeats, and one where copies come again far behind (the stamps tell
// that they are stale). The counter "packets" is the rate.
#include <benchmark/benchmark.h>

#include <QMultiMap>
#include <QRandomGenerator>
#include <QVector>

#include "link/trtplosstracker.h"

namespace {

struct Packet
{
    quint16 seq;
    quint32 ts;
    qint64 ms;
};

// A million packets at one a millisecond (stamps in 1/65536 s); of every
// thousand, `lost` never come, `late` come a few places late, `repeats`
// come twice and `stale` come again 101 to 1,000 places late.
QVector<Packet> stream(int lost, int late, int repeats, int stale = 0)
{
    QRandomGenerator rng(740);
    QVector<Packet> p;
    p.reserve(1100000);
    QMultiMap<int, Packet> copies; // by the number they come after
    for (int i = 0; i < 1000000; ++i) {
        const Packet x{quint16(i), quint32(qint64(i) * 65536 / 1000), i};
        for (auto c = copies.find(i); c != copies.end() && c.key() == i; c = copies.erase(c))
            p.append(c.value());
        const int r = int(rng.bounded(1000));
        if (r < lost)
            continue;
        p.append(x);
        if (r < lost + late && p.size() > 4)
            std::swap(p[p.size() - 1], p[p.size() - 1 - int(rng.bounded(3)) - 1]);
        else if (r < lost + late + repeats)
            p.append(x);
        else if (r < lost + late + repeats + stale)
            copies.insert(i + 101 + int(rng.bounded(900)), x);
    }
    for (int i = 1; i < p.size(); ++i)
        p[i].ms = qMax(p[i].ms, p[i - 1].ms); // the arrival clock never goes back
    return p;
}

void run(benchmark::State &state, const QVector<Packet> &p)
{
    qint64 packets = 0;
    quint64 lost = 0;
    for (auto _ : state) {
        TRtpLossTracker t;
        qint64 timer = -1;
        for (const Packet &x : p) {
            if (timer >= 0 && timer <= x.ms) {
                t.expire(x.ms);
                timer = t.nextDue();
            }
            benchmark::DoNotOptimize(t.add(x.seq, 25, x.ts, x.ms));
            if (timer < 0)
                timer = t.nextDue();
        }
        t.flush();
        lost += t.takeLost().value(25);
        packets += p.size();
    }
    benchmark::DoNotOptimize(lost);
    state.SetItemsProcessed(packets);
    state.counters["packets"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
}

void BM_InOrder(benchmark::State &state)
{
    static const QVector<Packet> p = stream(0, 0, 0);
    run(state, p);
}

void BM_LossLateRepeats(benchmark::State &state)
{
    static const QVector<Packet> p = stream(20, 20, 10);
    run(state, p);
}

void BM_StaleCopies(benchmark::State &state)
{
    static const QVector<Packet> p = stream(20, 20, 10, 20);
    run(state, p);
}

} // namespace

BENCHMARK(BM_InOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LossLateRepeats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaleCopies)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
