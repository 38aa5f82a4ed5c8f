#ifndef TRTPLOSSTRACKER_H
#define TRTPLOSSTRACKER_H

#include <QMap>
#include <QtGlobal>

#include <deque>

// Which packets of one RTP source never arrived, and which arrived but are
// not to be passed on. Every number the peer used is, in the end, either
// taken once (First, New or Late) or counted once: lost (never arrived) or
// dropped (arrived, but could not be placed in the sequence).
//
// Numbers skipped by a newer packet wait as gaps while fewer than
// ReorderWindow newer numbers have come and for at most ReorderMs: a packet
// that fills a gap in that time came late and is no loss; a gap that outlives
// it is counted lost, and its packet, should it still come, is a repeat. A
// repeat is neither taken again nor counted. The 16-bit numbers wrap into an
// extended count.
//
// The packet's RTP timestamp (the sender's 16.16 time of day) tells what a
// jump of the numbers means. The sender sends in the order of its numbers,
// and no faster than the fastest it was seen to send (measured over
// RateSpan numbers). So:
// - far ahead (ReorderWindow numbers or more) with too little time for the
//   numbers skipped, the sender restarted its numbering: counting starts
//   anew with this packet, nothing skipped is lost; with time enough, the
//   link was out: the skipped numbers are lost and the packet is taken;
// - behind the newest number with a later time (or a time different from
//   the packet that had this number), too, the sender restarted;
// - behind it with an earlier time it is late or a repeat.
// After a restart, packets stamped before it still come from the old
// numbering for ReorderMs: they fill its gaps or are repeats.
// When the time cannot tell (a sender that stamps no time, or whose clock
// went back) a packet far from the sequence (MaxDropout ahead, or more than
// MaxMisorder behind) is held back and dropped; when the next packet follows
// it, counting starts anew with that next packet.
//
// Each packet carries a tag (on the link's stream the module of its
// message); a lost number is counted under the tag of the packets on both
// sides of its gap when they agree, else under UnknownTag.
class TRtpLossTracker
{
public:
    enum Result {
        First,  // first packet, or the first of a restarted numbering: take it
        New,    // newer than any before: take it
        Late,   // filled a gap: take it
        Repeat, // taken or counted lost before: drop it, no loss
        Far     // far from the sequence: dropped (counted as such if new)
    };

    static constexpr int ReorderWindow = 32;
    static constexpr int ReorderMs = 200;
    static constexpr quint16 MaxDropout = 3000;
    static constexpr quint16 MaxMisorder = 100;
    static constexpr quint16 UnknownTag = 0xFFFF;
    // Numbers over which the sender's pace is measured.
    static constexpr int RateSpan = 32;
    // What the timestamps may be off by (their millisecond steps): 4 ms in
    // 1/65536 s.
    static constexpr qint64 TimeSlack = 4 * 65536 / 1000;

    // `ts` is the packet's RTP timestamp, `nowMs` a monotonic clock in
    // milliseconds.
    Result add(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    // Counts the gaps that waited ReorderMs by `nowMs` as lost.
    void expire(qint64 nowMs);
    // Counts every gap still waiting as lost: no packet will fill them.
    void flush();
    // When the oldest gap is due to be counted; -1 when no gap waits.
    qint64 nextDue() const;
    int waiting() const { return int(gaps.size() + oldGaps.size()); }
    // Counts by tag since the last call: numbers lost, packets dropped.
    QMap<quint16, quint32> takeLost();
    QMap<quint16, quint32> takeDropped();
    bool hasCounts() const { return !lost.isEmpty() || !dropped.isEmpty(); }
    // Back to the state before the first packet; the gaps are forgotten,
    // counts not taken stay.
    void reset();

    static bool taken(Result r) { return r == First || r == New || r == Late; }
    // Time from `from` to `to` in 1/65536 s: the 16.16 time of day wraps
    // at 65536 s and goes back at midnight.
    static qint64 elapsed(quint32 from, quint32 to);

private:
    struct Gap
    {
        qint64 ext;
        qint64 due;
        quint16 tag;
    };
    static constexpr int RingSize = 128; // more than MaxMisorder
    void start(quint16 seq, quint16 tag, quint32 ts);
    Result restart(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    Result ahead(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    Result behind(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    Result hold(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs, bool counted);
    Result oldNumbering(quint16 seq);
    bool restartedBehind(int back, qint64 t, quint32 ts) const;
    void remember(qint64 ext, quint32 ts);
    void measure(qint64 ext, quint32 ts);
    void clearRing();
    // Least time the sender takes for `n` numbers; 0 while not known.
    qint64 timeFor(qint64 n) const { return paceKnown ? n * paceTime / RateSpan : 0; }
    void countGap(const Gap &g) { lost[g.tag] += 1; }

    bool started = false;
    qint64 base = 0;    // extended number of the oldest packet taken
    qint64 highest = 0; // extended number of the newest packet
    quint16 highestTag = 0;
    quint32 highestTs = 0;
    bool holding = false; // a packet far from the sequence was held back
    quint16 held = 0;
    quint16 heldTag = 0;
    bool heldCounted = false; // counted as dropped when it came
    std::deque<Gap> gaps;     // ascending numbers
    // The numbering before a restart: its gaps (by their 16-bit numbers)
    // and until when packets stamped before restartTs belong to it.
    std::deque<Gap> oldGaps;
    quint32 restartTs = 0;
    qint64 oldUntil = -1;
    // Timestamps of the packets taken lately, by extended number.
    qint64 ringExt[RingSize] = {};
    quint32 ringTs[RingSize] = {};
    // The fastest pace seen: paceTime for RateSpan numbers.
    bool paceKnown = false;
    qint64 paceTime = 0;
    QMap<quint16, quint32> lost;
    QMap<quint16, quint32> dropped;
};

#endif // TRTPLOSSTRACKER_H
