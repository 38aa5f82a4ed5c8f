/*
 * Returns each frame that fits its buffer from the send queue to the receive queue, on the
 * device's own event loop.
 */
#include "link/cloopthread.h"

#include "link/tfifo.h"
#include "link/tuartframe.h"

CLoopThread::CLoopThread(int receiveSize, int sendSize)
    : CIODevice(receiveSize, sendSize)
{
    connect(txQueue, &TFifo::sgData, this, &CLoopThread::slLoop);
    // Without this move the queued work of slLoop would run in the creating thread instead of
    // under exec() in run().
    moveToThread(this);
}

void CLoopThread::run()
{
    setUp(true);
    emit signal(StatusChanged);
    exec();
    disconnect(txQueue, nullptr, this, nullptr);
    setUp(false);
    rxQueue->clear();
    txQueue->clear();
}

void CLoopThread::slLoop()
{
    quint8 buf[UartLine::MaxData];
    while (txQueue->available() > 0) {
        // An entry longer than the buffer is discarded by the queue (0).
        const int n = txQueue->read(buf, sizeof buf, 0);
        emit signal(FrameTaken);
        if (n > 0 && isUp() && rxQueue->write(buf, n, 5) > 0)
            emit signal(FrameReceived);
    }
}
