/*
 * Passes data between threads through two bounded queues. TFifo is a byte ring governed by two
 * counters: a writer takes free bytes, copies and then releases used bytes, while a reader does
 * the reverse. One mutex serialises writers and another readers, so one of each can work at the
 * same time. In packet mode a 4-byte little-endian length precedes each block, and blocks are read
 * whole. TFifoByteArray queues whole messages under a limit on their total bytes and does not wait
 * for space.
 */
#include "link/tfifo.h"

#include "source/math/tbyteorder.h"

#include <chrono>
#include <cstring>

using Lock = std::lock_guard<std::mutex>;

// Takes all n or nothing. A timeout of 0 or less tests once without waiting.
bool TFifoCount::tryAcquire(int n, int timeoutMs)
{
    std::unique_lock<std::mutex> l(m);
    if (timeoutMs <= 0) {
        if (value < n)
            return false;
    } else if (!cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return value >= n; })) {
        return false;
    }
    value -= n;
    return true;
}

void TFifoCount::acquire(int n)
{
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return value >= n; });
    value -= n;
}

void TFifoCount::release(int n)
{
    {
        Lock l(m);
        value += n;
    }
    // Waiters may need different amounts, so all are woken; waking just one could pick a thread
    // whose amount is still not there.
    cv.notify_all();
}

int TFifoCount::available()
{
    Lock l(m);
    return value;
}

TFifo::TFifo(int size, bool packet)
    : packet(packet), size(size > 0 ? size : 1), freeBytes(size > 0 ? size : 1), usedBytesSem(0),
      buffer(new quint8[size > 0 ? size : 1])
{
}

TFifo::~TFifo()
{
    delete[] buffer;
}

// Does not check for room: the caller must already hold len free bytes. With size 10, writePos 8
// and len 5, two bytes go to the end, three to the start, and writePos becomes 3.
void TFifo::copyIn(const void *src, int len)
{
    const quint8 *s = static_cast<const quint8 *>(src);
    const int first = qMin(len, size - writePos);
    std::memcpy(buffer + writePos, s, size_t(first));
    if (first < len)
        std::memcpy(buffer, s + first, size_t(len - first));
    writePos = (writePos + len) % size;
}

void TFifo::copyOut(void *dst, int len)
{
    quint8 *d = static_cast<quint8 *>(dst);
    const int first = qMin(len, size - readPos);
    std::memcpy(d, buffer + readPos, size_t(first));
    if (first < len)
        std::memcpy(d + first, buffer, size_t(len - first));
    readPos = (readPos + len) % size;
}

void TFifo::skip(int len)
{
    readPos = (readPos + len) % size;
}

int TFifo::write(const void *data, int len, int timeoutMs)
{
    int written = 0;
    {
        // Held through the wait for space, so other writers queue behind this one. A reader needs
        // only readMutex and can still free the space.
        Lock lock(writeMutex);
        const int need = packet ? len + 4 : len;
        if (len > 0 && data && need <= size) {
            if (freeBytes.tryAcquire(need, qMax(timeoutMs, 0))) {
                if (packet) {
                    quint8 prefix[4];
                    storeLe32(prefix, quint32(len));
                    copyIn(prefix, 4);
                }
                copyIn(data, len);
                // Released after the copy and in one step, so a reader never sees a prefix without
                // its packet.
                usedBytesSem.release(need);
                written = len;
            }
        } else if (len > 0 && need > size && timeoutMs > 0) {
            // Can never fit: still honour the caller's wait before failing.
            freeBytes.tryAcquire(size + 1, timeoutMs);
        }
    }
    // Emitted after the mutex is released, because a directly connected slot may call available(),
    // which locks it again. It also fires when nothing was written.
    emit sgData();
    return written;
}

int TFifo::read(void *buf, int max, int timeoutMs)
{
    Lock lock(readMutex);
    if (max <= 0 || !buf)
        return 0;
    if (packet) {
        if (!usedBytesSem.tryAcquire(4, qMax(timeoutMs, 0)))
            return 0;
        quint8 prefix[4];
        copyOut(prefix, 4);
        const int l = int(loadLe32(prefix));
        // Packets are released whole, so their bytes are there already.
        usedBytesSem.acquire(l);
        int result = 0;
        // A packet larger than the caller's buffer is dropped whole and the result is 0, the same
        // as for a timeout.
        if (l > max) {
            skip(l);
        } else {
            copyOut(buf, l);
            result = l;
        }
        freeBytes.release(l + 4);
        return result;
    }
    if (!usedBytesSem.tryAcquire(1, qMax(timeoutMs, 0)))
        return 0;
    // The byte was taken only to wait for data; it goes back so that available() counts it. No
    // other reader can grab it while readMutex is held.
    usedBytesSem.release(1);
    const int n = qMin(max, usedBytesSem.available());
    copyOut(buf, n);
    usedBytesSem.acquire(n);
    freeBytes.release(n);
    return n;
}

// Both mutexes are needed, since a read in progress has already taken part of the count. Functions
// that need both lock writeMutex first; the reverse order could deadlock. In packet mode the
// result includes the length prefixes.
int TFifo::available()
{
    Lock w(writeMutex);
    Lock r(readMutex);
    const int n = usedBytesSem.available();
    return packet && n <= 4 ? 0 : n;
}

int TFifo::dataSize()
{
    Lock w(writeMutex);
    Lock r(readMutex);
    const int n = usedBytesSem.available();
    if (!packet)
        return n;
    return n < 5 ? 0 : n - 4;
}

int TFifo::usedBytes()
{
    Lock w(writeMutex);
    Lock r(readMutex);
    return usedBytesSem.available();
}

// Both mutexes must be held by the caller. Then the used count cannot change, and acquiring all of
// it does not block.
void TFifo::clearLocked()
{
    const int n = usedBytesSem.available();
    readPos = 0;
    writePos = 0;
    usedBytesSem.acquire(n);
    freeBytes.release(n);
}

void TFifo::clear()
{
    Lock w(writeMutex);
    Lock r(readMutex);
    clearLocked();
}

void TFifo::setPacketMode(bool on)
{
    Lock w(writeMutex);
    Lock r(readMutex);
    if (packet != on) {
        // Bytes stored in one mode cannot be parsed in the other, so a real change empties the
        // ring; setting the current mode keeps the data.
        clearLocked();
        packet = on;
    }
}

bool TFifo::isPacketMode()
{
    // One mutex is enough here, because setPacketMode() changes the flag while holding both.
    Lock w(writeMutex);
    return packet;
}

TFifoByteArray::TFifoByteArray(int capacity)
    : freeBytes(qMax(capacity, 0)), usedBytes(0)
{
}

bool TFifoByteArray::put(const QByteArray &msg)
{
    // An empty message reports success but is neither stored nor signalled.
    if (msg.isEmpty())
        return true;
    bool ok = false;
    {
        Lock lock(mutex);
        if (msg.size() <= freeBytes) {
            freeBytes -= msg.size();
            usedBytes += msg.size();
            list.append(msg);
            ok = true;
        }
    }
    // Sent outside the lock so that a directly connected slot can call get(); a refused message is
    // signalled too.
    emit sgData();
    return ok;
}

bool TFifoByteArray::get(QByteArray &out)
{
    Lock lock(mutex);
    if (list.isEmpty())
        return false;
    out = list.takeFirst();
    usedBytes -= out.size();
    freeBytes += out.size();
    return true;
}

void TFifoByteArray::clear()
{
    Lock lock(mutex);
    freeBytes += usedBytes;
    usedBytes = 0;
    list.clear();
}
