#include "link/trtplosstracker.h"

#include <algorithm>

namespace {
// How far the 16.16 time of day goes back at midnight: a day is longer than
// the 65536 s that its 32 bits hold.
constexpr qint64 DayStep = (qint64(86400) * 65536) % (qint64(1) << 32);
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
    std::fill(std::begin(ringExt), std::end(ringExt), qint64(-1));
}

void TRtpLossTracker::reset()
{
    started = false;
    highest = 0;
    highestTag = 0;
    highestTs = 0;
    holding = false;
    gaps.clear();
    oldGaps.clear();
    oldUntil = -1;
    paceKnown = false;
    paceTime = 0;
    clearRing();
}

void TRtpLossTracker::start(quint16 seq, quint16 tag, quint32 ts)
{
    gaps.clear();
    holding = false;
    started = true;
    base = seq;
    highest = seq;
    highestTag = tag;
    highestTs = ts;
    clearRing();
    remember(seq, ts);
}

void TRtpLossTracker::remember(qint64 ext, quint32 ts)
{
    const int i = int(ext & (RingSize - 1));
    ringExt[i] = ext;
    ringTs[i] = ts;
}

void TRtpLossTracker::measure(qint64 ext, quint32 ts)
{
    const qint64 from = ext - RateSpan;
    const int i = int(from & (RingSize - 1));
    if (from < 0 || ringExt[i] != from)
        return;
    const qint64 dt = elapsed(ringTs[i], ts);
    if (dt < 0)
        return; // the sender's clock was set back
    if (!paceKnown || dt < paceTime) {
        paceKnown = true;
        paceTime = dt;
    }
}

TRtpLossTracker::Result TRtpLossTracker::restart(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    // The old numbering's gaps wait on: its packets still on the way, sent
    // before this one, may fill them.
    for (const Gap &g : gaps)
        oldGaps.push_back(Gap{qint64(quint16(g.ext)), g.due, g.tag});
    restartTs = ts;
    oldUntil = nowMs + ReorderMs;
    start(seq, tag, ts);
    return First;
}

TRtpLossTracker::Result TRtpLossTracker::oldNumbering(quint16 seq)
{
    const auto it = std::find_if(oldGaps.begin(), oldGaps.end(), [seq](const Gap &g) { return g.ext == seq; });
    if (it == oldGaps.end())
        return Repeat;
    oldGaps.erase(it);
    return Late;
}

TRtpLossTracker::Result TRtpLossTracker::hold(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs, bool counted)
{
    if (holding && seq == quint16(held + 1)) {
        // Two in a row with a time that tells nothing: the numbering goes
        // on from there. The held packet could not be placed: dropped.
        if (!heldCounted)
            dropped[heldTag] += 1;
        return restart(seq, tag, ts, nowMs);
    }
    holding = true;
    held = seq;
    heldTag = tag;
    // Far ahead it is no number of this sequence yet: dropped now. Far
    // behind it is an old one, taken or counted lost long ago, unless the
    // next packet shows a restart.
    heldCounted = counted;
    if (counted)
        dropped[tag] += 1;
    return Far;
}

TRtpLossTracker::Result TRtpLossTracker::add(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    if (!started) {
        start(seq, tag, ts);
        return First;
    }
    if (nowMs < oldUntil && elapsed(restartTs, ts) < 0)
        return oldNumbering(seq);
    const quint16 udelta = quint16(seq - quint16(highest));
    if (udelta == 0 || udelta >= 0x8000)
        return behind(seq, tag, ts, nowMs);
    return ahead(seq, tag, ts, nowMs);
}

TRtpLossTracker::Result TRtpLossTracker::ahead(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    const quint16 d = quint16(seq - quint16(highest));
    const qint64 t = elapsed(highestTs, ts);
    // Could the sender have sent the numbers skipped in the time between?
    const bool timeEnough = 2 * (t + TimeSlack) >= timeFor(d);
    if (d >= ReorderWindow && !timeEnough && t >= -TimeSlack)
        return restart(seq, tag, ts, nowMs);
    if (d >= MaxDropout && !timeEnough)
        return hold(seq, tag, ts, nowMs, true);
    holding = false;
    const qint64 top = highest + d;
    const qint64 windowStart = top - ReorderWindow + 1;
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
    measure(top, ts);
    remember(top, ts);
    return New;
}

bool TRtpLossTracker::restartedBehind(int back, qint64 t, quint32 ts) const
{
    // Sent after the newest packet, yet numbered before it.
    if (t > 0)
        return true;
    // Not the packet that had this number.
    const qint64 ext = highest - back;
    const int i = int(ext & (RingSize - 1));
    if (back < RingSize && ringExt[i] == ext && ringTs[i] != ts)
        return true;
    // Sent too shortly before the newest packet for the numbers between.
    return paceKnown && 2 * (t - TimeSlack) > -timeFor(back);
}

TRtpLossTracker::Result TRtpLossTracker::behind(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs)
{
    const int back = quint16(quint16(highest) - seq);
    const qint64 t = elapsed(highestTs, ts);
    if (restartedBehind(back, t, ts))
        return restart(seq, tag, ts, nowMs);
    if (back >= MaxMisorder)
        return hold(seq, tag, ts, nowMs, false);
    holding = false;
    if (back == 0)
        return Repeat;
    const qint64 ext = highest - back;
    if (ext < base) {
        // Sent before the packet that started the count and overtaken by
        // it: taken, and the numbers between wait like any gap.
        for (qint64 n = base - 1; n > ext; --n)
            gaps.push_front(Gap{n, nowMs + ReorderMs, UnknownTag});
        base = ext;
        remember(ext, ts);
        return Late;
    }
    const auto it = std::lower_bound(gaps.begin(), gaps.end(), ext,
                                     [](const Gap &g, qint64 n) { return g.ext < n; });
    if (it == gaps.end() || it->ext != ext)
        return Repeat;
    gaps.erase(it);
    remember(ext, ts);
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
