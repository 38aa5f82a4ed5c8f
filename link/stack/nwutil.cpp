/*
 * Supplies the arithmetic, time and buffering that the stack's protocols share. The checksum
 * helpers work as a pair: the pseudo-header sum is the start value of nwChecksum(). The time
 * functions all read one replaceable clock. NwFifo is a ring in which readNext() moves a send
 * index ahead of the read index without freeing anything, so bytes can be sent again until
 * discard() or read() drops them. Its methods take no lock themselves.
 */
#include "link/stack/nwutil.h"

#include "link/stack/nwpool.h"
#include "link/stack/nwstack.h"
#include "source/math/tcrc.h"
#include "source/time/tlocalclock.h"

#include <QDate>
#include <QTime>

void nwSwap16(void *buf, quint16 n)
{
    quint8 *p = static_cast<quint8 *>(buf);
    // The condition amounts to i < n, so an odd n still exchanges a full last pair: n = 3 touches
    // bytes 0 to 3, and the buffer must have that extra byte.
    for (quint32 i = 0; i + 1 < quint32(n) + 1; i += 2) {
        quint8 t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

quint16 nwChecksum(quint32 start, const void *data, quint16 n)
{
    const quint8 *p = static_cast<const quint8 *>(data);
    quint64 sum = start;
    quint32 i = 0;
    for (; i + 1 < n; i += 2)
        sum += loadBe16(p + i);
    // An odd last byte is the high half of a word padded with zero: 0xAB adds 0xAB00.
    if (i < n)
        sum += quint32(p[i] << 8);
    // One fold can carry again: 0x1FFFF becomes 0x10000 and only then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

quint32 nwPseudoHeader(quint32 src, quint32 dst, quint8 protocol, quint16 length)
{
    // Left unfolded: six small terms cannot overflow 32 bits, and nwChecksum() folds the total.
    return (src >> 16) + (src & 0xFFFF) + (dst >> 16) + (dst & 0xFFFF) + protocol + length;
}

namespace {
// The CRC tables are built once, on first use, safely against concurrent
// first use (a function-local static).
const TCrc &crc()
{
    static const TCrc table;
    return table;
}

QDateTime systemClock() { return TLocalClock::now(); }
NwClock currentClock = systemClock;
} // namespace

void nwCrcInit()
{
    crc();
}

quint16 nwCrc16Ffff(const void *data, quint16 n)
{
    return crc().calc(data, n);
}

quint16 nwCrc16Xmodem(const void *data, quint16 n)
{
    return crc().calcXmodem(data, n);
}

// mean8 holds eight times the mean and dev4 four times the deviation, which keeps fractions in
// integers. With mean8 = 800, dev4 = 40 and sample 120, err is 20, mean8 becomes 820, dev4 becomes
// 50 and the result is 102 + 50 = 152.
quint32 nwSrtt(qint32 sample, qint32 &mean8, qint32 &dev4)
{
    qint32 err = sample - (mean8 >> 3);
    mean8 += err;
    dev4 += (err < 0 ? -err : err) - (dev4 >> 2);
    return quint32((mean8 >> 3) + dev4);
}

void nwSetClock(NwClock clock)
{
    currentClock = clock ? clock : systemClock;
}

QDateTime nwNow()
{
    return currentClock();
}

quint32 nwTimeOfDay()
{
    QTime t = nwNow().time();
    quint32 secs = quint32(t.hour() * 3600 + t.minute() * 60 + t.second());
    // The largest value, 999 ms, gives 65534, so the fraction stays within its 16 bits.
    quint32 frac = quint32(t.msec()) * 656u / 10u;
    // The seconds wrap at 65536 on purpose: every user takes differences.
    return ((secs & 0xFFFFu) << 16) | (frac & 0xFFFFu);
}

void nwNtpTime(quint32 &seconds, quint32 &fraction)
{
    QDateTime now = nwNow();
    QTime t = now.time();
    QDate d = now.date();
    quint32 s = quint32(t.second()) + quint32(t.minute()) * 60u + quint32(t.hour()) * 3600u
        + quint32(d.day()) * 86400u + quint32(d.month()) * 2629743u
        + quint32(d.year() - 1900) * 31556926u;
    seconds = s;
    // Widened before the shift, as milliseconds times 2^32 need more than 32 bits; 500 ms gives
    // 0x80000000.
    fraction = quint32((quint64(t.msec()) << 32) / 1000u);
}

// ---------------------------------------------------------------- NwFifo

NwFifo *NwFifo::create(NwPool *objectPool, NwPool *dataPool, quint16 size, bool averaging)
{
    // Size 0 is refused because every index is taken modulo the size.
    if (!objectPool || !dataPool || size == 0)
        return nullptr;
    objectPool->lock();
    void *mem = objectPool->alloc(sizeof(NwFifo));
    objectPool->unlock();
    if (!mem)
        return nullptr;
    dataPool->lock();
    void *data = dataPool->alloc(size);
    dataPool->unlock();
    if (!data) {
        objectPool->lock();
        objectPool->release(mem);
        objectPool->unlock();
        return nullptr;
    }
    NwFifo *f = new (mem) NwFifo;
    f->m_size = size;
    f->m_data = static_cast<quint8 *>(data);
    f->m_averaging = averaging;
    return f;
}

void NwFifo::clear()
{
    m_used = m_write = m_read = m_send = 0;
    m_taken = 0;
    m_mean8 = m_dev4 = 0;
    m_average = 0;
}

bool NwFifo::discard(quint16 &n)
{
    if (n > m_used)
        n = m_used;
    bool wasAbove = m_used > m_size / 2;
    m_read = quint16((quint32(m_read) + n) % m_size);
    // Dropping more than was sent would leave the send index behind the read index, so it is
    // pulled along. Otherwise it stays put and only its distance shrinks.
    if (m_taken < n) {
        m_send = m_read;
        m_taken = 0;
    } else {
        m_taken = quint16(m_taken - n);
    }
    m_used = quint16(m_used - n);
    // True only on the crossing itself: with size 2048, going from 1500 to 900 used bytes reports
    // it, and a further discard does not.
    return wasAbove && m_used <= m_size / 2;
}

bool NwFifo::write(const void *data, quint16 n)
{
    // All or nothing: data that does not fit whole is refused and the ring stays unchanged.
    if (quint32(m_size) - m_used < n)
        return false;
    const quint8 *p = static_cast<const quint8 *>(data);
    quint16 first = quint16(qMin<quint32>(n, quint32(m_size) - m_write));
    nwHooks->copyFast(m_data + m_write, p, first);
    nwHooks->copyFast(m_data, p + first, quint16(n - first));
    m_write = quint16((quint32(m_write) + n) % m_size);
    m_used = quint16(m_used + n);
    if (m_averaging)
        m_average = quint16(nwSrtt(m_used, m_mean8, m_dev4));
    return true;
}

void NwFifo::peekAt(quint16 offset, void *buf, quint16 &n) const
{
    if (offset >= m_used) {
        n = 0;
        return;
    }
    // n is cut to what lies behind offset: with 10 bytes used, offset 8 and n = 4, the caller gets
    // 2.
    if (n > m_used - offset)
        n = quint16(m_used - offset);
    quint16 from = quint16((quint32(m_read) + offset) % m_size);
    quint8 *d = static_cast<quint8 *>(buf);
    quint16 first = quint16(qMin<quint32>(n, quint32(m_size) - from));
    nwHooks->copyFast(d, m_data + from, first);
    nwHooks->copyFast(d + first, m_data, quint16(n - first));
}

void NwFifo::peek(void *buf, quint16 &n) const
{
    peekAt(0, buf, n);
}

void NwFifo::read(void *buf, quint16 &n)
{
    peekAt(0, buf, n);
    m_read = quint16((quint32(m_read) + n) % m_size);
    m_used = quint16(m_used - n);
    if (m_taken < n) {
        m_send = m_read;
        m_taken = 0;
    } else {
        m_taken = quint16(m_taken - n);
    }
}

void NwFifo::readNext(void *buf, quint16 &n)
{
    peekAt(m_taken, buf, n);
    m_send = quint16((quint32(m_send) + n) % m_size);
    m_taken = quint16(m_taken + n);
}

quint16 NwFifo::peekU16() const
{
    // A length word with no data behind it yet counts as nothing to read. The word is taken at the
    // send index, so the check on n below covers the case where fewer than two bytes are left
    // there.
    if (m_used <= 2)
        return 0;
    quint8 b[2];
    quint16 n = 2;
    peekAt(m_taken, b, n);
    return n == 2 ? loadBe16(b) : 0;
}

void NwFifo::rewindPeek()
{
    m_send = m_read;
    m_taken = 0;
}

void NwFifo::unpeek(quint16 n)
{
    if (n > m_taken)
        n = m_taken;
    // The size is added first so that the unsigned difference cannot go below zero: send index 10
    // and n = 30 in a ring of 2048 give 2028.
    m_send = quint16((quint32(m_send) + m_size - n) % m_size);
    m_taken = quint16(m_taken - n);
}
