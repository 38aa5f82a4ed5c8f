/*
 * Carries the link over a TCP control thread and an RTP thread, both started in the constructor,
 * while the timers are made later in open(). Signals from the two threads land in slots that take
 * the mutex, drain the source and feed the base class. A connected control channel starts the
 * login timer; a lost one drops the RTP session, clears the state flags and schedules a reconnect.
 * Incoming control messages rearm the keep-alive timer, whose unanswered expiries end the
 * connection. close() undoes all this in a fixed order, and the slots then find null pointers and
 * return.
 */
#include "link/tlinkthreadremote.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <mutex>
#include <QTimer>
#include <cstring>

#include "link/tnetrtpthread.h"
#include "link/tnettcpthread.h"

namespace {

QString dotted(quint32 addr)
{
    return QHostAddress(addr).toString();
}

// Guards currentTimings, which is shared by all objects of the class and read or replaced as a
// whole copy.
std::mutex timingsLock;
TLinkThreadRemote::Timings currentTimings;

} // namespace

TLinkThreadRemote::Timings TLinkThreadRemote::timings()
{
    std::lock_guard<std::mutex> lock(timingsLock);
    return currentTimings;
}

void TLinkThreadRemote::setTimings(const Timings &t)
{
    std::lock_guard<std::mutex> lock(timingsLock);
    currentTimings = t;
}

TLinkThreadRemote::TLinkThreadRemote(int mode, const TLinkRemoteCfg &c)
    : TLinkThread(mode)
{
    std::memcpy(&cfg, &c, sizeof(cfg));
    // A snapshot: a later setTimings() affects only link objects constructed after it.
    times = timings();
    // Narrowed to 16 bits, so a reply time must not exceed 65535 ms.
    replyTimeout = quint16(times.replyMs);
    local = dotted(cfg.localAddr);
    if (cfg.addressing == LinkAddrByName) {
        const char *name = cfg.controllerName;
        int n = 0;
        // The name may fill all 16 bytes without a terminating zero, so the scan is bounded and
        // the length is passed on explicitly.
        while (n < 16 && name[n] != 0)
            ++n;
        host = QString::fromLatin1(name, n);
    } else {
        host = dotted(cfg.controllerAddr);
    }

    tcp = new TNetTcpThread(local, host, cfg.port);
    connect(tcp, &TNetTcpThread::sgMessage, this, &TLinkThreadRemote::slTcpMessage);
    connect(tcp, &TNetTcpThread::sgConnect, this, &TLinkThreadRemote::slTcpConnect);
    connect(tcp, &TNetTcpThread::sgReceive, this, &TLinkThreadRemote::slTcpReceive);
    tcp->start(QThread::NormalPriority);

    rtp = new TNetRtpThread(local, 0);
    connect(rtp, &TNetRtpThread::sgConnect, this, &TLinkThreadRemote::slRtpConnect);
    rtp->start(QThread::HighPriority);
}

TLinkThreadRemote::~TLinkThreadRemote()
{
    // Waits until run() has let go of its lock, so that the pointers tested below are no longer
    // being changed by close().
    waitRunEnd();
    // Normally ended and deleted by close(); this covers a thread object that
    // never ran.
    if (tcp) {
        tcp->quit();
        tcp->wait();
        delete tcp;
    }
    if (rtp) {
        rtp->quit();
        rtp->wait();
        delete rtp;
    }
}

// The timers get this object as parent and are single-shot: each expiry must be rearmed
// explicitly, which lets the slots choose the next delay.
void TLinkThreadRemote::open()
{
    keepAliveTimer = new QTimer(this);
    keepAliveTimer->setSingleShot(true);
    connect(keepAliveTimer, &QTimer::timeout, this, &TLinkThreadRemote::slTmrKeepAlive);
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    reconnectTimer->setInterval(times.reconnectFailedMs);
    connect(reconnectTimer, &QTimer::timeout, this, &TLinkThreadRemote::slTmrConnect);
}

bool TLinkThreadRemote::write(const void *msg, quint16 len)
{
    // True only when the whole message was taken; a short write is reported as a failure.
    return tcp && tcp->write(msg, len) == len;
}

quint16 TLinkThreadRemote::read(void *buf, quint16 max, int timeoutMs)
{
    return tcp ? tcp->read(buf, max, timeoutMs) : 0;
}

bool TLinkThreadRemote::isTcpUp()
{
    return tcp && tcp->isConnected();
}

// Refills the tick count as well, so the next connection starts with its full allowance of
// unanswered keep-alives.
void TLinkThreadRemote::stopKeepAlive()
{
    if (keepAliveTimer)
        keepAliveTimer->stop();
    keepAliveTicks = KeepAliveSteps;
}

// Takes no lock itself: slTcpConnect() calls it with the mutex held, and locking a std::mutex
// twice in one thread would hang. Needs rtp to be valid, so close() calls it before deleting that
// thread.
void TLinkThreadRemote::dropRtpSession()
{
    // What came before the stop is delivered; what the stop found missing
    // is counted before the session goes.
    takeRtpData();
    rtp->stopChannel(rtpChannel);
    takeRtpData();
    QString text;
    while (rtp->readMessage(rtpChannel, text))
        putMessage(text);
    rtp->deleteChannel(rtpChannel);
}

// Handles three cases: a change to up, a change to down, and a failed attempt, where the state was
// down and still is. The last must restart the timer too, or retries would end after the first
// failure.
void TLinkThreadRemote::slTcpConnect()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!tcp)
        return;
    const bool up = tcp->isConnected();
    if (up != tcpUp.load()) {
        tcpUp = up;
        stopKeepAlive();
        if (up) {
            if (reconnectTimer)
                reconnectTimer->stop();
            // The login runs from the timer and not from here, so this slot returns and frees the
            // mutex first.
            if (loginTimer)
                loginTimer->start(50);
        } else {
            // Done before the link is reported down, so that the last stream data and losses are
            // still passed on.
            dropRtpSession();
            rtpUp = false;
            authOk = false;
            setLinkState(false);
            // A lost connection and a failed attempt use separate delays; the value given here
            // replaces the timer's interval.
            if (reconnectTimer)
                reconnectTimer->start(times.reconnectLostMs);
        }
        // Listeners belong to one session; setRtpParams() connects them again for the next.
        disconnect(rtp, &TNetRtpThread::sgReceive, this, &TLinkThreadRemote::slRtpReceive);
        disconnect(rtp, &TNetRtpThread::sgMessage, this, &TLinkThreadRemote::slRtpMessage);
    } else if (!up) {
        // An attempt that did not connect.
        if (reconnectTimer)
            reconnectTimer->start(times.reconnectFailedMs);
    }
}

void TLinkThreadRemote::slTmrConnect()
{
    std::lock_guard<std::mutex> lock(mutex);
    // Only asks for another attempt; its outcome comes back through slTcpConnect().
    if (tcp)
        tcp->setRunning(true);
}

void TLinkThreadRemote::slTcpMessage()
{
    std::lock_guard<std::mutex> lock(mutex);
    QString text;
    while (tcp && tcp->readMessage(text))
        putMessage(text);
}

void TLinkThreadRemote::slTcpReceive()
{
    std::lock_guard<std::mutex> lock(mutex);
    quint8 buf[LinkMaxMessage];
    for (;;) {
        const quint16 n = tcp ? tcp->read(buf, LinkMaxMessage, 0) : 0;
        if (n == 0)
            break;
        // Any message proves the peer alive, so the long first delay and the full tick count are
        // restored before it is handled.
        if (keepAliveTimer) {
            keepAliveTimer->start(times.keepAliveFirstMs);
            keepAliveTicks = KeepAliveSteps;
        }
        onTcpData(buf, n);
    }
}

// Sends a keep-alive on each expiry and counts down. Were KeepAliveSteps 3, the first two expiries
// would send and rearm with the shorter-cycle delay keepAliveNextMs, and the third would send and
// then stop the connection. A message received in between resets the count in slTcpReceive().
void TLinkThreadRemote::slTmrKeepAlive()
{
    std::lock_guard<std::mutex> lock(mutex);
    sendKeepAlive();
    if (keepAliveTicks != 0) {
        --keepAliveTicks;
        if (keepAliveTicks == 0) {
            if (tcp)
                tcp->setRunning(false);
        } else if (keepAliveTimer) {
            keepAliveTimer->start(times.keepAliveNextMs);
        }
    }
}

void TLinkThreadRemote::getRtpParams(TRtpParams &own)
{
    // Stays zero when no channel can be added, and SSRC 0 tells the caller that there is no
    // session.
    std::memset(&own, 0, sizeof(own));
    // A new session for every set-up: the SSRC reported is always that of
    // the session just made.
    if (!rtp->addChannel(rtpChannel, quint8(96 + rtpChannel)))
        return;
    quint8 pt = 0;
    quint32 ssrc = 0;
    rtp->localParams(rtpChannel, &pt, &ssrc);
    own.ssrc = ssrc;
    own.payloadType = pt;
}

void TLinkThreadRemote::setRtpParams(const TRtpParams &peer)
{
    const QString peerAddr = tcp->peerAddress();
    // Listen before the session starts: its first lines and datagrams can
    // come before this thread would get to connecting afterwards, and a
    // signal sent to nobody would leave them waiting for the next one.
    connect(rtp, &TNetRtpThread::sgReceive, this, &TLinkThreadRemote::slRtpReceive, Qt::UniqueConnection);
    connect(rtp, &TNetRtpThread::sgMessage, this, &TLinkThreadRemote::slRtpMessage, Qt::UniqueConnection);
    // On failure the listeners are taken off again, and the log line shows a dash when the peer
    // address is empty.
    if (!rtp->startChannel(rtpChannel, peerAddr, peer.ssrc, cfg.port, peer.payloadType)) {
        disconnect(rtp, &TNetRtpThread::sgReceive, this, &TLinkThreadRemote::slRtpReceive);
        disconnect(rtp, &TNetRtpThread::sgMessage, this, &TLinkThreadRemote::slRtpMessage);
        putMessage(QStringLiteral("RTP->") + tr("Ошибка подключения") + QStringLiteral(" RTP: ")
                   + QStringLiteral("SSRC=") + QString::number(peer.ssrc) + QStringLiteral(" ")
                   + (peerAddr.isEmpty() ? QStringLiteral("-") : peerAddr));
    }
}

void TLinkThreadRemote::slRtpConnect()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!rtp)
        return;
    const bool c = rtp->isConnected(rtpChannel);
    if (c != rtpUp.load()) {
        rtpUp = c;
        // The link counts as up only with control channel, login and RTP all in place. Losing RTP
        // alone clears rtpUp here but does not take the link down.
        if (tcpUp.load() && authOk.load() && c)
            setLinkState(true);
    }
}

void TLinkThreadRemote::slRtpReceive()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!rtp)
        return;
    takeRtpData();
}

// Expects the caller to have checked rtp and to hold the mutex where one is needed. Data is
// drained first and the losses are collected afterwards.
void TLinkThreadRemote::takeRtpData()
{
    quint8 buf[LinkMaxMessage];
    for (;;) {
        const int n = rtp->read(rtpChannel, buf, LinkMaxMessage);
        if (n <= 0)
            break;
        onRtpData(buf, n);
    }
    static_assert(TRtpLoss::UnknownHead == LinkModUnknown, "one mark for a module not known");
    for (const TRtpLoss &l : rtp->takeLosses(rtpChannel)) {
        // A reason that matches none of the three named ones is counted as a full queue.
        const int reason = l.reason == TRtpLoss::Missing   ? LossMissing
                           : l.reason == TRtpLoss::TooLong ? LossTooLong
                           : l.reason == TRtpLoss::Refused ? LossRefused
                                                           : LossQueueFull;
        countLoss(l.head, reason, l.count);
    }
}

void TLinkThreadRemote::slRtpMessage()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!rtp)
        return;
    QString text;
    while (rtp->readMessage(rtpChannel, text))
        putMessage(text);
}

// Timers go first, so that no reconnect or keep-alive can fire during the shutdown. Calling it
// again is harmless, as a null tcp ends it early.
void TLinkThreadRemote::close()
{
    if (keepAliveTimer) {
        keepAliveTimer->stop();
        keepAliveTimer->disconnect(this);
        delete keepAliveTimer;
        keepAliveTimer = nullptr;
    }
    if (reconnectTimer) {
        reconnectTimer->stop();
        reconnectTimer->disconnect(this);
        delete reconnectTimer;
        reconnectTimer = nullptr;
    }
    if (!tcp)
        return;
    // From here on no slot reports changes, which is why the wait below polls the connection state
    // itself.
    tcp->disconnect(this);
    rtp->disconnect(this);
    tcp->setRunning(false);
    if (tcpUp.load()) {
        QElapsedTimer clock;
        clock.start();
        // Gives the connection up to about CloseWaitMs to end, checked every 50 ms; after that the
        // thread is told to quit regardless.
        while (tcp->isConnected() && clock.elapsed() < CloseWaitMs)
            QThread::msleep(50);
        tcpUp = false;
        setLinkState(false);
    }
    tcp->quit();
    tcp->wait();
    delete tcp;
    tcp = nullptr;
    // Needs the RTP thread still running, so it comes before quit(); remaining data, losses and
    // log lines are collected here.
    dropRtpSession();
    rtp->quit();
    rtp->wait();
    delete rtp;
    rtp = nullptr;
}
