#ifndef TRTPLOSSTRACKER_H
#define TRTPLOSSTRACKER_H

#include <QMap>
#include <QtGlobal>

#include <deque>

#include "source/math/trtpseq.h"

// Which packets of one RTP source never arrived, and which arrived but are
// not to be passed on. Within one numbering every number the peer used is,
// in the end, either taken once (First, New, Late, or a held packet on
// Resumed) or counted once: lost (never arrived) or dropped (arrived, but
// could not be placed in the sequence). No packet is taken twice, a held
// one neither.
//
// The numbers alone decide what an ordinary packet is (the rules of RFC 3550
// appendix A.1):
// - ahead of the newest by fewer than MaxDropout numbers: new; the numbers
//   it skips are gaps;
// - the newest again, or behind it by MaxMisorder numbers or fewer: late
//   (it fills a gap) or a repeat (taken or counted before: neither taken
//   again nor counted);
// - anything else is far from the sequence.
// A gap waits while no more than MaxMisorder newer numbers have come and for
// at most ReorderMs: a packet that fills it in that time came late and is no
// loss; a gap that outlives it is counted lost. The 16-bit numbers wrap into
// an extended count.
//
// A packet far behind whose stamp shows it was sent well before the newest
// (by more than MaxMisorder / 2 numbers' time at the usual pace) is stale:
// a copy of one taken, or one so late that it was counted lost. It is a
// repeat, confirms no held packet and starts nothing. This needs stamps that
// behave like a clock; where they do not, the numbers alone decide.
//
// Any other packet far from the sequence is held back. Only its successor
// (its number + 1) confirms that the numbers go on from there, as the
// reference's two sequential packets do; packets close to it (within
// HoldSpan numbers) that come before are held with it (up to HoldCount), and
// the successor of any of them confirms them all. Only then does time tell
// what the jump was: when the sender could have sent the numbers skipped in
// the time between, at up to Speedup times its usual pace, the link was out
// and they are lost; otherwise (also while its pace is not known yet) the
// sender restarted its numbering and nothing is lost. Either clock may show
// the time: the RTP timestamps when they behave like a clock (not constant,
// not random; their own unit will do), and the arrival clock. The usual pace
// is the median time of the latest numbers taken, over one number and over
// PaceSpan numbers: a silence, a late packet or a coarse clock does not move
// it. Held packets that nothing confirms (the numbering goes on past
// ReorderMs, or another far one comes) are dropped: counted when they were
// ahead.
//
// After a restart, packets nearer to the old numbering than to the new one
// still belong to the old one for ReorderMs: they fill its gaps or are
// repeats.
//
// Each packet carries a tag (on the link's stream the module of its
// message); a lost number is counted under the tag of the packets on both
// sides of its gap when they agree, else under UnknownTag.
class TRtpLossTracker
{
public:
    enum Result {
        First,   // first packet: take it
        New,     // newer than any before: take it
        Late,    // filled a gap: take it
        Repeat,  // taken or counted lost before: drop it, no loss
        Held,    // far from the sequence: keep it back (in heldSlot()), not taken yet
        Resumed  // confirmed the held packets: take those released(), then this one
    };

    static constexpr int ReorderMs = 200;
    static constexpr quint16 MaxDropout = TRtpSeq::MaxDropout;
    static constexpr quint16 MaxMisorder = TRtpSeq::MaxMisorder;
    static constexpr quint16 UnknownTag = 0xFFFF;
    // How much faster than its usual pace a sender may have sent the
    // numbers that an outage swallowed.
    static constexpr int Speedup = 4;
    // Packets held back at most, all within HoldSpan numbers of the first:
    // placed after a jump, they and their successor then lie within
    // MaxMisorder of each other.
    static constexpr int HoldCount = 4;
    static constexpr int HoldSpan = MaxMisorder / 2;

    // `ts` is the packet's RTP timestamp, `nowMs` a monotonic clock in
    // milliseconds (its arrival).
    Result add(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    // Counts the gaps that waited ReorderMs by `nowMs` as lost.
    void expire(qint64 nowMs);
    // Counts every gap still waiting as lost (no packet will fill them) and
    // drops a held packet.
    void flush();
    // When the oldest gap is due to be counted; -1 when no gap waits.
    qint64 nextDue() const;
    int waiting() const { return int(gaps.size() + oldGaps.size()); }
    bool holding() const { return heldCount > 0; }
    // After Held: where the packet is kept until it is released or dropped
    // (0 to HoldCount - 1; a packet held there before is gone).
    int heldSlot() const { return heldCount - 1; }
    // After Resumed: the slots of the held packets taken, in the order they
    // came; the packet that confirmed them follows them.
    struct Release
    {
        int count;
        int slot[HoldCount];
    };
    const Release &released() const { return release; }
    // Counts by tag since the last call: numbers lost, packets dropped.
    QMap<quint16, quint32> takeLost();
    QMap<quint16, quint32> takeDropped();
    bool hasCounts() const { return !lost.isEmpty() || !dropped.isEmpty(); }
    // Back to the state before the first packet; the gaps are forgotten, a
    // held packet is dropped, counts not taken stay.
    void reset();

    static bool taken(Result r) { return r == First || r == New || r == Late || r == Resumed; }
    // Time from `from` to `to` in 1/65536 s: the 16.16 time of day wraps
    // at 65536 s and goes back at midnight.
    static qint64 elapsed(quint32 from, quint32 to);

    // The sender's usual pace: `time` for `numbers` numbers; time 0 when
    // not known.
    struct Pace
    {
        qint64 time;
        qint64 numbers;
    };
    // Could the sender, at up to Speedup times its usual pace, have sent `n`
    // numbers in the time `t` (in the unit of the pace)?
    static bool couldHaveSent(qint64 n, qint64 t, Pace pace)
    {
        return pace.time > 0 && t * Speedup * pace.numbers >= n * pace.time;
    }

private:
    struct Gap
    {
        qint64 ext;
        qint64 due;
        quint16 tag;
    };
    // A packet taken, by its extended number.
    struct Seen
    {
        qint64 ext;
        quint32 ts;
        qint64 ms;
    };
    // Time over some numbers by the stamps and by the arrival clock.
    struct Sample
    {
        qint64 stamps;
        qint64 arrival;
    };
    static constexpr int PaceSpan = 16;
    static constexpr int RingSize = 32; // more than PaceSpan
    static constexpr int SampleCount = 32; // over PaceSpan numbers
    static constexpr int NearCount = 8;    // over one number: the latest pace

    // A packet held back.
    struct HeldPacket
    {
        quint16 seq;
        quint16 tag;
        quint32 ts;
        qint64 ms;
        bool ahead; // of the newest: counted when dropped
    };

    void start(quint16 seq, quint16 tag, quint32 ts, qint64 ms);
    void clearRing();
    Result place(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    Result ahead(quint16 d, quint16 tag, quint32 ts, qint64 nowMs);
    Result behind(int back, quint32 ts, qint64 nowMs);
    bool stale(quint16 seq, quint32 ts) const;
    Result hold(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    Result resume(quint16 seq, quint16 tag, quint32 ts, qint64 nowMs);
    void restart(const HeldPacket &first, qint64 nowMs);
    qint64 oldExtended(quint16 seq) const;
    bool oldNumbering(quint16 seq) const;
    Result fillOld(quint16 seq, qint64 nowMs);
    void dropHeld();
    bool outage(quint16 n, quint32 ts, qint64 ms) const;
    Pace pace(bool byStamps) const;
    // Of the latest samples: time -1 when the stamps are no clock.
    static Pace typical(const Sample *from, int count, qint64 numbers, bool byStamps);
    void remember(qint64 ext, quint32 ts, qint64 ms);
    void measure(qint64 ext, quint32 ts, qint64 ms);
    void countGap(const Gap &g) { lost[g.tag] += 1; }

    bool started = false;
    qint64 base = 0;    // extended number of the oldest packet taken
    qint64 highest = 0; // extended number of the newest packet
    quint16 highestTag = 0;
    quint32 highestTs = 0;
    qint64 highestMs = 0;
    // Packets far from the sequence, kept back, in the order they came.
    HeldPacket heldPackets[HoldCount] = {};
    int heldCount = 0;
    Release release = {};
    std::deque<Gap> gaps; // ascending numbers
    // The numbering before a restart: its gaps, its first and newest
    // numbers (extended, in its own count), and until when packets near it
    // belong to it.
    std::deque<Gap> oldGaps;
    qint64 oldBase = 0;
    qint64 oldHighest = 0;
    qint64 oldUntil = -1;
    Seen ring[RingSize] = {};
    // The sender's pace: over one number and over PaceSpan numbers, the
    // latest of each (kept across a restart).
    Sample near[NearCount] = {};
    Sample wide[SampleCount] = {};
    int nearNext = 0;
    int nearFill = 0;
    int wideNext = 0;
    int wideFill = 0;
    QMap<quint16, quint32> lost;
    QMap<quint16, quint32> dropped;
};

#endif // TRTPLOSSTRACKER_H
