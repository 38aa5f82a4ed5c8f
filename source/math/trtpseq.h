#ifndef TRTPSEQ_H
#define TRTPSEQ_H

#include <QtGlobal>

// Receiver-side sequence number bookkeeping of one RTP source, after the
// rules of RFC 3550 appendix A.1: the first packet starts the count, the
// 16-bit number wraps into a cycle count, a packet far ahead of the highest
// one is taken only when the next one follows it (the sender restarted), and
// packets expected and lost come from the extended numbers.
//
// The all-zero state is the state before the first packet, so the record
// may live in zero-filled memory.
struct TRtpSeq
{
    enum Result {
        First,    // first packet, or the first of a restarted sequence: counting starts anew
        InOrder,  // a new highest number (packets may be missing before it)
        Late,     // older than the highest: reordered or a repeat of an older one
        Repeat,   // the highest number again
        Rejected  // far from the highest: held back until the next one confirms it
    };

    static const quint16 MaxDropout = 3000;
    static const quint16 MaxMisorder = 100;

    void reset();
    Result update(quint16 seq);

    bool started() const { return isStarted; }
    // Cycles (multiples of 65536) plus the highest number.
    quint32 extHighest() const { return cycles + maxSeq; }
    // Packets counted since the count started, repeats included.
    quint32 received() const { return count; }
    quint32 expected() const { return isStarted ? extHighest() - baseSeq + 1 : 0; }
    // Expected less received; repeats can make it negative.
    qint64 lost() const { return qint64(expected()) - qint64(count); }
    // The lost count as the reports carry it: 0 at the least, at most
    // 0x7FFFFF.
    quint32 lostClamped() const;

    // Whether a packet with this result is passed on.
    static bool delivered(Result r) { return r == First || r == InOrder || r == Late; }

    bool isStarted;
    quint16 maxSeq;
    quint32 cycles;
    quint32 baseSeq;
    quint32 badSeq; // 0 = none; else the number + 1 that would confirm a restart
    quint32 count;
};

#endif // TRTPSEQ_H
