#include "link/trtplosstracker.h"

#include <algorithm>

namespace {
// How far the 16.16 time of day goes back at midnight: a day is longer than
// the 65536 s that its 32 bits hold.
constexpr qint64 DayStep = (qint64(86400) * 65536) % (qint64(1) << 32);
// What stamps that tell time may show over one number: back by a second at
// most (the sender's stamps are coarse and jitter), on by ten seconds at
// most (a silence); in 1/65536 s.
constexpr qint64 StampBack = 65536;
constexpr qint64 StampStep = 10 * 65536;
// Samples over PaceSpan numbers needed before they are used.
constexpr int WideEnough = 4;
// A packet far behind stamped more than this many numbers' time before the
// newest is stale.
constexpr int StaleNumbers = TRtpSeq::MaxMisorder / 2;

// The distance between two 16-bit numbers either way round.
int distance(quint16 a, quint16 b)
{
    const int d = quint16(a - b);
    return qMin(d, 65536 - d);
}
} // namespace

qint64 TRtpLossTracker::elapsed(quint32 from, quint32 to)
{
    // Across midnight the difference is off by the day's step; no two
    // packets of a stream that this compares lie hours apart.
    qint64 d = qint32(to - from);
    if (d < -DayStep / 2)
        d += DayStep;
    else if (d > DayStep / 2)
        d -= DayStep;
    return d;
}

void TRtpLossTracker::clearRing()
{
    for (Seen &s : ring)
        s.ext = -1;
}

void TRtpLossTracker::reset()
{
    dropHeld();
    started = false;
    highest = 0;
    highestTag = 0;
    highestTs = 0;
    highestMs = 0;
    gaps.clear();
    oldGaps.clear();
    oldUntil = -1;
    nearNext = nearFill = wideNext = wideFill = 0;
    clearRing();
}

void TRtpLossTracker::start(quint16 seq, quint16 tag, quint32 ts, qint64 ms)
{
    gaps.clear();
    started = true;
    base = seq;
    highest = seq;
    highestTag = tag;
    highestTs = ts;
    highestMs = ms;
    clearRing();
    remember(seq, ts, ms);
}

void TRtpLossTracker::remember(qint64 ext, quint32 ts, qint64 ms)
{
    // A packet late by a multiple of the ring's size must not take the slot
    // of a newer one, whose pace sample would then be lost.
    Seen &slot = ring[ext & (RingSize - 1)];
    if (ext > slot.ext)
        slot = Seen{ext, ts, ms};
}

void TRtpLossTracker::measure(qint64 ext, quint32 ts, qint64 ms)
{
    const Seen &prev = ring[(ext - 1) & (RingSize - 1)];
    if (prev.ext == ext - 1) {
        near[nearNext] = Sample{elapsed(prev.ts, ts), ms - prev.ms};
        nearNext = (nearNext + 1) & (NearCount - 1);
        nearFill = qMin(nearFill + 1, NearCount);
    }
    const Seen &span = ring[(ext - PaceSpan) & (RingSize - 1)];
    if (span.ext == ext - PaceSpan) {
        wide[wideNext] = Sample{elapsed(span.ts, ts), ms - span.ms};
        wideNext = (wideNext + 1) & (SampleCount - 1);
        wideFill = qMin(wideFill + 1, SampleCount);
    }
}

TRtpLossTracker::Pace TRtpLossTracker::typical(const Sample *from, int count, qint64 numbers, bool byStamps)
{
    if (count < (byStamps ? 2 : 1))
        return Pace{0, numbers};
    qint64 v[SampleCount];
    int plausible = 0;
    for (int i = 0; i < count; ++i) {
        v[i] = byStamps ? from[i].stamps : from[i].arrival;
        plausible += v[i] >= -StampBack && v[i] <= numbers * StampStep;
    }
    // Stamps that are no clock (constant, or random) tell no time.
    if (byStamps && 4 * plausible < 3 * count)
        return Pace{-1, numbers};
    // The lower median: a silence or a late packet does not move it; where
    // most numbers share their time (a coarse clock, bursts), the mean.
    qint64 *mid = v + (count - 1) / 2;
    std::nth_element(v, mid, v + count);
    qint64 time = *mid;
    if (time <= 0) {
        qint64 sum = 0;
        for (int i = 0; i < count; ++i)
            sum += v[i];
        time = qMax<qint64>(0, sum / count);
    }
    return Pace{time, numbers};
}

TRtpLossTracker::Pace TRtpLossTracker::pace(bool byStamps) const
{
    // Over PaceSpan numbers once there are enough of those samples, and over
    // single numbers, which follow a change of pace sooner: the faster of
    // the two.
    const Pace overSpan = wideFill >= WideEnough ? typical(wide, wideFill, PaceSpan, byStamps) : Pace{0, PaceSpan};
    const Pace overOne = typical(near, nearFill, 1, byStamps);
    if (overSpan.time < 0 || overOne.time < 0)
        return Pace{0, 1};
    if (overSpan.time <= 0)
        return overOne;
    if (overOne.time <= 0 || overSpan.time < overOne.time * PaceSpan)
        return overSpan;
    return overOne;
}

bool TRtpLossTracker::outage(quint16 n, quint32 ts, qint64 ms) const
{
    // Either clock may show the time: the stamps when they are a clock, the
    // arrival when the packets came at the pace they were sent.
    return couldHaveSent(n, elapsed(highestTs, ts), pace(true)) || couldHaveSent(n, ms - highestMs, pace(false));
}

void TRtpLossTracker::dropHeld()
{
    for (int i = 0; i < heldCount; ++i)
        if (heldPackets[i].ahead)
            dropped[heldPackets[i].tag] += 1;
    heldCount = 0;
}

bool TRtpLossTracker::stale(quint16 seq, quint32 ts) const
{
    const int back = quint16(quint16(highest) - seq);
    if (back <= MaxMisorder || back > 0x8000)
        return false; // not far behind
    const Pace p = pace(true);
    if (p.time <= 0)
        return false; // the stamps tell no time
    // Stamped more than StaleNumbers numbers' time (at the usual pace)
    // before the newest: sent long before it. Jittering stamps or a coarse
    // clock do not make the first packet of a numbering restarted below
    // look so old, and a pace that changed since does not hide a packet
    // that is.
    return elapsed(highestTs, ts) * p.numbers < -qint64(StaleNumbers) * p.time;
}

TRtpLossTracker::Result TRtpLossTracker::hold(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    // Far ahead it is no number of this sequence yet; far behind it is most
    // likely an old one, taken or counted lost long ago.
    heldPackets[heldCount++] = HeldPacket{seq, tag, ts, nowMs, quint16(seq - quint16(highest)) < 0x8000};
    return Held;
}

void TRtpLossTracker::restart(const HeldPacket &first, qint64 nowMs)
{
    // The old numbering's gaps wait on: its packets still on the way may
    // fill them. Those of a numbering before it are given up.
    for (const Gap &g : oldGaps)
        countGap(g);
    oldGaps.assign(gaps.begin(), gaps.end());
    oldHighest = highest;
    oldBase = base;
    oldUntil = nowMs + ReorderMs;
    start(first.seq, first.tag, first.ts, first.ms);
}

TRtpLossTracker::Result TRtpLossTracker::resume(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    const int count = heldCount;
    heldCount = 0;
    const HeldPacket &first = heldPackets[0];
    const quint16 n = quint16(first.seq - quint16(highest));
    if (outage(n, first.ts, first.ms))
        ahead(n, first.tag, first.ts, first.ms);
    else
        restart(first, nowMs);
    // The others and this one lie within HoldSpan of the first: each is
    // new, or fills a gap that the jump left behind it.
    release.count = 0;
    release.slot[release.count++] = 0;
    for (int i = 1; i < count; ++i) {
        const HeldPacket &h = heldPackets[i];
        if (taken(place(h.seq, h.tag, h.ts, h.ms)))
            release.slot[release.count++] = i;
    }
    place(seq, tag, ts, nowMs);
    return Resumed;
}

qint64 TRtpLossTracker::oldExtended(quint16 seq) const
{
    // The old numbering's number nearest its newest.
    return oldHighest + qint16(quint16(seq - quint16(oldHighest)));
}

bool TRtpLossTracker::oldNumbering(quint16 seq) const
{
    const qint64 ext = oldExtended(seq);
    const int toOld = int(qAbs(ext - oldHighest));
    if (toOld > MaxMisorder)
        return false;
    if (std::any_of(oldGaps.begin(), oldGaps.end(), [ext](const Gap &g) { return g.ext == ext; }))
        return true;
    return toOld < distance(seq, quint16(highest));
}

TRtpLossTracker::Result TRtpLossTracker::fillOld(quint16 seq, qint64 nowMs)
{
    const qint64 ext = oldExtended(seq);
    const auto it = std::find_if(oldGaps.begin(), oldGaps.end(), [ext](const Gap &g) { return g.ext == ext; });
    if (it != oldGaps.end()) {
        oldGaps.erase(it);
        return Late;
    }
    // Sent before the restart and overtaken by it, after the newest of the
    // old numbering or before its first: taken, and the numbers between
    // wait like any gap. Extended numbers: a long numbering's first and
    // newest may lie close together in 16 bits.
    if (ext > oldHighest) {
        for (qint64 n = oldHighest + 1; n < ext; ++n)
            oldGaps.push_back(Gap{n, nowMs + ReorderMs, UnknownTag});
        oldHighest = ext;
        // As in the sequence itself, a gap far behind the newest is lost
        // (no more than a few hundred ever wait).
        for (auto g = oldGaps.begin(); g != oldGaps.end();) {
            if (oldHighest - g->ext > 2 * MaxMisorder) {
                countGap(*g);
                g = oldGaps.erase(g);
            } else {
                ++g;
            }
        }
        return Late;
    }
    if (ext < oldBase && oldBase - ext <= MaxMisorder) {
        for (qint64 n = ext + 1; n < oldBase; ++n)
            oldGaps.push_back(Gap{n, nowMs + ReorderMs, UnknownTag});
        oldBase = ext;
        return Late;
    }
    return Repeat;
}

TRtpLossTracker::Result TRtpLossTracker::add(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    if (!started) {
        start(seq, tag, ts, nowMs);
        return First;
    }
    if (nowMs < oldUntil && oldNumbering(seq))
        return fillOld(seq, nowMs);
    // A stale packet confirms no held one: it goes to place(), a repeat.
    if (heldCount > 0 && !stale(seq, ts)) {
        if (distance(seq, heldPackets[0].seq) <= HoldSpan) {
            bool follows = false;
            for (int i = 0; i < heldCount; ++i) {
                if (heldPackets[i].seq == seq)
                    return Repeat;
                follows = follows || quint16(heldPackets[i].seq + 1) == seq;
            }
            if (follows)
                return resume(seq, tag, ts, nowMs);
            if (heldCount < HoldCount)
                return hold(seq, tag, ts, nowMs);
            // More than that close together and none in order: they start
            // over from this one, if it is far from the sequence.
        } else if (nowMs - heldPackets[0].ms > ReorderMs) {
            // The numbering went on without them for longer than anything
            // comes late: they belong to no sequence.
            dropHeld();
        }
    }
    return place(seq, tag, ts, nowMs);
}

TRtpLossTracker::Result TRtpLossTracker::place(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    const quint16 d = quint16(seq - quint16(highest));
    if (d != 0 && d < MaxDropout)
        return ahead(d, tag, ts, nowMs);
    const int back = quint16(-d);
    if (back <= MaxMisorder)
        return behind(back, ts, nowMs);
    // Gaps never lie more than MaxMisorder behind the newest: a stale packet
    // fills none.
    if (stale(seq, ts))
        return Repeat;
    // Another far one: it takes the place of those held.
    dropHeld();
    return hold(seq, tag, ts, nowMs);
}

TRtpLossTracker::Result TRtpLossTracker::ahead(quint16 d, quint16 tag, quint32 ts, qint64 nowMs)
{
    const qint64 top = highest + d;
    // Gaps more than MaxMisorder behind the new top are lost.
    const qint64 windowStart = top - MaxMisorder;
    while (!gaps.empty() && gaps.front().ext < windowStart) {
        countGap(gaps.front());
        gaps.pop_front();
    }
    const quint16 gapTag = highestTag == tag ? tag : UnknownTag;
    qint64 next = highest + 1;
    if (next < windowStart) {
        lost[gapTag] += quint32(windowStart - next);
        next = windowStart;
    }
    for (; next < top; ++next)
        gaps.push_back(Gap{next, nowMs + ReorderMs, gapTag});
    highest = top;
    highestTag = tag;
    highestTs = ts;
    highestMs = nowMs;
    measure(top, ts, nowMs);
    remember(top, ts, nowMs);
    return New;
}

TRtpLossTracker::Result TRtpLossTracker::behind(int back, quint32 ts, qint64 nowMs)
{
    if (back == 0)
        return Repeat;
    const qint64 ext = highest - back;
    if (ext < base) {
        // Sent before the packet that started the count and overtaken by
        // it: taken, and the numbers between wait like any gap.
        for (qint64 n = base - 1; n > ext; --n)
            gaps.push_front(Gap{n, nowMs + ReorderMs, UnknownTag});
        base = ext;
        remember(ext, ts, nowMs);
        return Late;
    }
    const auto it = std::lower_bound(gaps.begin(), gaps.end(), ext,
                                     [](const Gap &g, qint64 n) { return g.ext < n; });
    if (it == gaps.end() || it->ext != ext)
        return Repeat;
    gaps.erase(it);
    remember(ext, ts, nowMs);
    return Late;
}

void TRtpLossTracker::expire(qint64 nowMs)
{
    for (std::deque<Gap> *list : {&gaps, &oldGaps}) {
        for (auto it = list->begin(); it != list->end();) {
            if (it->due <= nowMs) {
                countGap(*it);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TRtpLossTracker::flush()
{
    for (std::deque<Gap> *list : {&gaps, &oldGaps}) {
        for (const Gap &g : *list)
            countGap(g);
        list->clear();
    }
    dropHeld();
}

qint64 TRtpLossTracker::nextDue() const
{
    qint64 due = -1;
    for (const std::deque<Gap> *list : {&gaps, &oldGaps})
        for (const Gap &g : *list)
            if (due < 0 || g.due < due)
                due = g.due;
    return due;
}

QMap<quint16, quint32> TRtpLossTracker::takeLost()
{
    QMap<quint16, quint32> out;
    out.swap(lost);
    return out;
}

QMap<quint16, quint32> TRtpLossTracker::takeDropped()
{
    QMap<quint16, quint32> out;
    out.swap(dropped);
    return out;
}
