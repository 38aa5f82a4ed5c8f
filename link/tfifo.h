#ifndef TFIFO_H
#define TFIFO_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <condition_variable>
#include <mutex>

// Counting semaphore of the queues (free and used bytes). Built on the
// standard mutex and condition variable so that thread checkers see every
// hand-over between writer and reader.
class TFifoCount
{
public:
    explicit TFifoCount(int n) : value(n) {}
    // Takes n within timeoutMs (0 or less: no wait); false when it could not.
    bool tryAcquire(int n, int timeoutMs);
    // Takes n, waiting as long as needed (only for counts known to come).
    void acquire(int n);
    void release(int n);
    int available();

private:
    std::mutex m;
    std::condition_variable cv;
    int value;
};

// Thread-safe ring buffer of a fixed size, either of whole packets (each with
// a 32-bit little-endian length prefix) or of a plain byte stream. One writer
// and one reader may work at the same time; writers serialise on the write
// mutex, readers on the read mutex, and the two meet only in the free/used
// semaphores. sgData() is emitted in the writer's thread after every write.
class TFifo : public QObject
{
    Q_OBJECT

public:
    TFifo(int size, bool packet);
    ~TFifo() override;

    // All or nothing: returns len, or 0 when nothing was written (len 0 or
    // less, or no room within timeoutMs; 0 means no wait). Emits sgData()
    // after every call.
    int write(const void *data, int len, int timeoutMs);
    // Bytes read. Packet mode: one packet; a packet longer than `max` is
    // skipped (gone) and 0 is returned. Byte mode: up to `max` bytes.
    int read(void *buf, int max, int timeoutMs);

    // Bytes in use; in packet mode 0 while 4 or fewer are in use.
    int available();
    // Bytes in use less one prefix in packet mode (0 while fewer than 5).
    int dataSize();
    // Bytes in use, prefixes included.
    int usedBytes();
    int capacity() const { return size; }
    void clear();
    // Switches the mode; when it changes the ring is emptied.
    void setPacketMode(bool on);
    bool isPacketMode();

signals:
    void sgData();

private:
    void copyIn(const void *src, int len);
    void copyOut(void *dst, int len);
    void skip(int len);
    void clearLocked();

    bool packet;
    std::mutex writeMutex;
    std::mutex readMutex;
    const int size;
    TFifoCount freeBytes;
    TFifoCount usedBytesSem;
    int readPos = 0;
    int writePos = 0;
    quint8 *buffer;
};

// Thread-safe queue of whole messages, bounded by their total size. Never
// blocks. sgData() is emitted for every non-empty message put, accepted or not.
class TFifoByteArray : public QObject
{
    Q_OBJECT

public:
    explicit TFifoByteArray(int capacity);

    // False, and the queue unchanged, when the message does not fit. An
    // empty message is accepted and dropped, without a signal.
    bool put(const QByteArray &msg);
    // Oldest message; false when the queue is empty.
    bool get(QByteArray &out);
    void clear();

signals:
    void sgData();

private:
    std::mutex mutex;
    QList<QByteArray> list;
    int freeBytes;  // bytes that may still be put
    int usedBytes;  // bytes of the messages held
};

#endif // TFIFO_H
