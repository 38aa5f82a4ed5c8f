/*
 * Carries the link over helper threads that are created in open() and destroyed in endTransport().
 * The network thread works on top of the serial driver and the loop device; its signals reach
 * slots here, which drain it and hand messages, stream data and log lines to the base class. The
 * control channel's state is mirrored in tcpUp, and a change goes on to tcpStateChanged(). The RTP
 * slots listen from setRtpParams() until the next control change. A null nw means there is no
 * transport, so it is tested before each use.
 */
#include "link/tlinkthreadlocal.h"

#include <cstring>

#include "link/cloopthread.h"
#include "link/cnwthread.h"
#include "link/tuartframe.h"
#include "link/tuartthread.h"
#include "source/math/fields.h"

TLinkThreadLocal::TLinkThreadLocal(int mode, const char *portNameField)
    : TLinkThread(mode)
    , join(new TThreadJoin(this))
{
    // A null field leaves the name empty, and open() then starts no serial driver.
    if (portNameField)
        portName = strFromField(portNameField, 32);
    replyTimeout = ReplyTimeoutMs;
}

TLinkThreadLocal::~TLinkThreadLocal()
{
    // Normally ended by close(); this covers a thread object that never ran.
    endTransport();
    delete join;
}

bool TLinkThreadLocal::waitFinished(unsigned long ms)
{
    return join->wait(ms);
}

// Creation follows dependency: the network thread is handed the other two, so they are started
// first. Without a port name uart stays null and is passed on as null.
void TLinkThreadLocal::open()
{
    if (!portName.isEmpty()) {
        uart = new TUartThread(portName, 0);
        connect(uart, &TUartThread::sgMessage, this, &TLinkThreadLocal::slMes);
        uart->start(QThread::NormalPriority);
    }
    loop = new CLoopThread(LoopQueueSize, LoopQueueSize);
    loop->start(QThread::NormalPriority);

    nw = new CNwThread(uart, loop);
    connect(nw, &CNwThread::sgMessage, this, &TLinkThreadLocal::slMessage);
    connect(nw, &CNwThread::sgTcpConnect, this, &TLinkThreadLocal::slTcpConnect);
    connect(nw, &CNwThread::sgTcpReceive, this, &TLinkThreadLocal::slTcpReceive);
    nw->start(QThread::HighPriority);
}

void TLinkThreadLocal::close()
{
    if (nw)
        setLinkState(false);
    endTransport();
}

// Tears down in reverse order of need: nw was given the other two and must be gone before they are
// deleted. The pointers are nulled, so a second call, as from the destructor after close(), does
// nothing.
void TLinkThreadLocal::endTransport()
{
    if (nw) {
        nw->disconnect(this);
        nw->quit();
        nw->waitFinished();
        delete nw;
        nw = nullptr;
    }
    if (uart) {
        uart->disconnect(this);
        uart->quit();
        uart->waitFinished();
        delete uart;
        uart = nullptr;
    }
    if (loop) {
        loop->disconnect(this);
        loop->quit();
        loop->waitFinished();
        delete loop;
        loop = nullptr;
    }
}

bool TLinkThreadLocal::write(const void *msg, quint16 len)
{
    // A partly accepted message counts as not queued.
    return nw && nw->tcpWrite(msg, len) == len;
}

quint16 TLinkThreadLocal::read(void *buf, quint16 max, int timeoutMs)
{
    if (!nw)
        return 0;
    const int n = nw->tcpRead(buf, max, timeoutMs);
    // The sign is tested before the cast, since -1 would become a length of 65535.
    return n > 0 ? quint16(n) : 0;
}

bool TLinkThreadLocal::isTcpUp()
{
    return nw && nw->isTcpConnected();
}

// Repeated signals without a change of state are ignored. tcpUp is updated before
// tcpStateChanged(), which relies on it.
void TLinkThreadLocal::slTcpConnect()
{
    if (!nw)
        return;
    const bool up = nw->isTcpConnected();
    if (up == tcpUp.load())
        return;
    tcpUp = up;
    if (!up)
        nw->openRtp(false);
    tcpStateChanged(up);
    disconnect(nw, &CNwThread::sgRtpConnect, this, &TLinkThreadLocal::slRtpConnect);
    disconnect(nw, &CNwThread::sgRtpReceive, this, &TLinkThreadLocal::slRtpReceive);
}

void TLinkThreadLocal::slTcpReceive()
{
    if (!nw)
        return;
    quint8 buf[LinkMaxMessage];
    int n;
    // Timeout 0 drains what is there without blocking the event loop.
    while ((n = nw->tcpRead(buf, sizeof buf, 0)) > 0)
        onTcpData(buf, n);
}

void TLinkThreadLocal::slRtpConnect()
{
    if (nw)
        rtpUp = nw->isRtpConnected();
}

void TLinkThreadLocal::slRtpReceive()
{
    if (!nw)
        return;
    quint8 buf[LinkMaxMessage];
    int n;
    while ((n = nw->rtpRead(buf, sizeof buf)) > 0)
        onRtpData(buf, n);
}

void TLinkThreadLocal::slMessage()
{
    if (!nw)
        return;
    QString text;
    while (nw->readMessage(text))
        putMessage(text);
}

void TLinkThreadLocal::getRtpParams(TRtpParams &own)
{
    // Zeroed first, so a missing network thread is reported as SSRC 0, meaning no session.
    std::memset(&own, 0, sizeof(own));
    if (!nw)
        return;
    nw->openRtp(true);
    quint8 pt = 0;
    quint32 ssrc = 0;
    nw->rtpParams(&pt, &ssrc);
    own.payloadType = pt;
    own.ssrc = ssrc;
}

void TLinkThreadLocal::setRtpParams(const TRtpParams &peer)
{
    if (!nw)
        return;
    // Listen before the channel starts: the network thread may report it
    // connected, or hand over its first packets, before this thread would
    // get to connecting afterwards.
    connect(nw, &CNwThread::sgRtpConnect, this, &TLinkThreadLocal::slRtpConnect, Qt::UniqueConnection);
    // Unique, because a repeated set-up with the listeners still in place would otherwise run the
    // slot twice per signal.
    connect(nw, &CNwThread::sgRtpReceive, this, &TLinkThreadLocal::slRtpReceive, Qt::UniqueConnection);
    if (!nw->startRtp(nw->peerAddress(), peer.payloadType, peer.ssrc)) {
        disconnect(nw, &CNwThread::sgRtpConnect, this, &TLinkThreadLocal::slRtpConnect);
        disconnect(nw, &CNwThread::sgRtpReceive, this, &TLinkThreadLocal::slRtpReceive);
    }
}

bool TLinkThreadLocal::localCommand(TLinkHeader *msg, quint16 &len)
{
    if (!msg || len < LinkHeaderSize)
        return false;
    quint8 *payload = reinterpret_cast<quint8 *>(msg) + LinkHeaderSize;
    // A copy, because the answer is written into the same buffer and the reply header is built
    // from the request's.
    const TLinkHeader h = linkHeaderOf(msg);
    // The request payload as it arrived, and the room behind the header: the
    // link thread's message buffer holds a whole message.
    const quint16 payloadLen = qMin<quint16>(h.len, quint16(len - LinkHeaderSize));
    // Capacity for the answer, not the request's length: the answer may be longer than what was
    // asked with.
    const quint16 room = LinkMaxPayload;
    quint16 answer = 0;

    if (h.module == LinkModGeneral && (h.kind == LinkGenUartCounters || h.kind == LinkGenUartCountersReset)) {
        // The counters belong to the serial driver: without one there is
        // nothing to answer with.
        if (!uart)
            return false;
        if (h.kind == LinkGenUartCounters) {
            quint16 n = 0;
            uart->counters(payload, &n);
            answer = n;
        } else {
            uart->resetCounters();
            answer = payloadLen;
        }
    } else if (h.module == LinkModHdlcStat) {
        if (!nw)
            return false;
        // Goes in as the room available and comes back as the answer's length.
        quint16 n = room;
        if (!nw->stackCommand(h.kind, h.index, payload, n, payloadLen))
            return false;
        answer = n;
    }

    // The reply keeps the request's header apart from the lengths: a 20-byte answer gives replyLen
    // 20, len 0 and a total of 28.
    TLinkHeader out = h;
    out.replyLen = answer;
    out.len = 0;
    std::memcpy(msg, &out, sizeof(out));
    len = quint16(LinkHeaderSize + answer);
    return true;
}
