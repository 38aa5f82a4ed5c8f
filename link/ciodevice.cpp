/*
 * Moves Ethernet frames between the network stack and a device thread through two queues: reads
 * drain one, writes fill the other, and the subclass serves the far ends from its run().
 */
#include "link/ciodevice.h"

#include "link/tfifo.h"

CIODevice::CIODevice(int receiveSize, int sendSize)
    : QThread(nullptr)
    , rxQueue(new TFifo(receiveSize, true))
    , txQueue(new TFifo(sendSize, true))
    , macAddr{0x02, 0x1A, 0x7C, 0x33, 0x00, 0x01}
{
}

CIODevice::~CIODevice()
{
    delete rxQueue;
    delete txQueue;
}

int CIODevice::read(void *buf, quint16 max, int timeoutMs)
{
    if (!buf || max == 0)
        return 0;
    return rxQueue->read(buf, max, timeoutMs);
}

int CIODevice::write(const void *frame, quint16 len, int timeoutMs)
{
    if (!frame || len == 0)
        return 0;
    return txQueue->write(frame, len, timeoutMs);
}

int CIODevice::available()
{
    return rxQueue->available();
}

bool CIODevice::waitFinished(unsigned long ms)
{
    return join.wait(ms);
}

TThreadJoin::TThreadJoin(QThread *t)
    : thread(t)
{
    // The direct connection runs the lambda in the finishing thread itself, so its release store
    // pairs with the acquire load made after a successful wait.
    QObject::connect(t, &QThread::finished, t, [this] { done.store(true, std::memory_order_release); },
                     Qt::DirectConnection);
}

bool TThreadJoin::wait(unsigned long ms)
{
    const bool ok = thread->wait(ms);
    if (ok)
        (void)done.load(std::memory_order_acquire);
    return ok;
}
