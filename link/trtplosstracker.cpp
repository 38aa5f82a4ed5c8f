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
    if (isHolding)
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
    isHolding = false;
    if (heldAhead)
        dropped[heldTag] += 1;
}

TRtpLossTracker::Result TRtpLossTracker::hold(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    if (isHolding)
        dropHeld();
    isHolding = true;
    // Far ahead it is no number of this sequence yet; far behind it is most
    // likely an old one, taken or counted lost long ago.
    heldAhead = quint16(seq - quint16(highest)) < 0x8000;
    held = seq;
    heldTag = tag;
    heldTs = ts;
    heldMs = nowMs;
    return Held;
}

void TRtpLossTracker::restart(qint64 nowMs)
{
    // The old numbering's gaps wait on: its packets still on the way may
    // fill them. Those of a numbering before it are given up.
    for (const Gap &g : oldGaps)
        countGap(g);
    oldGaps.clear();
    for (const Gap &g : gaps)
        oldGaps.push_back(Gap{qint64(quint16(g.ext)), g.due, g.tag});
    oldHighest = quint16(highest);
    oldBase = quint16(base);
    oldUntil = nowMs + ReorderMs;
    start(held, heldTag, heldTs, heldMs);
}

TRtpLossTracker::Result TRtpLossTracker::resume(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    isHolding = false;
    const quint16 n = quint16(held - quint16(highest));
    if (outage(n, heldTs, heldMs))
        ahead(n, heldTag, heldTs, heldMs);
    else
        restart(nowMs);
    place(seq, tag, ts, nowMs);
    return Resumed;
}

bool TRtpLossTracker::oldNumbering(quint16 seq) const
{
    const int toOld = distance(seq, oldHighest);
    if (toOld > MaxMisorder)
        return false;
    if (std::any_of(oldGaps.begin(), oldGaps.end(), [seq](const Gap &g) { return g.ext == seq; }))
        return true;
    return toOld < distance(seq, quint16(highest));
}

TRtpLossTracker::Result TRtpLossTracker::fillOld(quint16 seq, qint64 nowMs)
{
    const auto it = std::find_if(oldGaps.begin(), oldGaps.end(), [seq](const Gap &g) { return g.ext == seq; });
    if (it != oldGaps.end()) {
        oldGaps.erase(it);
        return Late;
    }
    // Sent before the restart and overtaken by it, after the newest of the
    // old numbering or before its first: taken, and the numbers between
    // wait like any gap.
    if (const quint16 d = quint16(seq - oldHighest); d != 0 && d <= MaxMisorder) {
        for (quint16 n = quint16(oldHighest + 1); n != seq; ++n)
            oldGaps.push_back(Gap{n, nowMs + ReorderMs, UnknownTag});
        oldHighest = seq;
        // As in the sequence itself, a gap far behind the newest is lost
        // (no more than a few hundred ever wait).
        for (auto g = oldGaps.begin(); g != oldGaps.end();) {
            if (quint16(oldHighest - g->ext) > 2 * MaxMisorder) {
                countGap(*g);
                g = oldGaps.erase(g);
            } else {
                ++g;
            }
        }
        return Late;
    }
    if (const quint16 b = quint16(oldBase - seq); b != 0 && b <= MaxMisorder) {
        for (quint16 n = quint16(seq + 1); n != oldBase; ++n)
            oldGaps.push_back(Gap{n, nowMs + ReorderMs, UnknownTag});
        oldBase = seq;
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
    if (isHolding) {
        const int off = distance(seq, held);
        if (off == 0)
            return Repeat;
        if (off <= MaxMisorder)
            return resume(seq, tag, ts, nowMs);
        // The numbering went on without it for longer than anything comes
        // late: it belongs to no sequence.
        if (nowMs - heldMs > ReorderMs)
            dropHeld();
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
    if (isHolding)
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
