#include "link/trtplosstracker.h"

#include <algorithm>

void TRtpLossTracker::reset()
{
    started = false;
    highest = 0;
    highestTag = 0;
    holding = false;
    gaps.clear();
}

void TRtpLossTracker::start(quint16 seq, quint16 tag)
{
    reset();
    started = true;
    base = seq;
    highest = seq;
    highestTag = tag;
}

TRtpLossTracker::Result TRtpLossTracker::add(quint16 seq, quint16 tag, qint64 nowMs)
{
    if (!started) {
        start(seq, tag);
        return First;
    }
    const quint16 udelta = quint16(seq - quint16(highest));
    if (udelta >= MaxDropout && udelta <= 65536 - MaxMisorder) {
        if (holding && seq == quint16(held + 1)) {
            // Two in a row: the numbering goes on from there. What the old
            // count still missed will not come any more; far ahead, neither
            // will the numbers skipped (a long outage). Far behind, the
            // sender restarted its numbering.
            for (const Gap &g : gaps)
                countGap(g);
            if (heldCounted) {
                const quint16 skipped = quint16(held - quint16(highest)) - 1;
                lost[highestTag == heldTag ? heldTag : UnknownTag] += skipped;
            } else {
                dropped[heldTag] += 1;
            }
            start(seq, tag);
            return First;
        }
        holding = true;
        held = seq;
        heldTag = tag;
        // Far ahead it is no number of this sequence yet: dropped now. Far
        // behind it is an old one, taken or counted lost long ago, unless
        // the next packet shows a restart.
        heldCounted = udelta < 0x8000;
        if (heldCounted)
            dropped[tag] += 1;
        return Far;
    }
    holding = false;
    if (udelta == 0)
        return Repeat;
    if (udelta < MaxDropout) {
        const qint64 top = highest + udelta;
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
        return New;
    }
    const qint64 ext = highest - (65536 - udelta);
    if (ext < base) {
        // Sent before the packet that started the count and overtaken by
        // it: taken, and the numbers between wait like any gap.
        for (qint64 n = base - 1; n > ext; --n)
            gaps.push_front(Gap{n, nowMs + ReorderMs, UnknownTag});
        base = ext;
        return Late;
    }
    const auto it = std::lower_bound(gaps.begin(), gaps.end(), ext,
                                     [](const Gap &g, qint64 n) { return g.ext < n; });
    if (it == gaps.end() || it->ext != ext)
        return Repeat;
    gaps.erase(it);
    return Late;
}

void TRtpLossTracker::expire(qint64 nowMs)
{
    for (auto it = gaps.begin(); it != gaps.end();) {
        if (it->due <= nowMs) {
            countGap(*it);
            it = gaps.erase(it);
        } else {
            ++it;
        }
    }
}

qint64 TRtpLossTracker::nextDue() const
{
    qint64 due = -1;
    for (const Gap &g : gaps)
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
