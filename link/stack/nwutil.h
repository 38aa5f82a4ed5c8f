#ifndef NWUTIL_H
#define NWUTIL_H

// Small shared pieces of the in-program stack: checksums, the smoothed
// estimator, the clocks and the byte FIFO of the TCP sessions. Byte order
// (big-endian on the wire, little-endian in the statistics records) comes
// with tbyteorder.h.

#include "source/math/tbyteorder.h"

#include <QDateTime>
#include <QtGlobal>

class NwPool;

// Exchanges the bytes of each 16-bit word of a buffer (n rounded up to words).
void nwSwap16(void *buf, quint16 n);

// Internet checksum (RFC 1071): start plus every big-endian word of the data,
// folded and complemented. 0 means the data (with their checksum) verify.
quint16 nwChecksum(quint32 start, const void *data, quint16 n);
// The pseudo-header start value of UDP/TCP checksums.
quint32 nwPseudoHeader(quint32 src, quint32 dst, quint8 protocol, quint16 length);
// CRC-16/USB with its two bytes exchanged.
quint16 nwCrc16Ffff(const void *data, quint16 n);
// CRC-16/XMODEM.
quint16 nwCrc16Xmodem(const void *data, quint16 n);
// Builds the CRC tables (also done on first use).
void nwCrcInit();

// Smoothed estimate: err = sample - mean8/8; mean8 += err; dev4 += |err| - dev4/4;
// returns mean8/8 + dev4.
quint32 nwSrtt(qint32 sample, qint32 &mean8, qint32 &dev4);

// The clock of every time stamp of the stack. Tests install their own; null
// restores the local date and time.
typedef QDateTime (*NwClock)();
void nwSetClock(NwClock clock);
QDateTime nwNow();
// Seconds of the day modulo 65536 in the high half, milliseconds x 65.6 in
// the low half.
quint32 nwTimeOfDay();
// NTP-style seconds and fraction of the local date and time.
void nwNtpTime(quint32 &seconds, quint32 &fraction);

// Byte ring buffer with a send index for retransmission.
class NwFifo
{
public:
    // Object, record and data from the pools; null when memory runs out.
    static NwFifo *create(NwPool *objectPool, NwPool *dataPool, quint16 size, bool averaging);

    void clear();
    quint16 free() const { return quint16(m_size - m_used); }
    // Drops n bytes (reduced to used, written back) from the read side; true
    // when the fill fell from above half to at most half.
    bool discard(quint16 &n);
    bool write(const void *data, quint16 n);
    void read(void *buf, quint16 &n);
    void peek(void *buf, quint16 &n) const;
    // Copies n bytes starting offset bytes behind the read index; n is reduced
    // to what is held there.
    void peekAt(quint16 offset, void *buf, quint16 &n) const;
    void readNext(void *buf, quint16 &n);
    quint16 peekU16() const;
    void rewindPeek();
    void unpeek(quint16 n);
    quint16 used() const { return m_used; }
    quint16 size() const { return m_size; }
    quint16 average() const { return m_average; }
    // Bytes between the read and send indexes.
    quint16 taken() const { return m_taken; }

private:
    quint16 m_size = 0;
    quint16 m_used = 0;
    quint16 m_write = 0;
    quint16 m_read = 0;
    quint16 m_send = 0;
    quint16 m_taken = 0;
    quint8 *m_data = nullptr;
    qint32 m_mean8 = 0;
    qint32 m_dev4 = 0;
    quint16 m_average = 0;
    bool m_averaging = false;
};

#endif // NWUTIL_H
