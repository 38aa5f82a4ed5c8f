#ifndef CIODEVICE_H
#define CIODEVICE_H

#include <QThread>
#include <atomic>
#include <climits>

#include "link/stack/nwstack.h"

class TFifo;

// Marks the end of a QThread in a way race checkers can follow. QThread::wait
// waits on Qt's own (uninstrumented) primitives, so without it everything the
// thread did looks unordered with what the waiter does afterwards. The mark
// is set from the thread's finished() signal, which the thread emits after
// run() has returned.
class TThreadJoin
{
public:
    explicit TThreadJoin(QThread *t);
    // QThread::wait, then picks up the mark.
    bool wait(unsigned long ms = ULONG_MAX);

private:
    QThread *thread;
    std::atomic<bool> done{false};
};

// Frame device of the local link: a thread with a receive queue and a send
// queue (one Ethernet frame per entry), an up flag and a MAC address. The
// in-program stack reads and writes frames through the NwDevice operations
// from the network thread; the device thread serves the other side of the
// queues. Each subclass runs its own event loop in run().
class CIODevice : public QThread, public NwDevice
{
    Q_OBJECT

public:
    enum SignalCode : quint32 {
        StatusChanged = 0, // read isUp()
        FrameReceived = 1, // a frame was put into the receive queue
        FrameTaken = 2     // a frame was taken from the send queue
    };

    CIODevice(int receiveSize, int sendSize);
    ~CIODevice() override;

    // One frame from the receive queue, waiting up to timeoutMs (0: no wait);
    // 0 when none, or when the frame is longer than max (it is discarded).
    int read(void *buf, quint16 max, int timeoutMs) override;
    // One frame into the send queue, waiting up to timeoutMs for room; the
    // length, or 0 when it did not fit.
    int write(const void *frame, quint16 len, int timeoutMs) override;
    // Bytes waiting in the receive queue (0 when less than one whole entry).
    int available() override;
    bool isUp() const override { return up.load(std::memory_order_acquire); }

    // QThread::wait, then makes everything the thread did before the end of
    // its run() visible to the caller in a way race checkers can follow
    // (Qt's own wait is invisible to them).
    bool waitFinished(unsigned long ms = ULONG_MAX);
    const quint8 *mac() const override { return macAddr; }

signals:
    void signal(quint32 code);

protected:
    void setUp(bool on) { up.store(on, std::memory_order_release); }

    // The queues live as long as the device object, so the network thread
    // may still call read/write/available while the device thread ends.
    TFifo *rxQueue;
    TFifo *txQueue;

private:
    std::atomic<bool> up{false};
    TThreadJoin join{this};
    quint8 macAddr[6];
};

#endif // CIODEVICE_H
