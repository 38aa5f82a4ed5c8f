#ifndef RTPSTREAMS_H
#define RTPSTREAMS_H

// Streams of RTP packets as a sender makes them and a network delivers them,
// with the number of packets truly lost known: a seeded generator for the
// loss tracker's tests.
//
// The sender sends at a pace that may change, in bursts back to back, with
// silences, and stamps each packet with its time of day (1 ms or 4 ms clock,
// with jitter), with 0, with random values or with +160 a packet. The
// network loses single packets, runs of them, the tails of bursts and whole
// outages; it delays some packets (never by 190 ms or more and never past
// the packet sent 100 later) and repeats some. On request it also holds some
// packets up, or repeats them, for as long as it takes to send 101 to 1,000
// more (the reference counts those lost before they come; never the first
// three of a stream, which start the count). The sender may restart its
// numbering 3,000 or more away (never twice within 400 ms). What cannot be
// known from what arrives is left out: losses at the very start and end of a
// stream and right beside a restart or a long outage, a restart within 200 ms
// after a silence, and a long outage right after a burst, a change of pace
// or another outage (when the pace that the receiver saw last is not the
// sender's).

#include <QRandomGenerator>
#include <QVector>
#include <QtGlobal>

#include <algorithm>

namespace rtpstreams {

enum class Stamps { Clock, Zero, Random, Plus160 };

struct Profile
{
    Stamps stamps = Stamps::Clock;
    int clockMs = 1;       // resolution of the sender's clock
    int jitterMs = 0;      // stamps off by up to this either way
    bool paceChanges = false;
    bool bursts = false;   // sent back to back, often with the tail lost
    bool silences = false; // also among the first packets
    bool restarts = false; // 3,000 or more away, also among the first packets
    bool outages = false;  // 3,000 numbers or more lost at the sender's pace
    bool wraps = false;    // near the 16-bit, 2^32 and midnight wraps
    int reorderPercent = 3;
    int repeatPercent = 2;
    int paceUs = 0;             // the sender's first pace; 0: one of 1 to 50 ms at random
    int staleCopiesPerMille = 0; // come again 101 to 1,000 numbers late
    int heldUpPerMille = 0;      // come only 101 to 1,000 numbers late
};

struct Arrival
{
    quint16 seq;
    quint32 ts;
    qint64 ms; // the receiver's clock
    int id;    // which packet sent: the same for its copies
};

struct Stream
{
    QVector<Arrival> arrivals; // in the order they arrive
    int lost = 0;              // packets sent that never arrived
    int distinct = 0;          // packets that arrived, repeats not counted
    int farLate = 0;           // of those, held up 101 to 1,000 numbers' time
};

namespace detail {
struct Sent
{
    quint16 seq;
    quint32 ts;
    qint64 us;
    bool lost;
};

inline quint32 timeOfDay(qint64 ms)
{
    ms %= 86400000;
    return quint32(quint64(ms / 1000) * 65536u + quint64(ms % 1000) * 65536u / 1000u);
}
} // namespace detail

inline Stream generate(const Profile &pr, quint32 seed)
{
    using detail::Sent;
    QRandomGenerator rng(seed);
    const auto chance = [&rng](int perMille) { return int(rng.bounded(1000)) < perMille; };
    const int count = 300 + int(rng.bounded(500));
    static const qint64 paces[] = {1000, 2000, 5000, 10000, 20000, 40000, 50000};
    qint64 interval = pr.paceUs > 0 ? pr.paceUs : paces[rng.bounded(int(sizeof paces / sizeof *paces))];
    qint64 t = qint64(rng.bounded(80000)) * 1000000; // microseconds since midnight
    quint16 seq = quint16(rng.bounded(65536));
    if (pr.wraps) {
        seq = quint16(65536 - 1 - int(rng.bounded(400)));
        t = (rng.bounded(2) ? qint64(65536) : qint64(86400)) * 1000000 - qint64(rng.bounded(3000000));
    }
    const quint32 stampBase = rng.generate();
    const qint64 offsetMs = qint64(rng.bounded(100000));
    const qint64 latencyUs = 200 + qint64(rng.bounded(3000));
    // An early restart for some streams, among the first 30 packets.
    const int earlyRestart = pr.restarts && chance(300) ? 2 + int(rng.bounded(28)) : -1;
    const int earlySilence = pr.silences && chance(300) ? 1 + int(rng.bounded(30)) : -1;

    QVector<Sent> sent;
    sent.reserve(count + 10000);
    int lossRun = 0;   // packets still to lose
    int burstLeft = 0; // packets of the burst still to send
    int burstLoseFrom = 0;
    int sinceBurst = 1000;
    int protect = 3; // packets that must arrive: the stream's start
    qint64 restartedAt = -1000000;
    qint64 silentUntil = -1000000;
    int jumpAt = -1000;
    int paceAt = -1000;
    for (int k = 0; k < count; ++k) {
        const bool end = k >= count - 3;
        qint64 gap = interval;
        if (burstLeft > 0) {
            gap = qint64(rng.bounded(500));
            --burstLeft;
            sinceBurst = 0;
        } else {
            ++sinceBurst;
            if (pr.paceChanges && chance(10)) {
                paceAt = k;
                static const int factors[] = {50, 67, 150, 200};
                interval = qBound<qint64>(1000, interval * factors[rng.bounded(4)] / 100, 100000);
            }
            if (pr.bursts && chance(15) && !end) {
                burstLeft = 2 + int(rng.bounded(rng.bounded(2) ? 20 : 400));
                burstLoseFrom = chance(600) ? int(rng.bounded(burstLeft + 1)) : 0;
            }
        }
        const bool quiet = pr.silences && (chance(4) || k == earlySilence);
        if (quiet) {
            gap += 500000 + qint64(rng.bounded(9500)) * 1000;
            silentUntil = t + gap;
        }
        const int m = sent.size();
        const bool clearBefore = m >= 3 && !sent[m - 1].lost && !sent[m - 2].lost && !sent[m - 3].lost;
        const bool steady = !end && burstLeft == 0 && lossRun == 0 && protect <= 0 && (clearBefore || k < 3);
        // No restart within 200 ms after a silence: the packets in between
        // may come late, after the restart.
        if (pr.restarts && (k == earlyRestart || (k > 30 && chance(4))) && steady && !quiet
            && t - restartedAt > 400000 && t - silentUntil > 200000 && k - jumpAt > 20) {
            // 3,000 or more away either way.
            seq = quint16(seq + 3000 + rng.bounded(65536 - 6000 + 1));
            protect = 3;
            restartedAt = t;
            jumpAt = k;
        } else if (pr.outages && k > 20 && k - jumpAt > 20 && sinceBurst > 64 && k - paceAt > 16 && chance(5)
                   && steady) {
            // Not right after a burst, a change of pace or another outage:
            // the pace that the receiver knows is the sender's usual one.
            jumpAt = k;
            // Lost at the sender's pace, which may change by half or double.
            const int run = 3000 + int(rng.bounded(6000));
            for (int i = 0; i < run; ++i) {
                if (i == run / 2 && pr.paceChanges)
                    interval = qBound<qint64>(1000, interval * (rng.bounded(2) ? 50 : 200) / 100, 100000);
                t += interval;
                sent.append(Sent{seq++, 0, t, true});
            }
            protect = 3;
        }
        t += k == 0 ? 0 : gap;
        bool lost = false;
        if (protect > 0 || end) {
            --protect;
            lossRun = 0;
        } else if (lossRun > 0) {
            lost = true;
            --lossRun;
        } else if (burstLeft > 0 && burstLeft < burstLoseFrom) {
            lost = true;
        } else if (chance(20)) {
            lost = true;
            lossRun = chance(50) ? int(rng.bounded(2900)) : int(rng.bounded(rng.bounded(2) ? 3 : 60));
        }
        sent.append(Sent{seq++, 0, t, lost});
    }
    // Stamps.
    for (int i = 0; i < sent.size(); ++i) {
        Sent &s = sent[i];
        switch (pr.stamps) {
        case Stamps::Clock: {
            qint64 ms = s.us / 1000;
            ms -= ms % pr.clockMs;
            if (pr.jitterMs > 0)
                ms += qint64(rng.bounded(2 * pr.jitterMs + 1)) - pr.jitterMs;
            s.ts = detail::timeOfDay(ms);
            break;
        }
        case Stamps::Zero:
            s.ts = 0;
            break;
        case Stamps::Random:
            s.ts = rng.generate();
            break;
        case Stamps::Plus160:
            s.ts = stampBase + quint32(160 * i);
            break;
        }
    }
    // The network: latency, late packets, repeats.
    struct Timed
    {
        qint64 us;
        int index;
        bool repeat;
    };
    QVector<Timed> timed;
    // Late by less than 190 ms and less than it takes to send 100 more.
    const auto delay = [&](int i) {
        const qint64 limit = qMin<qint64>(190000, sent[qMin(i + 100, sent.size() - 1)].us - sent[i].us);
        return limit > 1 ? qint64(rng.bounded(quint32(limit - 1))) + 1 : qint64(0);
    };
    // Late by the time it takes to send 101 to 1,000 more; -1 past the end.
    const auto farDelay = [&](int i) {
        const int k = 101 + int(rng.bounded(900));
        return i + k < sent.size() ? sent[i + k].us - sent[i].us + 1 : qint64(-1);
    };
    Stream out;
    for (int i = 0; i < sent.size(); ++i) {
        if (sent[i].lost) {
            ++out.lost;
            continue;
        }
        ++out.distinct;
        qint64 at = sent[i].us + latencyUs + (chance(10 * pr.reorderPercent) ? delay(i) : 0);
        if (pr.heldUpPerMille > 0 && i >= 3 && chance(pr.heldUpPerMille)) {
            if (const qint64 far = farDelay(i); far > 0) {
                at = sent[i].us + latencyUs + far;
                ++out.farLate;
            }
        }
        timed.append(Timed{at, i, false});
        if (chance(10 * pr.repeatPercent))
            timed.append(Timed{qMax(at, sent[i].us + latencyUs + delay(i)), i, true});
        if (pr.staleCopiesPerMille > 0 && chance(pr.staleCopiesPerMille)) {
            if (const qint64 far = farDelay(i); far > 0)
                timed.append(Timed{sent[i].us + latencyUs + far, i, true});
        }
    }
    std::stable_sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) {
        return a.us != b.us ? a.us < b.us : a.index != b.index ? a.index < b.index : !a.repeat && b.repeat;
    });
    for (const Timed &x : timed)
        out.arrivals.append(Arrival{sent[x.index].seq, sent[x.index].ts, offsetMs + x.us / 1000, x.index});
    return out;
}

} // namespace rtpstreams

#endif // RTPSTREAMS_H
