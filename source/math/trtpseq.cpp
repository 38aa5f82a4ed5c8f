/*
 * Sorts each sequence number by its 16-bit distance ahead of the highest one seen and keeps the
 * counts behind the loss figure.
 */
#include "source/math/trtpseq.h"

void TRtpSeq::reset()
{
    isStarted = false;
    maxSeq = 0;
    cycles = 0;
    baseSeq = 0;
    badSeq = 0;
    count = 0;
}

TRtpSeq::Result TRtpSeq::update(quint16 seq)
{
    if (!isStarted) {
        reset();
        isStarted = true;
        baseSeq = seq;
        maxSeq = seq;
        count = 1;
        return First;
    }
    // Wraps modulo 65536. With 65534 as the highest, 2 gives 4 and is in order, adding a cycle;
    // 65530 gives 65532 and is late.
    const quint16 udelta = quint16(seq - maxSeq);
    if (udelta == 0) {
        ++count;
        return Repeat;
    }
    if (udelta < MaxDropout) {
        // In order, with a permissible gap.
        if (seq < maxSeq)
            cycles += 65536u;
        maxSeq = seq;
        ++count;
        return InOrder;
    }
    if (udelta <= 65536u - MaxMisorder) {
        // A very large jump: two packets in a row mean the sender restarted.
        if (badSeq != 0 && seq == quint16(badSeq - 1)) {
            // Clearing the flag sends the nested call into the first-packet branch, so it goes one
            // level deep.
            isStarted = false;
            return update(seq);
        }
        // The outer + 1 is done in 32 bits to keep 0 free for "none": after 65535 the stored value
        // is 1, and number 0 confirms.
        badSeq = quint32(quint16(seq + 1)) + 1;
        return Rejected;
    }
    ++count;
    return Late;
}

quint32 TRtpSeq::lostClamped() const
{
    const qint64 n = lost();
    if (n <= 0)
        return 0;
    return n > 0x7FFFFF ? 0x7FFFFFu : quint32(n);
}
