// Which RTP packets never arrived: sequences as they come off the wire, each
// packet with its number, the sender's time stamp and its arrival, with the
// packets taken and the exact number of losses each must report: late
// packets and repeats, the 16-bit wrap, an outage and a restarted numbering
// told apart by the time, midnight, senders whose stamps tell no time,
// packets that come again or arrive far behind; and seeded streams of every
// kind, fed as the receiving thread feeds them, whose reported losses must
// equal the packets truly lost (plus, at most, those that came so late that
// the reference counts them lost) and in which no packet is taken twice.

#include <QTest>

#include "link/trtplosstracker.h"
#include "rtpstreams.h"

using Seqs = QList<int>;
struct Pkt
{
    int seq;
    quint32 ts; // the sender's stamp
    qint64 at;  // when it arrives (at the earliest: no sooner than the one before)
};
using Pkts = QList<Pkt>;
Q_DECLARE_METATYPE(Pkts)
Q_DECLARE_METATYPE(rtpstreams::Profile)

namespace {
const quint16 Trace = 25;
const quint16 Scope = 26;
const qint64 T0 = 10000;           // ten seconds past midnight
const qint64 Midnight = 86400000;  // the next one

// The 16.16 time of day of `ms` after the midnight before T0.
quint32 stamp(qint64 ms)
{
    ms %= Midnight;
    return quint32(quint64(ms / 1000) * 65536u + quint64(ms % 1000) * 65536u / 1000u);
}

// a to b.
Seqs run(int a, int b)
{
    Seqs s;
    for (int i = a; i <= b; ++i)
        s << i;
    return s;
}

// Numbers a to b (16-bit, so past 65535 they wrap) sent one every `step` ms
// from `at` on, each arriving when it was sent.
Pkts sent(int a, int b, qint64 at, qint64 step = 1)
{
    Pkts p;
    for (int i = a; i <= b; ++i)
        p << Pkt{i & 0xFFFF, stamp(at + (i - a) * step), at + (i - a) * step};
    return p;
}

// One numbering sent one a millisecond in the order of its numbers and
// arriving in the order given: each packet stamped with its number's time,
// a late one arriving with the packet before it.
Pkts numbered(const Seqs &arrival)
{
    Pkts p;
    qint64 ext = arrival.value(0);
    for (int n : arrival) {
        ext += qint16(quint16(n) - quint16(ext));
        p << Pkt{n, stamp(T0 + ext), T0 + ext};
    }
    return p;
}

// A sender whose stamps are `ts`, arriving one a millisecond.
Pkts stamped(const Seqs &arrival, quint32 ts)
{
    Pkts p;
    for (int n : arrival)
        p << Pkt{n, ts, T0 + p.size()};
    return p;
}

// The same with random stamps.
Pkts randomStamped(const Seqs &arrival)
{
    QRandomGenerator rng(6);
    Pkts p;
    for (int n : arrival)
        p << Pkt{n, rng.generate(), T0 + p.size()};
    return p;
}

// The packets of `p` moved to arrive in the order given by their numbers.
Pkts reordered(const Pkts &p, const Seqs &order)
{
    Pkts out;
    for (int n : order)
        for (const Pkt &x : p)
            if (x.seq == n) {
                out << Pkt{x.seq, x.ts, out.isEmpty() ? x.at : qMax(x.at, out.last().at)};
                break;
            }
    return out;
}

quint32 total(const QMap<quint16, quint32> &m)
{
    quint32 n = 0;
    for (quint32 v : m)
        n += v;
    return n;
}

// What a stream came to, fed as the receiving thread feeds the tracker: each
// packet at its arrival, and the reorder timer, started for the first gap
// due whenever it is idle, counting the gaps due when it fires; at the end
// the timer runs out and the session stops.
struct Fed
{
    int taken = 0;
    int takenTwice = 0; // the same packet sent, taken again
    int held = 0;
    quint32 lost = 0;
    quint32 dropped = 0;
};

Fed feed(const QVector<rtpstreams::Arrival> &in)
{
    TRtpLossTracker t;
    Fed f;
    qint64 timer = -1;
    const auto fire = [&](qint64 until) {
        while (timer >= 0 && timer <= until) {
            const qint64 now = timer;
            timer = -1;
            t.expire(now);
            if (t.nextDue() >= 0)
                timer = qMax(now, t.nextDue());
        }
    };
    int ids = 0;
    for (const rtpstreams::Arrival &a : in)
        ids = qMax(ids, a.id + 1);
    QVector<bool> takenIds(ids, false);
    const auto take = [&](int id) {
        ++f.taken;
        f.takenTwice += takenIds.at(id);
        takenIds[id] = true;
    };
    int held[TRtpLossTracker::HoldCount] = {};
    for (const rtpstreams::Arrival &a : in) {
        fire(a.ms);
        const TRtpLossTracker::Result r = t.add(a.seq, Trace, a.ts, a.ms);
        if (r == TRtpLossTracker::Held) {
            held[t.heldSlot()] = a.id;
            ++f.held;
        }
        if (r == TRtpLossTracker::Resumed)
            for (int i = 0; i < t.released().count; ++i)
                take(held[t.released().slot[i]]);
        if (TRtpLossTracker::taken(r))
            take(a.id);
        if (timer < 0 && t.nextDue() >= 0)
            timer = qMax(a.ms, t.nextDue());
    }
    fire(std::numeric_limits<qint64>::max());
    t.flush();
    f.lost = total(t.takeLost());
    f.dropped = total(t.takeDropped());
    return f;
}
} // namespace

class TstRtpLossTracker : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void generated_data();
    void generated();
    void elapsedOverTheDay_data();
    void elapsedOverTheDay();
    void gapsWaitReorderTime();
    void flushCountsWaitingGaps();
    void namedByNeighbours_data();
    void namedByNeighbours();
    void countsTakenOnce();
    void anyLatenessTakenOnce();
    void hostileNumbers();
};

void TstRtpLossTracker::sequences_data()
{
    QTest::addColumn<Pkts>("in");
    QTest::addColumn<Seqs>("taken");
    // Lost as soon as the packets have come (more than MaxMisorder numbers
    // behind the newest), and in all once the reorder time has passed too.
    QTest::addColumn<int>("lostAtOnce");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("dropped");

    QTest::newRow("in order") << numbered(run(1, 40)) << run(1, 40) << 0 << 0 << 0;
    QTest::newRow("late, repeat, two lost")
        << numbered(Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 30)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 30))
        << 0 << 2 << 0;
    QTest::newRow("... the window passed")
        << numbered(Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 110)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 110))
        << 2 << 2 << 0;
    QTest::newRow("repeat does not hide a loss")
        << numbered(Seqs{1, 2, 2, 4} + run(5, 25)) << (Seqs{1, 2, 4} + run(5, 25)) << 0 << 1 << 0;
    QTest::newRow("repeat of an older one") << numbered(Seqs{1, 2, 3, 1, 2, 4}) << Seqs{1, 2, 3, 4} << 0 << 0 << 0;
    QTest::newRow("late at the window's edge")
        << numbered(run(1, 5) + run(7, 106) + Seqs{6}) << (run(1, 5) + run(7, 106) + Seqs{6}) << 0 << 0 << 0;
    QTest::newRow("late past the window")
        << numbered(run(1, 5) + run(7, 107) + Seqs{6}) << (run(1, 5) + run(7, 107)) << 1 << 1 << 0;
    QTest::newRow("trailing gap") << numbered(Seqs{1, 2, 3, 7}) << Seqs{1, 2, 3, 7} << 0 << 3 << 0;
    QTest::newRow("jump beyond the window") << numbered(Seqs{1, 140}) << Seqs{1, 140} << 38 << 138 << 0;
    QTest::newRow("... a late one inside it") << numbered(Seqs{1, 140, 120, 5}) << Seqs{1, 140, 120} << 38 << 137
                                              << 0;
    QTest::newRow("wrap") << numbered(run(65530, 65535) + Seqs{0, 2, 1, 3})
                          << (run(65530, 65535) + Seqs{0, 2, 1, 3}) << 0 << 0 << 0;
    QTest::newRow("wrap, one lost on each side")
        << numbered(Seqs{65533, 65535, 0, 1, 3, 4}) << Seqs{65533, 65535, 0, 1, 3, 4} << 0 << 2 << 0;
    QTest::newRow("wrap, late from before it")
        << numbered(Seqs{65534, 0, 1, 65535, 65535, 2}) << Seqs{65534, 0, 1, 65535, 2} << 0 << 0 << 0;
    QTest::newRow("wrap, the gap across it")
        << numbered(Seqs{65400} + run(0, 40)) << (Seqs{65400} + run(0, 40)) << 75 << 135 << 0;
    QTest::newRow("overtaken first packet") << numbered(Seqs{5, 3, 6, 4}) << Seqs{5, 3, 6, 4} << 0 << 0 << 0;
    QTest::newRow("overtaken first, one between lost")
        << numbered(Seqs{5, 3, 6, 7}) << Seqs{5, 3, 6, 7} << 0 << 1 << 0;
    // Counted lost when the window passed it; coming after all, far behind,
    // it is no second loss.
    QTest::newRow("far behind, long counted") << numbered(run(1, 49) + run(51, 200) + Seqs{50, 201})
                                              << (run(1, 49) + run(51, 201)) << 1 << 1 << 0;

    // Under the dropout limit a jump is loss, whatever the time says.
    QTest::newRow("a jump under the limit in no time") << sent(1, 400, T0) + sent(1400, 1450, T0 + 400)
                                                       << run(1, 400) + run(1400, 1450) << 949 << 999 << 0;
    QTest::newRow("a jump under the limit, stamped back") << sent(1, 400, T0) + sent(2400, 2450, T0 - 5000)
                                                          << run(1, 400) + run(2400, 2450) << 1949 << 1999 << 0;
    // Behind by MaxMisorder or less a packet is late or a repeat, even when
    // its time is later: a numbering that starts again close below the
    // newest is not told from repeats, nothing is lost.
    QTest::newRow("close below, later time: repeats") << sent(1, 400, T0) + sent(350, 800, T0 + 401)
                                                      << run(1, 400) + run(401, 800) << 0 << 0 << 0;
    QTest::newRow("close below in the same millisecond") << sent(1, 400, T0) + sent(350, 800, T0 + 399)
                                                         << run(1, 400) + run(401, 800) << 0 << 0 << 0;
    QTest::newRow("onto the newest number, later time") << sent(1, 400, T0) + sent(400, 450, T0 + 401)
                                                        << run(1, 400) + run(401, 450) << 0 << 0 << 0;

    // An outage: the numbers and the time jump together. The first packet
    // after it is held until the next confirms it, then both are taken and
    // the numbers skipped are lost once.
    QTest::newRow("outage, far ahead") << sent(1, 400, T0) + sent(5401, 5450, T0 + 5400)
                                       << run(1, 400) + run(5401, 5450) << 4949 << 5000 << 0;
    QTest::newRow("outage, first two not consecutive")
        << sent(1, 400, T0) + reordered(sent(5401, 5403, T0 + 5400), {5401, 5403, 5402})
               + sent(5404, 5450, T0 + 5403)
        << run(1, 400) + Seqs{5401, 5403, 5402} + run(5404, 5450) << 4949 << 5000 << 0;
    QTest::newRow("outage, the first two swapped")
        << sent(1, 400, T0) + reordered(sent(5401, 5402, T0 + 5400), {5402, 5401}) + sent(5403, 5450, T0 + 5402)
        << run(1, 400) + Seqs{5402, 5401} + run(5403, 5450) << 4949 << 5000 << 0;
    QTest::newRow("outage, one more lost behind it")
        << sent(1, 400, T0) + sent(5401, 5401, T0 + 5400) + sent(5403, 5450, T0 + 5402)
        << run(1, 400) + Seqs{5401} + run(5403, 5450) << 4949 << 5001 << 0;
    QTest::newRow("outage across the wrap") << sent(60000, 60400, T0) + sent(4001, 4050, T0 + 9537)
                                            << run(60000, 60400) + run(4001, 4050) << 9085 << 9136 << 0;
    QTest::newRow("outage, a 20 ms sender") << sent(1, 100, T0, 20) + sent(5101, 5150, T0 + 5100 * 20, 20)
                                            << run(1, 100) + run(5101, 5150) << 4949 << 5000 << 0;
    // Nothing confirms it: held, and dropped when the session stops.
    QTest::newRow("outage, the first after it alone")
        << sent(1, 400, T0) + sent(5401, 5401, T0 + 5400) << run(1, 400) << 0 << 0 << 1;

    // A restart: the numbers jump 3,000 or more, the time goes on as
    // before. Counting starts anew, nothing is lost.
    QTest::newRow("restart, far ahead") << sent(1, 400, T0) + sent(20100, 20150, T0 + 400)
                                        << run(1, 400) + run(20100, 20150) << 0 << 0 << 0;
    QTest::newRow("restart ahead across the wrap") << sent(65100, 65500, T0) + sent(10000, 10050, T0 + 401)
                                                   << run(65100, 65500) + run(10000, 10050) << 0 << 0 << 0;
    QTest::newRow("restart, far below") << sent(1, 1000, T0) + sent(10, 60, T0 + 1000)
                                        << run(1, 1000) + run(10, 60) << 0 << 0 << 0;
    QTest::newRow("restart, its first two swapped")
        << sent(1, 1000, T0) + reordered(sent(10, 11, T0 + 1000), {11, 10}) + sent(12, 60, T0 + 1002)
        << run(1, 1000) + Seqs{11, 10} + run(12, 60) << 0 << 0 << 0;
    // Packets of the old numbering on the way still belong to it.
    QTest::newRow("restart, a gap of the old numbering filled late")
        << sent(1, 997, T0) + sent(999, 1000, T0 + 998) + sent(10, 20, T0 + 1000) + Pkts{{998, stamp(T0 + 997), 0}}
               + sent(21, 40, T0 + 1011)
        << run(1, 997) + run(999, 1000) + run(10, 20) + Seqs{998} + run(21, 40) << 0 << 0 << 0;
    QTest::newRow("restart, a gap of the old numbering never filled")
        << sent(1, 997, T0) + sent(999, 1000, T0 + 998) + sent(10, 60, T0 + 1000)
        << run(1, 997) + run(999, 1000) + run(10, 60) << 0 << 1 << 0;
    QTest::newRow("restart, a repeat of the old numbering")
        << sent(1, 1000, T0) + sent(10, 20, T0 + 1000) + Pkts{{999, stamp(T0 + 998), 0}} + sent(21, 30, T0 + 1011)
        << run(1, 1000) + run(10, 30) << 0 << 0 << 0;
    QTest::newRow("restart, overtaking the last of the old numbering")
        << sent(1, 998, T0) + sent(10, 20, T0 + 1000) + Pkts{{1000, stamp(T0 + 999), 0}, {999, stamp(T0 + 998), 0}}
               + sent(21, 30, T0 + 1011)
        << run(1, 998) + run(10, 20) + Seqs{1000, 999} + run(21, 30) << 0 << 0 << 0;

    // A numbering that spanned more than 65,536 numbers: a repeat close
    // behind its first in 16 bits lies after it in the extended count.
    QTest::newRow("restart after a long numbering, a repeat of it")
        << sent(0, 65586, T0) + sent(30000, 30010, T0 + 65587) + Pkts{{65526, stamp(T0 + 65526), 0}}
               + sent(30011, 30020, T0 + 65598)
        << run(0, 65535) + run(0, 50) + run(30000, 30020) << 0 << 0 << 0;

    // Far behind and stamped long before the newest: stale (a copy, or late
    // and counted lost already). Neither held nor the start of a numbering.
    QTest::newRow("copies of 800 and 801 after 1000, 1 ms apart")
        << sent(0, 1000, T0) + Pkts{{800, stamp(T0 + 800), T0 + 1000}, {801, stamp(T0 + 801), T0 + 1000}}
               + sent(1001, 1400, T0 + 1001)
        << run(0, 1400) << 0 << 0 << 0;
    QTest::newRow("copies of 150 and 151 after 300, 20 ms apart")
        << sent(0, 300, T0, 20)
               + Pkts{{150, stamp(T0 + 150 * 20), T0 + 300 * 20}, {151, stamp(T0 + 151 * 20), T0 + 300 * 20}}
               + sent(301, 500, T0 + 301 * 20, 20)
        << run(0, 500) << 0 << 0 << 0;
    QTest::newRow("700 comes 150 late, then 790 60 late")
        << reordered(sent(0, 1200, T0), run(0, 699) + run(701, 789) + run(791, 850) + Seqs{700, 790} + run(851, 1200))
        << run(0, 699) + run(701, 789) + run(791, 850) + Seqs{790} + run(851, 1200) << 1 << 1 << 0;
    QTest::newRow("restart below, stale copies beside its first confirm nothing")
        << sent(1, 1000, T0) + sent(10, 10, T0 + 1000)
               + Pkts{{9, stamp(T0 + 8), T0 + 1000}, {11, stamp(T0 + 10), T0 + 1000}} + sent(11, 40, T0 + 1001)
        << run(1, 1000) + run(10, 40) << 0 << 0 << 0;
    // Stamps that tell no time: only its successor confirms a far one.
    QTest::newRow("stamps 0, two far behind, not in order: no restart")
        << stamped(run(1, 300) + Seqs{150, 180} + run(301, 320), 0) << run(1, 320) << 0 << 0 << 0;

    // Midnight: the time of day starts again.
    QTest::newRow("outage over midnight") << sent(1, 400, Midnight - 200) + sent(5401, 5450, Midnight + 5200)
                                          << run(1, 400) + run(5401, 5450) << 4949 << 5000 << 0;
    QTest::newRow("restart over midnight") << sent(1, 400, Midnight - 399) + sent(20100, 20150, Midnight + 1)
                                           << run(1, 400) + run(20100, 20150) << 0 << 0 << 0;
    QTest::newRow("late over midnight")
        << sent(1, 49, Midnight - 50) + Pkts{{51, stamp(Midnight), Midnight}, {50, stamp(Midnight - 1), 0}}
               + sent(52, 100, Midnight + 1)
        << run(1, 49) + Seqs{51, 50} + run(52, 100) << 0 << 0 << 0;

    // Stamps that tell no time: the arrival clock tells an outage from a
    // restart.
    Pkts slow = stamped(Seqs{1, 2, 4, 5000, 5001, 5002}, 0);
    for (int i = 3; i < slow.size(); ++i)
        slow[i].at = T0 + 5000 + i;
    QTest::newRow("stamps 0, far ahead after a long time: outage")
        << slow << Seqs{1, 2, 4, 5000, 5001, 5002} << 4898 << 4996 << 0;
    QTest::newRow("stamps 0, far ahead at once: restart")
        << stamped(Seqs{1, 2, 4, 5000, 5001, 5002}, 0) << Seqs{1, 2, 4, 5000, 5001, 5002} << 0 << 1 << 0;
    QTest::newRow("stamps 0, far behind: restart") << stamped(run(1000, 1005) + Seqs{10, 11, 12}, 0)
                                                    << (run(1000, 1005) + Seqs{10, 11, 12}) << 0 << 0 << 0;
    QTest::newRow("stamps 0, a loss") << stamped(Seqs{1, 2, 3, 5} + run(6, 120), 0)
                                      << Seqs{1, 2, 3, 5} + run(6, 120) << 1 << 1 << 0;
    QTest::newRow("far ahead, stamped long before, once")
        << numbered(Seqs{1, 2, 3}) + Pkts{{5000, stamp(T0 - 2000), 0}} + numbered(Seqs{4, 5}) << Seqs{1, 2, 3, 4, 5}
        << 0 << 0 << 1;
    QTest::newRow("far ahead, stamped long before, then on from there")
        << numbered(Seqs{1, 2, 3}) + Pkts{{5000, stamp(T0 - 2000), 0}, {5001, stamp(T0 - 1999), 0}, {5002, stamp(T0 - 1998), 0}}
        << Seqs{1, 2, 3, 5000, 5001, 5002} << 0 << 0 << 0;
    QTest::newRow("a stray far ahead, the numbering goes on past the reorder time")
        << sent(1, 40, T0) + Pkts{{9000, stamp(T0 + 40), T0 + 40}} + sent(41, 300, T0 + 41)
        << run(1, 300) << 0 << 0 << 1;

    // Streams that a guess of restarts by the time got wrong.
    QTest::newRow("a late one stamped close to the newest")
        << Pkts{{1000, 2359296000u, 0}, {1032, 2359337418u, 632}, {1031, 2359337156u, 640}}
        << Seqs{1000, 1032, 1031} << 0 << 30 << 0;
    QTest::newRow("a repeat stamped close to the newest")
        << sent(1, 40, T0, 20) + Pkts{{38, stamp(T0 + 37 * 20), T0 + 800}} + sent(41, 60, T0 + 800, 20)
        << run(1, 60) << 0 << 0 << 0;
    Pkts fast = sent(1, 64, T0, 20) + sent(165, 200, T0 + 63 * 20 + 100 * 5 + 20, 20);
    QTest::newRow("100 lost, sent 5 ms apart in a 20 ms stream") << fast << run(1, 64) + run(165, 200) << 35 << 100
                                                                 << 0;
    QTest::newRow("a quiet stream, then a burst losing 40")
        << sent(1, 64, T0, 50) + sent(65, 84, T0 + 64 * 50) + sent(125, 160, T0 + 64 * 50 + 60, 50)
        << run(1, 84) + run(125, 160) << 0 << 40 << 0;
    Pkts pairs;
    for (int k = 0; k < 32; ++k)
        pairs << Pkt{2 * k + 1, stamp(T0 + 40 * k), T0 + 40 * k} << Pkt{2 * k + 2, stamp(T0 + 40 * k + 1), T0 + 40 * k + 1};
    pairs.swapItemsAt(20, 21);
    QTest::newRow("pairs 1 ms apart every 40 ms, one swapped")
        << pairs << run(1, 20) + Seqs{22, 21} + run(23, 64) << 0 << 0 << 0;
    const qint64 after = T0 + 10 * 20 + 10000 + 30 * 20;
    QTest::newRow("a silence among the first packets, then 100 lost in 2 s")
        << sent(1, 10, T0, 20) + sent(11, 41, T0 + 10 * 20 + 10000, 20)
               + reordered(sent(142, 250, after + 101 * 20, 20), Seqs{142, 144, 143} + run(145, 250))
        << run(1, 41) + Seqs{142, 144, 143} + run(145, 250) << 100 << 100 << 0;
    QTest::newRow("a restart among the first packets") << sent(1, 20, T0, 20) + sent(20000, 20040, T0 + 400, 20)
                                                       << run(1, 20) + run(20000, 20040) << 0 << 0 << 0;
    QTest::newRow("random stamps, reorder and repeats")
        << randomStamped(run(1, 50) + Seqs{52, 51, 53, 53, 56, 55, 58} + run(59, 200) + Seqs{120})
        << run(1, 50) + Seqs{52, 51, 53, 56, 55, 58} + run(59, 200) << 2 << 2 << 0;
}

void TstRtpLossTracker::sequences()
{
    QFETCH(Pkts, in);
    QFETCH(Seqs, taken);
    QFETCH(int, lostAtOnce);
    QFETCH(int, lost);
    QFETCH(int, dropped);

    TRtpLossTracker t;
    Seqs out;
    qint64 now = 0;
    int held[TRtpLossTracker::HoldCount] = {};
    for (const Pkt &p : in) {
        now = qMax(now, p.at);
        const TRtpLossTracker::Result r = t.add(quint16(p.seq), Trace, p.ts, now);
        if (r == TRtpLossTracker::Held)
            held[t.heldSlot()] = p.seq;
        if (r == TRtpLossTracker::Resumed)
            for (int i = 0; i < t.released().count; ++i)
                out << held[t.released().slot[i]];
        if (TRtpLossTracker::taken(r))
            out << p.seq;
    }
    QCOMPARE(out, taken);
    QCOMPARE(int(total(t.takeLost())), lostAtOnce);
    t.expire(now + TRtpLossTracker::ReorderMs);
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(int(total(t.takeLost())) + lostAtOnce, lost);
    // The session stops: a packet still held is dropped.
    t.flush();
    QVERIFY(!t.holding());
    QCOMPARE(int(total(t.takeLost())), 0);
    QCOMPARE(int(total(t.takeDropped())), dropped);
    // Every packet that came is taken or counted once, every number sent
    // that never came is counted once.
    QVERIFY(!t.hasCounts());
}

void TstRtpLossTracker::generated_data()
{
    using rtpstreams::Profile;
    using rtpstreams::Stamps;
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<quint32>("seed");
    const auto row = [](const char *name, quint32 seed, const std::function<void(Profile &)> &set) {
        Profile p;
        set(p);
        QTest::newRow(name) << p << seed;
    };
    row("steady pace, losses, reorder, repeats", 1000, [](Profile &) {});
    row("pace changes", 2000, [](Profile &p) { p.paceChanges = true; });
    row("stamps off by up to 8 ms", 3000, [](Profile &p) { p.jitterMs = 8; p.paceChanges = true; });
    row("a 4 ms clock", 4000, [](Profile &p) { p.clockMs = 4; p.paceChanges = true; });
    row("bursts back to back, their tails lost", 5000, [](Profile &p) { p.bursts = true; });
    row("silences, also among the first packets", 6000, [](Profile &p) { p.silences = true; });
    row("wraps and midnight", 7000, [](Profile &p) { p.wraps = true; p.outages = true; p.restarts = true; });
    row("restarts, also among the first packets", 8000, [](Profile &p) { p.restarts = true; p.paceChanges = true; });
    row("outages of 3,000 or more", 9000, [](Profile &p) { p.outages = true; p.paceChanges = true; });
    row("much reordered and repeated", 10000, [](Profile &p) { p.reorderPercent = 20; p.repeatPercent = 10; });
    const auto everything = [](Profile &p) {
        p.paceChanges = p.bursts = p.silences = p.restarts = p.outages = true;
        p.reorderPercent = 8;
        p.repeatPercent = 4;
    };
    row("everything, 4 ms clock off by up to 8 ms", 11000, [&](Profile &p) {
        everything(p);
        p.clockMs = 4;
        p.jitterMs = 8;
    });
    row("everything, stamps 0", 12000, [&](Profile &p) { everything(p); p.stamps = Stamps::Zero; });
    row("everything, random stamps", 13000, [&](Profile &p) { everything(p); p.stamps = Stamps::Random; });
    row("everything, stamps +160 a packet", 14000, [&](Profile &p) { everything(p); p.stamps = Stamps::Plus160; });
    row("everything, near the wraps", 15000, [&](Profile &p) { everything(p); p.wraps = true; });
    // Copies that come again, and packets held up, 101 to 1,000 numbers
    // late: stale, never the start of a numbering.
    const auto farLate = [](Profile &p, int paceUs) {
        p.paceUs = paceUs;
        p.staleCopiesPerMille = 30;
        p.heldUpPerMille = 30;
    };
    row("stale copies, 1 ms pace", 16000, [](Profile &p) { p.paceUs = 1000; p.staleCopiesPerMille = 30; });
    row("stale copies, 20 ms pace", 17000, [](Profile &p) { p.paceUs = 20000; p.staleCopiesPerMille = 30; });
    row("held up, 1 ms pace", 18000, [](Profile &p) { p.paceUs = 1000; p.heldUpPerMille = 30; });
    row("held up, 20 ms pace", 19000, [](Profile &p) { p.paceUs = 20000; p.heldUpPerMille = 30; });
    row("both, pace changes, 4 ms clock off by up to 8 ms, 1 ms pace", 20000, [&](Profile &p) {
        farLate(p, 1000);
        p.paceChanges = true;
        p.clockMs = 4;
        p.jitterMs = 8;
    });
    row("both, pace changes, 4 ms clock off by up to 8 ms, 20 ms pace", 21000, [&](Profile &p) {
        farLate(p, 20000);
        p.paceChanges = true;
        p.clockMs = 4;
        p.jitterMs = 8;
    });
}

void TstRtpLossTracker::generated()
{
    QFETCH(rtpstreams::Profile, profile);
    QFETCH(quint32, seed);
    const int streams = 300;
    int wrong = 0;
    QString first;
    qint64 lostInAll = 0;
    for (int i = 0; i < streams; ++i) {
        const rtpstreams::Stream s = rtpstreams::generate(profile, seed + quint32(i));
        const Fed f = feed(s.arrivals);
        lostInAll += s.lost;
        // Every packet that arrived is taken once, or its number counted
        // lost because it came too late; nothing else is counted.
        const int tooLate = int(f.lost) - s.lost;
        if (tooLate < 0 || tooLate > s.farLate || f.taken + tooLate != s.distinct || f.takenTwice != 0
            || f.dropped != 0) {
            if (wrong++ == 0)
                first = QStringLiteral("seed %1: lost %2 of %3 (%4 held up far), taken %5 of %6 (%7 twice), dropped %8")
                            .arg(seed + quint32(i))
                            .arg(f.lost)
                            .arg(s.lost)
                            .arg(s.farLate)
                            .arg(f.taken)
                            .arg(s.distinct)
                            .arg(f.takenTwice)
                            .arg(f.dropped);
        }
    }
    QVERIFY(lostInAll > 0);
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 of %2 streams off; %3").arg(wrong).arg(streams).arg(first)));
}

void TstRtpLossTracker::elapsedOverTheDay_data()
{
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::newRow("within a second") << qint64(T0) << qint64(T0 + 250);
    QTest::newRow("back") << qint64(T0 + 250) << qint64(T0);
    QTest::newRow("over 65536 s") << qint64(65535900) << qint64(65536100);
    QTest::newRow("over midnight") << Midnight - 100 << Midnight + 300;
    QTest::newRow("back over midnight") << Midnight + 300 << Midnight - 100;
    QTest::newRow("an hour over midnight") << Midnight - 1800000 << Midnight + 1800000;
}

void TstRtpLossTracker::elapsedOverTheDay()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    const qint64 want = (toMs - fromMs) * 65536 / 1000;
    QVERIFY(qAbs(TRtpLossTracker::elapsed(stamp(fromMs), stamp(toMs)) - want) <= 1);
}

void TstRtpLossTracker::gapsWaitReorderTime()
{
    TRtpLossTracker t;
    t.add(1, Trace, stamp(T0 + 1), 1000);
    t.add(3, Trace, stamp(T0 + 3), 1000);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs - 1);
    QCOMPARE(total(t.takeLost()), 0u);
    t.add(5, Trace, stamp(T0 + 5), 1100);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs);
    QCOMPARE(total(t.takeLost()), 1u); // 2; 4 waits on
    QCOMPARE(t.nextDue(), qint64(1100 + TRtpLossTracker::ReorderMs));
    QCOMPARE(t.add(2, Trace, stamp(T0 + 2), 1250), TRtpLossTracker::Repeat); // too late: counted already
    QCOMPARE(t.add(4, Trace, stamp(T0 + 4), 1250), TRtpLossTracker::Late);
    QCOMPARE(t.nextDue(), qint64(-1));
    t.expire(5000);
    QCOMPARE(total(t.takeLost()), 0u);
}

void TstRtpLossTracker::flushCountsWaitingGaps()
{
    // The session ends: the gaps still waiting are lost, of the numbering
    // before a restart too, each once.
    TRtpLossTracker t;
    for (const Pkt &p : sent(1, 40, T0) + sent(43, 43, T0 + 42) + sent(45, 45, T0 + 44) + sent(20010, 20012, T0 + 45))
        t.add(quint16(p.seq), Trace, p.ts, 0);
    QCOMPARE(t.waiting(), 3); // 41, 42 and 44 of the old numbering
    t.add(20014, Trace, stamp(T0 + 49), 0);
    QCOMPARE(t.waiting(), 4); // and 20013
    QCOMPARE(total(t.takeLost()), 0u);
    t.flush();
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(t.nextDue(), qint64(-1));
    QCOMPARE(total(t.takeLost()), 4u);
    t.expire(TRtpLossTracker::ReorderMs);
    QVERIFY(!t.hasCounts());
}

void TstRtpLossTracker::namedByNeighbours_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("named");
    QTest::newRow("trace") << int(Trace) << int(Trace) << int(Trace);
    QTest::newRow("oscilloscope") << int(Scope) << int(Scope) << int(Scope);
    QTest::newRow("between the two") << int(Trace) << int(Scope) << int(TRtpLossTracker::UnknownTag);
}

void TstRtpLossTracker::namedByNeighbours()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, named);
    // One gap inside the window and many beyond it.
    for (int jump : {3, 300}) {
        TRtpLossTracker t;
        t.add(10, quint16(before), stamp(T0 + 10), 0);
        t.add(quint16(10 + jump), quint16(after), stamp(T0 + quint16(10 + jump)), 0);
        t.expire(TRtpLossTracker::ReorderMs);
        const QMap<quint16, quint32> lost = t.takeLost();
        QCOMPARE(lost.keys(), QList<quint16>{quint16(named)});
        QCOMPARE(lost.value(quint16(named)), quint32(jump - 1));
    }
}

void TstRtpLossTracker::countsTakenOnce()
{
    // Counts wait until taken, also across a reset; a reset forgets the gaps.
    TRtpLossTracker t;
    t.add(1, Trace, stamp(T0 + 1), 0);
    t.add(200, Trace, stamp(T0 + 200), 0);
    QCOMPARE(t.add(9000, Scope, stamp(T0 - 2000), 0), TRtpLossTracker::Held); // far off
    t.reset(); // drops it
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(t.takeLost().value(Trace), 98u); // 2 to 99; the window held 100 to 199
    QCOMPARE(t.takeDropped().value(Scope), 1u);
    QVERIFY(t.takeLost().isEmpty() && t.takeDropped().isEmpty());
    QCOMPARE(t.add(50, Trace, stamp(T0 + 50), 0), TRtpLossTracker::First);
}

void TstRtpLossTracker::anyLatenessTakenOnce()
{
    // One numbering, sent one a millisecond and stamped by a 4 ms clock off
    // by up to 8 ms; a third of the packets arrive up to 2,000 numbers late,
    // some several times, some never. With stamps that tell time no packet
    // is taken twice, none is held, and every number from the first to the
    // newest is taken or counted lost, once.
    for (quint32 seed : {41u, 42u, 43u, 44u}) {
        QRandomGenerator rng(seed);
        const int count = 20000;
        struct Timed
        {
            qint64 us;
            rtpstreams::Arrival a;
        };
        QVector<Timed> timed;
        for (int i = 0; i < count; ++i) {
            const bool edge = i == 0 || i == count - 1; // the first and newest arrive in place
            if (!edge && rng.bounded(100) < 5)
                continue; // never arrives
            qint64 ms = T0 + i;
            ms += qint64(rng.bounded(17)) - 8 - ms % 4;
            const rtpstreams::Arrival a{quint16(i), stamp(ms), 0, i};
            const auto late = [&rng] { return qint64(rng.bounded(2000 * 1000)); };
            timed.append(Timed{qint64(i) * 1000 + (!edge && rng.bounded(3) == 0 ? late() : 0), a});
            for (int copies = rng.bounded(100) < 5 ? 1 + int(rng.bounded(3)) : 0; copies > 0; --copies)
                timed.append(Timed{qint64(i) * 1000 + late(), a});
        }
        std::stable_sort(timed.begin(), timed.end(), [](const Timed &x, const Timed &y) { return x.us < y.us; });
        QVector<rtpstreams::Arrival> in;
        for (Timed &x : timed)
            if (x.us <= qint64(count - 1) * 1000) { // nothing after the newest
                x.a.ms = T0 + x.us / 1000;
                in.append(x.a);
            }
        const Fed f = feed(in);
        QCOMPARE(f.takenTwice, 0);
        QCOMPARE(f.held, 0);
        QCOMPARE(f.dropped, 0u);
        QCOMPARE(f.taken + int(f.lost), count);
    }
}

void TstRtpLossTracker::hostileNumbers()
{
    // A peer that sends any numbers and stamps at all, now and then close to
    // the last ones (restarts, outages, old numberings): what waits stays
    // bounded.
    QRandomGenerator rng(31);
    TRtpLossTracker t;
    qint64 now = 0;
    quint16 last = 0;
    int most = 0;
    for (int i = 0; i < 200000; ++i) {
        const int kind = int(rng.bounded(4));
        const quint16 seq = kind == 0 ? quint16(rng.bounded(65536))
                          : kind == 1 ? quint16(last + rng.bounded(200) - 100)
                                      : quint16(last + 1 + rng.bounded(3));
        now += rng.bounded(3);
        const TRtpLossTracker::Result r = t.add(seq, Trace, rng.bounded(2) ? rng.generate() : stamp(now), now);
        if (TRtpLossTracker::taken(r))
            last = seq;
        if (i % 64 == 0) {
            t.expire(now);
            t.takeLost();
            t.takeDropped();
        }
        most = qMax(most, t.waiting());
    }
    QVERIFY2(most <= 4 * TRtpLossTracker::MaxMisorder, qPrintable(QString::number(most)));
    t.flush();
    QCOMPARE(t.waiting(), 0);
    QVERIFY(!t.holding());
}

QTEST_GUILESS_MAIN(TstRtpLossTracker)
#include "tst_rtplosstracker.moc"
