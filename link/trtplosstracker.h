#ifndef TRTPLOSSTRACKER_H
#define TRTPLOSSTRACKER_H

#include <QMap>
#include <QtGlobal>

#include <deque>

// Which packets of one RTP source never arrived, and which arrived but are
// not to be passed on. Every number the peer used is, in the end, either
// taken once (First, New or Late) or counted once: lost (never arrived) or
// dropped (arrived too far from the sequence to be taken).
//
// Numbers skipped by a newer packet wait as gaps while fewer than
// ReorderWindow newer numbers have come and for at most ReorderMs: a packet
// that fills a gap in that time came late and is no loss; a gap that outlives
// it is counted lost, and its packet, should it still come, is a repeat. A
// repeat is neither taken again nor counted. The 16-bit numbers wrap into an
// extended count. A number far from the sequence (MaxDropout ahead, or more
// than MaxMisorder behind) is held back and dropped; when the next packet
// follows it, counting starts anew with that next packet: the gaps of the
// old count are lost, and far ahead also the numbers skipped (a long
// outage); far behind, the sender restarted its numbering.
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
        Far     // far from the sequence: dropped (and counted as such)
    };

    static constexpr int ReorderWindow = 32;
    static constexpr int ReorderMs = 200;
    static constexpr quint16 MaxDropout = 3000;
    static constexpr quint16 MaxMisorder = 100;
    static constexpr quint16 UnknownTag = 0xFFFF;

    // `nowMs` is a monotonic clock in milliseconds.
    Result add(quint16 seq, quint16 tag, qint64 nowMs);
    // Counts the gaps that waited ReorderMs by `nowMs` as lost.
    void expire(qint64 nowMs);
    // When the oldest gap is due to be counted; -1 when no gap waits.
    qint64 nextDue() const;
    int waiting() const { return int(gaps.size()); }
    // Counts by tag since the last call: numbers lost, packets dropped.
    QMap<quint16, quint32> takeLost();
    QMap<quint16, quint32> takeDropped();
    bool hasCounts() const { return !lost.isEmpty() || !dropped.isEmpty(); }
    // Back to the state before the first packet; counts not taken stay.
    void reset();

    static bool taken(Result r) { return r == First || r == New || r == Late; }

private:
    struct Gap
    {
        qint64 ext;
        qint64 due;
        quint16 tag;
    };
    void start(quint16 seq, quint16 tag);
    void countGap(const Gap &g) { lost[g.tag] += 1; }

    bool started = false;
    qint64 base = 0;    // extended number of the oldest packet taken
    qint64 highest = 0; // extended number of the newest packet
    quint16 highestTag = 0;
    bool holding = false; // a packet far from the sequence was held back
    quint16 held = 0;
    quint16 heldTag = 0;
    bool heldCounted = false; // counted as dropped when it came
    std::deque<Gap> gaps;     // ascending numbers
    QMap<quint16, quint32> lost;
    QMap<quint16, quint32> dropped;
};

#endif // TRTPLOSSTRACKER_H
