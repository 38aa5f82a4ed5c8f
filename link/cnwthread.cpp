#include "link/cnwthread.h"

#include <QTimer>
#include <cstring>

#include "link/ciodevice.h"
#include "link/stack/nwrtp.h"
#include "link/stack/nwtcp.h"
#include "link/tfifo.h"

class CNwThread::StackLock
{
public:
    explicit StackLock(CNwThread *t) : t(t)
    {
        t->mutex.lock();
        t->holder.store(QThread::currentThreadId(), std::memory_order_relaxed);
    }
    ~StackLock()
    {
        t->holder.store(nullptr, std::memory_order_relaxed);
        t->mutex.unlock();
    }

private:
    CNwThread *t;
};

namespace {

// Statistics kinds of the stack for the request commands 0 to 14 (-1: none;
// command 1 is the reset handled apart).
const int statisticsKind[15] = {1, -1, 3, 5, 7, 9, 11, 13, 15, 17, 16, 19, 18, 21, 20};

} // namespace

CNwThread::CNwThread(CIODevice *drv, CIODevice *lp)
    : QThread(nullptr)
    , driver(drv)
    , loop(lp)
    , tcpRxQueue(new TFifo(QueueSize, true))
    , tcpTxQueue(new TFifo(QueueSize, true))
    , rtpRxQueue(new TFifo(QueueSize, true))
    , rtpTxQueue(new TFifo(QueueSize, true))
    , join(new TThreadJoin(this))
{
    if (driver)
        connect(driver, &CIODevice::signal, this, &CNwThread::slDrv);
    if (loop)
        connect(loop, &CIODevice::signal, this, &CNwThread::slLoop);
    connect(this, &CNwThread::sgDrvSts, this, &CNwThread::slDrvSts);
    connect(this, &CNwThread::sgDrvRead, this, &CNwThread::slDrvRead);
    connect(this, &CNwThread::sgLoopSts, this, &CNwThread::slLoopSts);
    connect(this, &CNwThread::sgLoopRead, this, &CNwThread::slLoopRead);
    connect(this, &CNwThread::sgTcpRdy, this, &CNwThread::slTcpRdy);
    connect(this, &CNwThread::sgTcpRxp, this, &CNwThread::slTcpRxp);
    connect(this, &CNwThread::sgRtpRdy, this, &CNwThread::slRtpRdy);
    connect(this, &CNwThread::sgRtpRxp, this, &CNwThread::slRtpRxp);
    connect(tcpTxQueue, &TFifo::sgData, this, &CNwThread::slTcpSend);
    connect(rtpTxQueue, &TFifo::sgData, this, &CNwThread::slRtpSend);
    // The stack exists from here on, so the link thread's requests find it
    // even before this thread has started.
    stack = nwCreate(this, driver, loop);
    if (stack)
        stack->start();
    if (stack && stack->tcpSessions())
        stack->tcpSessions()->setAckHold(true);
    moveToThread(this);
}

CNwThread::~CNwThread()
{
    // A thread that never ran still holds its stack.
    nwDestroy(stack);
    stack = nullptr;
    // The queues outlive run(): the link thread may still look at them until
    // it has waited for this thread.
    delete tcpRxQueue;
    delete tcpTxQueue;
    delete rtpRxQueue;
    delete rtpTxQueue;
    delete join;
}

bool CNwThread::insideStackCall() const
{
    return holder.load(std::memory_order_relaxed) == QThread::currentThreadId();
}

bool CNwThread::waitFinished(unsigned long ms)
{
    return join->wait(ms);
}

void CNwThread::run()
{
    fastTimer = new QTimer;
    slowTimer = new QTimer;
    fastTimer->setInterval(FastTickMs);
    slowTimer->setInterval(SlowTickMs);
    connect(fastTimer, &QTimer::timeout, this, &CNwThread::slTmrFast);
    connect(slowTimer, &QTimer::timeout, this, &CNwThread::slTmrSlow);
    ackTimer = new QTimer;
    ackTimer->setSingleShot(true);
    ackTimer->setTimerType(Qt::PreciseTimer);
    ackTimer->setInterval(AckHoldMs);
    connect(ackTimer, &QTimer::timeout, this, [this] { sendHeldAck(); });
    fastTimer->start();
    slowTimer->start();
    slDrvSts();
    slLoopSts();

    exec();

    // Nothing reaches the link thread any more (finished() stays connected).
    disconnect(this, &CNwThread::sgMessage, nullptr, nullptr);
    disconnect(this, &CNwThread::sgTcpConnect, nullptr, nullptr);
    disconnect(this, &CNwThread::sgTcpReceive, nullptr, nullptr);
    disconnect(this, &CNwThread::sgRtpConnect, nullptr, nullptr);
    disconnect(this, &CNwThread::sgRtpReceive, nullptr, nullptr);
    fastTimer->stop();
    slowTimer->stop();
    ackTimer->stop();
    delete fastTimer;
    delete slowTimer;
    delete ackTimer;
    fastTimer = slowTimer = ackTimer = nullptr;
    if (driver)
        disconnect(driver, nullptr, this, nullptr);
    if (loop)
        disconnect(loop, nullptr, this, nullptr);
    disconnect(tcpTxQueue, nullptr, this, nullptr);
    disconnect(rtpTxQueue, nullptr, this, nullptr);
    {
        StackLock lock(this);
        nwDestroy(stack);
        stack = nullptr;
        tcpUp = false;
        rtpUp = false;
    }
    tcpRxQueue->clear();
    tcpTxQueue->clear();
    rtpRxQueue->clear();
    rtpTxQueue->clear();
}

void CNwThread::log(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(messageMutex);
        messages.append(text);
    }
    emit sgMessage();
}

bool CNwThread::readMessage(QString &text)
{
    std::lock_guard<std::mutex> lock(messageMutex);
    if (messages.isEmpty())
        return false;
    text = QStringLiteral("HDLC->") + messages.takeFirst();
    return true;
}

// ------------------------------------------------------------ device signals

void CNwThread::slDrv(quint32 code)
{
    if (code == CIODevice::StatusChanged)
        emit sgDrvSts();
    else if (code == CIODevice::FrameReceived)
        emit sgDrvRead();
}

void CNwThread::slLoop(quint32 code)
{
    if (code == CIODevice::StatusChanged)
        emit sgLoopSts();
    else if (code == CIODevice::FrameReceived)
        emit sgLoopRead();
}

void CNwThread::slDrvSts()
{
    StackLock lock(this);
    if (driver && driver->isUp())
        log(tr("Устанавливается соединение c контроллером"));
    if (stack)
        stack->driverStatus();
}

void CNwThread::slLoopSts()
{
    StackLock lock(this);
    if (stack)
        stack->loopStatus();
}

void CNwThread::slDrvRead()
{
    StackLock lock(this);
    if (stack)
        stack->driverRead();
    holdAck();
}

// Under the mutex, on this thread: a pushed reply whose acknowledgement the
// session holds back gets it by the host's next request or, failing that,
// when the hold ends.
void CNwThread::holdAck()
{
    NwTcp *tcp = stack ? stack->tcpSessions() : nullptr;
    if (ackTimer && tcp && tcp->holdsAck() && !ackTimer->isActive())
        ackTimer->start();
}

void CNwThread::sendHeldAck()
{
    StackLock lock(this);
    if (stack && stack->tcpSessions())
        stack->tcpSessions()->sendHeldAcks();
}

void CNwThread::slLoopRead()
{
    StackLock lock(this);
    if (stack)
        stack->loopRead();
}

void CNwThread::slTmrFast()
{
    StackLock lock(this);
    if (stack)
        stack->fastTick();
}

void CNwThread::slTmrSlow()
{
    StackLock lock(this);
    if (stack)
        stack->slowTick();
}

// ------------------------------------------------------------------- upcalls

void CNwThread::tcpState(quint8 iface, quint8 session)
{
    if (iface == Interface && session == ControlSession)
        emit sgTcpRdy();
}

void CNwThread::tcpReceived(quint8 iface, quint8 session)
{
    if (iface == Interface && session == ControlSession)
        emit sgTcpRxp();
}

void CNwThread::rtpReady(quint8 iface, quint8 channel)
{
    if (iface == Interface && channel == StreamChannel)
        emit sgRtpRdy();
}

void CNwThread::rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len)
{
    if (iface != Interface || channel != StreamChannel || !data || len == 0)
        return;
    rtpRxQueue->write(data, len, 0);
    emit sgRtpRxp();
}

// The upcall slots run inside the stack call that raised the upcall (which
// holds the mutex) when that call was made on this thread; an upcall raised
// during a call from another thread reaches them queued, after that call has
// returned, and they then take the mutex themselves.

void CNwThread::slTcpRdy()
{
    if (insideStackCall()) {
        tcpReady();
    } else {
        StackLock lock(this);
        tcpReady();
    }
}

void CNwThread::tcpReady()
{
    if (!stack)
        return;
    NwTcp *tcp = stack->tcpSessions();
    const bool up = tcp && tcp->isConnected(Interface, ControlSession);
    if (up == tcpUp.load())
        return;
    tcpUp = up;
    tcpTxQueue->clear();
    tcpRxQueue->clear();
    rtpRxQueue->clear();
    rtpTxQueue->clear();
    log(up ? tr("Установлено TCP соединение c контроллером") : tr("Закрыто TCP соединение c контроллером"));
    emit sgTcpConnect();
}

void CNwThread::slTcpRxp()
{
    if (insideStackCall()) {
        tcpReceive();
    } else {
        StackLock lock(this);
        tcpReceive();
    }
}

void CNwThread::tcpReceive()
{
    if (!stack)
        return;
    quint8 buf[2 + NwTcp::MaxMessage];
    bool any = false;
    // Bounded: the session's receive FIFO holds at most this many messages.
    for (int i = 0; i < NwTcp::FifoSize; ++i) {
        if (!stack->tcpReadMessage(Interface, ControlSession, buf))
            break;
        quint16 n;
        std::memcpy(&n, buf, 2);
        if (n > NwTcp::MaxMessage)
            break;
        if (n > 0 && tcpRxQueue->write(buf + 2, n, 5) > 0)
            any = true;
    }
    if (any)
        emit sgTcpReceive();
}

void CNwThread::slRtpRdy()
{
    if (insideStackCall()) {
        rtpReadyCheck();
    } else {
        StackLock lock(this);
        rtpReadyCheck();
    }
}

void CNwThread::rtpReadyCheck()
{
    if (!stack)
        return;
    NwRtp *rtp = stack->rtp();
    const bool up = rtp && rtp->isConnected(Interface, StreamChannel);
    if (up == rtpUp.load())
        return;
    rtpUp = up;
    log(up ? tr("Установлено RTP соединение c контроллером") : tr("Закрыто RTP соединение c контроллером"));
    emit sgRtpConnect();
}

void CNwThread::slRtpRxp()
{
    emit sgRtpReceive();
}

// --------------------------------------------------------------- send queues

void CNwThread::slTcpSend()
{
    StackLock lock(this);
    quint8 msg[2 + MaxControl];
    while (tcpTxQueue->available() > 0) {
        const int n = tcpTxQueue->read(msg + 2, MaxControl, 0);
        if (n <= 0 || !tcpUp.load() || !stack)
            continue; // dropped
        const quint16 len = quint16(n);
        std::memcpy(msg, &len, 2);
        stack->tcpWriteMessage(Interface, ControlSession, msg);
    }
}

void CNwThread::slRtpSend()
{
    StackLock lock(this);
    quint8 msg[2 + MaxStream];
    while (rtpTxQueue->available() > 0) {
        const int n = rtpTxQueue->read(msg + 2, MaxStream, 0);
        if (n <= 0 || !stack)
            continue;
        const quint16 len = quint16(n);
        std::memcpy(msg, &len, 2);
        stack->rtpSend(Interface, StreamChannel, msg);
    }
}

// -------------------------------------------------------- local link thread

bool CNwThread::isTcpConnected()
{
    return tcpUp.load();
}

bool CNwThread::isRtpConnected()
{
    return rtpUp.load();
}

int CNwThread::tcpRead(void *buf, quint16 max, int timeoutMs)
{
    if (!tcpUp.load() || !buf || max == 0)
        return 0;
    return tcpRxQueue->read(buf, max, timeoutMs);
}

int CNwThread::tcpWrite(const void *msg, quint16 len)
{
    // The message goes straight into the session's send FIFO, so that one
    // the session cannot take is refused to the caller (whose request then
    // fails) instead of being lost silently behind a queue.
    if (!tcpUp.load() || !msg || len == 0 || len > MaxControl)
        return 0;
    quint8 buf[2 + MaxControl];
    std::memcpy(buf, &len, 2);
    std::memcpy(buf + 2, msg, len);
    // Room appears as the controller acknowledges: one more try after 5 ms,
    // with the stack free for the network thread in between.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt)
            QThread::msleep(5);
        StackLock lock(this);
        if (!stack || !tcpUp.load())
            return 0;
        NwTcp *tcp = stack->tcpSessions();
        if (!tcp || !tcp->isConnected(Interface, ControlSession))
            return 0;
        if (stack->tcpWriteMessage(Interface, ControlSession, buf))
            return len;
    }
    return 0;
}

int CNwThread::rtpRead(void *buf, int max)
{
    if (!buf || max <= 0)
        return 0;
    return rtpRxQueue->read(buf, max, 0);
}

int CNwThread::rtpWrite(const void *data, quint16 len)
{
    if (!data || len == 0 || len > MaxStream)
        return 0;
    return rtpTxQueue->write(data, len, 5);
}

void CNwThread::openRtp(bool on)
{
    StackLock lock(this);
    if (stack)
        stack->rtpOpen(Interface, StreamChannel, on);
}

void CNwThread::rtpParams(quint8 *pt, quint32 *ssrc)
{
    quint8 p = 0;
    quint32 s = 0;
    {
        StackLock lock(this);
        if (stack)
            stack->rtpLocal(Interface, StreamChannel, &p, &s);
    }
    if (pt)
        *pt = p;
    if (ssrc)
        *ssrc = s;
}

bool CNwThread::startRtp(quint32 peer, quint8 pt, quint32 ssrc)
{
    if (peer == 0 || ssrc == 0)
        return false;
    StackLock lock(this);
    if (!stack)
        return false;
    stack->rtpRemote(Interface, StreamChannel, peer, pt, ssrc);
    return true;
}

quint32 CNwThread::peerAddress()
{
    StackLock lock(this);
    return stack ? stack->tcpPeer(Interface, ControlSession) : 0;
}

bool CNwThread::stackCommand(quint8 command, quint8 index, void *data, quint16 &len, quint16 payloadLen)
{
    const quint16 room = len;
    len = 0;
    if (!data || command >= 15)
        return false;
    quint8 *buf = static_cast<quint8 *>(data);
    StackLock lock(this);
    if (!stack)
        return false;
    if (command == 1) {
        // The reset sent before polling the application, MAC, ARP, IP, UDP
        // and TCP records: each of those that can be reset is.
        static const quint8 resets[] = {0, 2, 6, 8, 10};
        quint16 dummy = 0;
        for (quint8 kind : resets)
            stack->statistics(kind, index, buf, room, &dummy);
        return true;
    }
    const int kind = statisticsKind[command];
    // The per-channel kinds name their session or channel in the first
    // payload byte: a request without it cannot be answered.
    if (kind >= 16 && kind <= 21 && (payloadLen < 1 || room < 1))
        return false;
    quint16 n = 0;
    if (!stack->statistics(quint8(kind), index, buf, room, &n))
        return false;
    len = qMin(n, room);
    return true;
}
