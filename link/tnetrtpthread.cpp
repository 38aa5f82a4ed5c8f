/*
 * Runs a thread that owns one UDP socket and carries numbered channels over it as RTP sessions
 * with RTCP reports. Calls from the link thread post add, start, stop and delete requests, which
 * slRequests() carries out in this thread's event loop; except for start, the caller then polls
 * for the result. A channel is added first, then started with the peer's parameters, and data
 * flows once the peer's first report has arrived. Datagrams are matched by SSRC and sender,
 * checked and queued for read(), while write() fills a queue that slRtpSend() empties. One mutex
 * guards the sessions between the two threads.
 */
#include "link/tnetrtpthread.h"

#include <QElapsedTimer>
#include <mutex>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>
#include <cstring>

#include "link/tfifo.h"
#include "source/math/tbyteorder.h"
#include "source/time/tlocalclock.h"

namespace {

const int QueueSize = 32768;
// A session's receive queue: the controller may send a tenth of a second of
// a busy stream at once (a trace at 1000 frames/s of 500 bytes), and the
// link thread takes nothing out while this thread reads the socket.
const int ReceiveQueueSize = 262144;
const int QueueWaitMs = 5;
const int ReadBufferSize = TRtpSession::MaxDatagram;
const int MaxPayload = 534;      // channels 1 to 5
const int MaxPacket = 522;       // channel 0: whole packets
// The report timer is single-shot and slRtpcSend() starts it again after each report, so this is
// the gap between two reports.
const int RtcpIntervalMs = 1000;
const int PollStepMs = 20;

} // namespace

// Seconds of the local day in 16.16 fixed point, the clock of the RTP timestamps, the jitter and
// the report delays. 00:00:01.500 gives 65536 + 32768 = 98304. Only the low 16 bits of the seconds
// fit, so the value wraps to 0 at 65536 s (18:12:16); compare two values by unsigned subtraction,
// not by size.
quint32 rtpTimeOfDay()
{
    const QTime t = TLocalClock::now().time();
    return quint32(t.hour() * 3600 + t.minute() * 60 + t.second()) * 65536u
           + quint32(t.msec()) * 65536u / 1000u;
}

// Time for the sender report: seconds in the upper 32 bits, a binary fraction of a second in the
// lower. The seconds are built from mean year and month lengths, so they are not an exact calendar
// count. The clock is read once, so that date and time belong to the same instant.
quint64 rtpNtpTime()
{
    const QDateTime now = TLocalClock::now();
    const QDate d = now.date();
    const QTime t = now.time();
    const quint32 seconds = quint32(d.year() - 1900) * 31556926u + quint32(d.month()) * 2629743u
                            + quint32(d.day()) * 86400u
                            + quint32(t.hour() * 3600 + t.minute() * 60 + t.second());
    // Widened to 64 bits before the shift, as the product does not fit in 32: 500 ms gives (500 <<
    // 32) / 1000 = 0x80000000, half a second.
    const quint32 fraction = quint32((quint64(t.msec()) << 32) / 1000u);
    return quint64(seconds) << 32 | fraction;
}

TNetRtpThread::TNetRtpThread(const QString &localAddress, quint16 localPort)
    : localAddress(localAddress), localPort(localPort)
{
    if (this->localAddress.isNull())
        this->localAddress = QHostAddress(QHostAddress::AnyIPv4);
    // The connection becomes a queued one when the signal comes from another thread. Together with
    // moveToThread() below this puts slRequests() into this thread's event loop; requests posted
    // before the loop runs wait for it.
    connect(this, &TNetRtpThread::sgRequest, this, &TNetRtpThread::slRequests);
    clock.start();
    moveToThread(this);
}

// run() holds runLock until its own teardown is finished, so this waits for it. Nothing here ends
// the event loop: it must have been told to quit before, or the wait does not end.
TNetRtpThread::~TNetRtpThread()
{
    std::lock_guard<std::mutex> ended(runLock);
    // Sessions left behind when the thread never ran (their timers and
    // queues belong to no running thread any more).
    const QList<int> channels = sessions.keys();
    for (int ch : channels)
        removeSession(ch);
}

// Zero is left out because it stands for "no session" in localParams() and is refused as a peer
// SSRC by startChannel().
quint32 TNetRtpThread::newSsrc()
{
    quint32 v;
    do
        v = QRandomGenerator::global()->generate();
    while (v == 0);
    return v;
}

// ------------------------------------------------------------- link thread

bool TNetRtpThread::addChannel(int channel, quint8 receivePt)
{
    quint32 before;
    {
        std::lock_guard<std::mutex> lock(mutex);
        before = addCount;
    }
    postRequest(OpAdd, channel);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            TRtpSession *s = sessions.value(channel, nullptr);
            // Finding a session is not enough, as it may be the old one about to be replaced. With
            // addCount at 3 before the request, an old session has a serial of 3 or less and the
            // new one at least 4.
            if (s && s->serial > before) {
                s->receivePt = receivePt;
                return true;
            }
        }
        if (clock.elapsed() >= PollLimitMs)
            return false;
        QThread::msleep(PollStepMs);
    }
}

void TNetRtpThread::localParams(int channel, quint8 *pt, quint32 *ssrc)
{
    std::lock_guard<std::mutex> lock(mutex);
    const TRtpSession *s = sessions.value(channel, nullptr);
    if (pt)
        *pt = s ? s->receivePt : 0;
    if (ssrc)
        *ssrc = s ? s->receiveSsrc : 0;
}

// Stores the peer's parameters before the request is posted, because slStt() sends its first
// report to that address at once. True means only that the start was posted; isConnected() turns
// true later, when the peer's report comes in. A zero SSRC, an address that does not parse or a
// channel not added gives false.
bool TNetRtpThread::startChannel(int channel, const QString &peer, quint32 ssrc, quint16 port, quint8 pt)
{
    const QHostAddress address(peer);
    if (ssrc == 0 || peer.isEmpty() || address.isNull())
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        TRtpSession *s = sessions.value(channel, nullptr);
        if (!s)
            return false;
        s->peerAddress = address;
        s->peerPort = port;
        s->sendSsrc = ssrc;
        s->sendPt = pt;
    }
    postRequest(OpStt, channel);
    return true;
}

// Returns when the session is no longer started, or silently after PollLimitMs. The session itself
// stays, so frames and losses can still be fetched until deleteChannel().
void TNetRtpThread::stopChannel(int channel)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const TRtpSession *s = sessions.value(channel, nullptr);
        if (!s || !s->started)
            return;
    }
    postRequest(OpStp, channel);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            const TRtpSession *s = sessions.value(channel, nullptr);
            if (!s || !s->started)
                return;
        }
        if (clock.elapsed() >= PollLimitMs)
            return;
        QThread::msleep(PollStepMs);
    }
}

void TNetRtpThread::deleteChannel(int channel)
{
    postRequest(OpDel, channel);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!sessions.contains(channel))
                return;
        }
        if (clock.elapsed() >= PollLimitMs)
            return;
        QThread::msleep(PollStepMs);
    }
}

bool TNetRtpThread::isConnected(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    const TRtpSession *s = sessions.value(channel, nullptr);
    return s && s->connected;
}

int TNetRtpThread::read(int channel, void *buf, int max)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    // Frames received before the session stopped can still be read.
    if (!s)
        return 0;
    // No waiting here: the mutex is held, and the socket thread needs it to put data in.
    return s->rxQueue->read(buf, max, 0);
}

int TNetRtpThread::write(int channel, const void *data, quint16 len)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s || !s->connected)
        return 0;
    return s->txQueue->write(data, len, QueueWaitMs);
}

// Hands over the losses since the last call and clears them, so each is reported once. The
// tracker's gaps and dropped packets are merged with what noteLoss() counted.
QList<TRtpLoss> TNetRtpThread::takeLosses(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    QList<TRtpLoss> out;
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s)
        return out;
    const QMap<quint16, quint32> missing = s->track.takeLost();
    for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        s->lost[quint32(it.key()) << 2 | TRtpLoss::Missing] += it.value();
    const QMap<quint16, quint32> far = s->track.takeDropped();
    for (auto it = far.cbegin(); it != far.cend(); ++it)
        s->lost[quint32(it.key()) << 2 | TRtpLoss::Refused] += it.value();
    // A key holds the payload head above a two-bit reason: head 0x0102 with reason 1 is 0x0409,
    // and 0x0409 >> 2 gives 0x0102 back. Reasons must therefore stay within 0 to 3.
    for (auto it = s->lost.cbegin(); it != s->lost.cend(); ++it)
        out.append(TRtpLoss{quint16(it.key() >> 2), int(it.key() & 3), it.value()});
    s->lost.clear();
    return out;
}

void TNetRtpThread::noteLoss(TRtpSession *s, quint16 head, int reason)
{
    s->lost[quint32(head) << 2 | quint32(reason)] += 1;
}

// Finds the first two payload bytes, read little-endian unlike the header, by which losses are
// told apart. With two CSRC entries and a one-word extension the payload starts at 12 + 8 + 4 + 4
// = 28, on channels 1 to 4 at 30. The caller must have at least the 12 header bytes; anything cut
// short further on gives UnknownHead.
quint16 TNetRtpThread::payloadHead(const quint8 *p, int n, int channel)
{
    // Behind the header, its CSRC list and extension, and on channels 1 to
    // 4 the CRC.
    int at = 12 + 4 * (p[0] & 0x0F);
    if (p[0] & 0x10) {
        if (n < at + 4)
            return TRtpLoss::UnknownHead;
        at += 4 + 4 * loadBe16(p + at + 2);
    }
    if (channel >= 1 && channel <= 4)
        at += 2;
    return n >= at + 2 ? loadLe16(p + at) : TRtpLoss::UnknownHead;
}

// Enters the packet's number into the loss tracker and tells whether the caller may go on with
// this packet now. A held packet is copied into the slot the tracker names, as the caller's buffer
// is used again. When the tracker resumes, the packets held so far are delivered here, ahead of
// the current one.
bool TNetRtpThread::takeNumber(TRtpSession *s, const quint8 *p, int n, quint16 head, bool tooLong)
{
    const TRtpLossTracker::Result r = s->track.add(loadBe16(p + 2), head, loadBe32(p + 4), clock.elapsed());
    // One timer serves all gaps of the session. It is started only when idle, and slReorder() sets
    // it again for the next gap due; a time already past becomes 0 instead of a negative interval.
    if (!s->reorderTimer->isActive() && s->track.nextDue() >= 0)
        s->reorderTimer->start(int(qMax<qint64>(0, s->track.nextDue() - clock.elapsed())));
    if (r == TRtpLossTracker::Held) {
        TRtpSession::HeldPacket &h = s->held[s->track.heldSlot()];
        h.head = head;
        // Length 0 marks a packet that was too long, of which only the first bytes were read. On
        // release it is counted, not delivered.
        h.length = tooLong ? 0 : qMin(n, TRtpSession::MaxDatagram);
        std::memcpy(h.data, p, size_t(h.length));
    } else if (r == TRtpLossTracker::Resumed) {
        const TRtpLossTracker::Release &release = s->track.released();
        for (int i = 0; i < release.count; ++i) {
            const TRtpSession::HeldPacket &h = s->held[release.slot[i]];
            if (h.length == 0) // too long: only its head was read
                noteLoss(s, h.head, TRtpLoss::TooLong);
            else
                deliver(s, h.data, h.length, h.head, TRtpSeq::Rejected);
        }
    }
    return TRtpLossTracker::taken(r);
}

// Gives up the gaps whose waiting time is over and sets the timer for the next: due at 1200 with
// the clock at 1150 means 50 ms more. The reader is woken only when there is something to count.
void TNetRtpThread::slReorder(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s)
        return;
    const qint64 now = clock.elapsed();
    s->track.expire(now);
    if (s->track.nextDue() >= 0)
        s->reorderTimer->start(int(qMax<qint64>(0, s->track.nextDue() - now)));
    if (s->track.hasCounts())
        emit sgReceive();
}

bool TNetRtpThread::readMessage(int channel, QString &text)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s || s->messages.isEmpty())
        return false;
    text = QStringLiteral("RTP->") + s->messages.takeFirst();
    return true;
}

quint16 TNetRtpThread::boundPort()
{
    std::lock_guard<std::mutex> lock(mutex);
    return socketPort;
}

// The signal is sent after the lock is released. The mutex is not recursive, and slRequests()
// takes it itself if it is called directly.
void TNetRtpThread::postRequest(int op, int channel)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.append(qMakePair(op, channel));
    }
    emit sgRequest();
}

// ---------------------------------------------------------- channel thread

void TNetRtpThread::slRequests()
{
    for (;;) {
        QPair<int, int> r;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (requests.isEmpty())
                return;
            r = requests.takeFirst();
        }
        switch (r.first) {
        case OpAdd:
            slAdd(r.second);
            break;
        case OpDel:
            slDel(r.second);
            break;
        case OpStt:
            slStt(r.second);
            break;
        case OpStp:
            slStp(r.second);
            break;
        default:
            break;
        }
    }
}

void TNetRtpThread::run()
{
    std::lock_guard<std::mutex> running(runLock);
    // Made here and not in the constructor, so that the socket belongs to the thread whose event
    // loop serves it.
    socket = new QUdpSocket;
    connect(socket, &QUdpSocket::readyRead, this, &TNetRtpThread::slSockRead);
    connect(socket, &QUdpSocket::errorOccurred, this, &TNetRtpThread::slSockError);
    socket->bind(localAddress, localPort);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With a local port of 0 the system chooses one, so the real port is known only after
        // bind().
        socketPort = socket->localPort();
    }
    exec();
    QList<int> channels;
    {
        std::lock_guard<std::mutex> lock(mutex);
        channels = sessions.keys();
    }
    for (int ch : channels) {
        // Stopped before deleted: only the stop turns the open gaps into losses and reports the
        // closing.
        slStp(ch);
        slDel(ch);
    }
    socket->disconnect(this);
    delete socket;
    socket = nullptr;
}

// The caller holds the mutex. With 100 texts waiting a new one is dropped, but the signal still
// goes out so that the reader empties the list.
void TNetRtpThread::putMessage(TRtpSession *s, const QString &text)
{
    if (s->messages.size() < 100)
        s->messages.append(text);
    emit sgMessage();
}

// The conversion lets an IPv4 peer match when its address arrives in the IPv4-mapped IPv6 form.
bool TNetRtpThread::fromPeer(const TRtpSession *s, const QHostAddress &addr, quint16 port) const
{
    return port == s->peerPort && !s->peerAddress.isNull()
           && addr.isEqual(s->peerAddress, QHostAddress::ConvertV4MappedToIPv4);
}

void TNetRtpThread::slAdd(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (sessions.contains(channel))
        removeSession(channel);
    TRtpSession *s = new TRtpSession;
    s->channel = quint8(channel);
    // Raised for every session made, on whatever channel; addChannel() recognises the new session
    // by it.
    s->serial = ++addCount;
    s->receiveSsrc = newSsrc();
    s->rtcpTimer = new QTimer(this);
    s->rtcpTimer->setSingleShot(true);
    s->rtcpTimer->setInterval(RtcpIntervalMs);
    // The slots get the channel number, not the session pointer, and look the session up again
    // under the lock, so a call that comes late finds a null entry or the replacement instead of
    // freed memory.
    connect(s->rtcpTimer, &QTimer::timeout, this, [this, channel] { slRtpcSend(channel); });
    s->reorderTimer = new QTimer(this);
    s->reorderTimer->setSingleShot(true);
    connect(s->reorderTimer, &QTimer::timeout, this, [this, channel] { slReorder(channel); });
    s->rxQueue = new TFifo(ReceiveQueueSize, true);
    s->txQueue = new TFifo(QueueSize, true);
    // With this object as context the sending runs in the channel thread, which owns the socket,
    // even when write() filled the queue from the link thread with the mutex held.
    connect(s->txQueue, &TFifo::sgData, this, [this, channel] { slRtpSend(channel); });
    sessions.insert(channel, s);
}

// The caller holds the mutex, or no other thread uses the object any more. That keeps read() and
// write() out of the queues while they are deleted. An unknown channel is ignored.
void TNetRtpThread::removeSession(int channel)
{
    TRtpSession *s = sessions.take(channel);
    if (!s)
        return;
    if (s->rtcpTimer) {
        s->rtcpTimer->stop();
        delete s->rtcpTimer;
    }
    if (s->reorderTimer) {
        s->reorderTimer->stop();
        delete s->reorderTimer;
    }
    delete s->rxQueue;
    delete s->txQueue;
    delete s;
}

// Deletes without the closing steps of stopSession(): waiting frames and losses not yet fetched go
// with the session.
void TNetRtpThread::slDel(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    removeSession(channel);
}

void TNetRtpThread::slStt(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s || s->started)
        return;
    s->started = true;
    s->txQueue->clear();
    s->rxQueue->clear();
    putMessage(s, tr("Устанавливается соединение с контроллером") + QStringLiteral(" ")
                      + s->peerAddress.toString() + QStringLiteral("[")
                      + QString::number(s->peerPort) + QStringLiteral("]"));
    // This first report goes out before the session is connected. It tells the peer where to
    // answer, and the peer's own report then opens the session in rtcpReceive().
    sendReport(s);
    s->rtcpTimer->start();
}

// The caller holds the mutex. The closing message needs the peer's port, so the parameters are
// cleared only after it. Clearing started is what ends the wait in stopChannel().
void TNetRtpThread::stopSession(TRtpSession *s)
{
    s->rtcpTimer->stop();
    s->reorderTimer->stop();
    // The gaps still waiting will not be filled any more: lost, and counted
    // before the session goes.
    s->track.flush();
    s->track.reset();
    // What was received stays for the reader to take: a frame that arrived
    // is passed on, not dropped unseen. A new start clears what is left.
    if (s->track.hasCounts() || s->rxQueue->available() > 0)
        emit sgReceive();
    s->txQueue->clear();
    putMessage(s, tr("Закрыто соединение с контроллером") + QStringLiteral(" ")
                      + s->peerAddress.toString() + QStringLiteral("[")
                      + QString::number(s->peerPort) + QStringLiteral("]"));
    s->started = false;
    s->connected = false;
    s->sendSsrc = 0;
    s->peerPort = 0;
    s->sendPt = 0;
    emit sgConnect();
}

void TNetRtpThread::slStp(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (s && s->started)
        stopSession(s);
}

void TNetRtpThread::slRtpcSend(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s || !s->started)
        return;
    s->rtcpTimer->stop();
    sendReport(s);
    s->rtcpTimer->start();
}

// Sends a sender report with one report block, and closes the interval over which the loss
// fraction is measured. From 100 to 120 as highest number, 20 packets are expected; with 15
// received the fraction is 5 * 256 / 20 = 64, a quarter. Repeats can bring received up to expected
// or above, which counts as no loss.
void TNetRtpThread::sendReport(TRtpSession *s)
{
    const quint64 ntp = rtpNtpTime();
    const quint32 now = rtpTimeOfDay();
    const quint32 expected = s->extHighestSeq - s->priorExtHighest;
    const quint32 received = s->packetsReceived - s->priorReceived;
    s->priorExtHighest = s->extHighestSeq;
    s->priorReceived = s->packetsReceived;
    quint32 fraction = 0;
    if (received < expected && expected != 0)
        fraction = quint32(quint64(expected - received) * 256u / expected);
    // With nothing received the result is 256, and shifted by 24 bits below it would fall out of
    // the word and read as no loss.
    if (fraction > 255)
        fraction = 255; // all lost: the 8-bit field saturates
    quint8 r[52];
    r[0] = 0x81;
    r[1] = 200;
    // The length field counts 32-bit words less one: 52 bytes are 13 words, so 12.
    storeBe16(r + 2, 12);
    storeBe32(r + 4, s->sendSsrc);
    storeBe32(r + 8, quint32(ntp >> 32));
    storeBe32(r + 12, quint32(ntp));
    storeBe32(r + 16, now);
    storeBe32(r + 20, s->packetsSent);
    storeBe32(r + 24, s->octetsSent);
    storeBe32(r + 28, s->receiveSsrc);
    storeBe32(r + 32, (fraction << 24) | (s->cumulativeLost & 0x7FFFFFu));
    storeBe32(r + 36, s->extHighestSeq);
    // The jitter is kept times 16, see deliver(); the report carries the plain value.
    storeBe32(r + 40, s->jitter >> 4);
    const bool haveSr = s->lastSrArrival != 0;
    // The middle 32 bits of the NTP time in the peer's last sender report, and below the time
    // since it came in, in 1/65536 s. From the two the peer can work out the round trip. Both are
    // 0 until a sender report has arrived.
    storeBe32(r + 44, haveSr ? ((s->lastSrInfo[0] & 0xFFFFu) << 16) | (s->lastSrInfo[1] >> 16) : 0);
    storeBe32(r + 48, haveSr ? now - s->lastSrArrival : 0);
    if (socket && s->peerPort != 0)
        socket->writeDatagram(reinterpret_cast<const char *>(r), sizeof(r), s->peerAddress, s->peerPort);
}

void TNetRtpThread::slSockRead()
{
    std::lock_guard<std::mutex> lock(mutex);
    quint8 buf[ReadBufferSize];
    // Reads until nothing is pending, as readyRead() is not repeated for a datagram left unread.
    // This is why refused datagrams are read too before they are skipped.
    while (socket && socket->hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        const qint64 size = socket->pendingDatagramSize();
        if (size > ReadBufferSize) {
            // Longer than any packet of the link: dropped, never cut. A data
            // packet of a session's peer is counted against the session by
            // its first payload bytes, which is all that is read of it.
            const qint64 got = socket->readDatagram(reinterpret_cast<char *>(buf), 16, &from, &fromPort);
            // The 16 bytes read are just enough for a plain header, the CRC of channels 1 to 4 and
            // the two head bytes: 12 + 2 + 2.
            if (got < 16 || (buf[0] & 0xC0) != 0x80 || buf[1] == 200 || buf[1] == 201)
                continue;
            const quint32 ssrc = loadBe32(buf + 8);
            for (TRtpSession *s : qAsConst(sessions)) {
                if (s->connected && s->receiveSsrc == ssrc && fromPeer(s, from, fromPort)) {
                    // The receive statistics leave it out (a gap in the
                    // sequence); the losses count it as too long, not as missing
                    // (one held back far from the sequence only once the next
                    // packet confirms it).
                    const quint16 head = payloadHead(buf, int(got), s->channel);
                    if (takeNumber(s, buf, int(got), head, true))
                        noteLoss(s, head, TRtpLoss::TooLong);
                    emit sgReceive();
                    break;
                }
            }
            continue;
        }
        const qint64 got = socket->readDatagram(reinterpret_cast<char *>(buf), sizeof(buf), &from, &fromPort);
        if (got <= 0)
            continue;
        const int n = int(got);
        if ((buf[0] & 0xC0) != 0x80)
            continue;
        // RTP and RTCP share the socket and are told apart by the second byte. A data packet with
        // the marker bit and payload type 72 or 73 would look like 200 or 201, so these types
        // cannot be used for data.
        if (buf[1] == 200 || buf[1] == 201) {
            if (n < 8)
                continue;
            const quint32 ssrc = loadBe32(buf + 4);
            for (TRtpSession *s : qAsConst(sessions)) {
                // A started session is enough here, while data needs a connected one: the report
                // is what makes the connection.
                if (s->started && s->receiveSsrc == ssrc && fromPeer(s, from, fromPort)) {
                    rtcpReceive(s, buf, n);
                    break;
                }
            }
        } else {
            if (n < 12)
                continue;
            const quint32 ssrc = loadBe32(buf + 8);
            for (TRtpSession *s : qAsConst(sessions)) {
                if (s->connected && s->receiveSsrc == ssrc && fromPeer(s, from, fromPort)) {
                    rtpReceive(s, buf, n);
                    break;
                }
            }
        }
    }
}

// Takes the first packet of the datagram only. The first sender or receiver report of a started
// session opens it and empties both queues; later ones only refresh the sender report data.
void TNetRtpThread::rtcpReceive(TRtpSession *s, const quint8 *p, int n)
{
    const int words = loadBe16(p + 2);
    if (4 * (words + 1) > n)
        return;
    const int type = p[1];
    if (type == 200) {
        s->lastSrArrival = rtpTimeOfDay();
        // Words behind the SSRC, at most five: a length field of 6 gives 5, and 0 gives -1, so
        // nothing is read. The length test above keeps these reads inside the datagram.
        const int info = qMin(5, (4 * words - 4) / 4);
        for (int i = 0; i < info; ++i)
            s->lastSrInfo[i] = loadBe32(p + 8 + 4 * i);
    } else if (type != 201) {
        return;
    }
    if (s->connected)
        return;
    s->connected = true;
    s->txQueue->clear();
    s->rxQueue->clear();
    s->sendSeq = 1;
    putMessage(s, tr("Открыто соединение c контроллером") + QStringLiteral(" ")
                      + socket->localAddress().toString() + QStringLiteral("[")
                      + QString::number(socket->localPort()) + QStringLiteral("] <=> ")
                      + s->peerAddress.toString() + QStringLiteral("[")
                      + QString::number(s->peerPort) + QStringLiteral("]"));
    emit sgConnect();
}

// Updates the figures for the reports first, then lets the loss tracker decide whether the packet
// is delivered now. The two count separately: a packet held back by the tracker has already been
// through the statistics.
void TNetRtpThread::rtpReceive(TRtpSession *s, const quint8 *p, int n)
{
    const quint16 head = payloadHead(p, n, s->channel);
    // A packet with an extension or CSRC list is refused and left out of
    // the receive statistics; its number came, so it is no gap.
    const bool plain = (p[0] & 0x1F) == 0;
    TRtpSeq::Result order = TRtpSeq::Rejected;
    if (plain) {
        s->octetsReceived += quint32(n);
        order = s->seq.update(loadBe16(p + 2));
    }
    if (order != TRtpSeq::Rejected) {
        s->packetsReceived = s->seq.received();
        s->extHighestSeq = s->seq.extHighest();
        s->cumulativeLost = s->seq.lostClamped();
        if (order == TRtpSeq::First) {
            // The count starts here: the next report's interval begins with
            // this packet.
            s->priorExtHighest = s->extHighestSeq - 1;
            // With a first number of 500 the prior value is 499, so after 509 the report expects
            // 10 packets.
            s->priorReceived = 0;
        }
    }
    if (!takeNumber(s, p, n, head, false)) {
        // A repeat, or held back far from the sequence (the tracker counts
        // it if it is dropped).
        emit sgReceive();
        return;
    }
    deliver(s, p, n, head, order);
}

// Checks the packet and puts its payload into the receive queue in the form of its channel. The
// queue is written without waiting, as the mutex is held and the socket must be served; a full
// queue is counted as a loss. Used for new packets and for those takeNumber() releases.
void TNetRtpThread::deliver(TRtpSession *s, const quint8 *p, int n, quint16 head, TRtpSeq::Result order)
{
    const bool plain = (p[0] & 0x1F) == 0;
    bool typeOk = (p[1] & 0x7F) == s->receivePt;
    if (s->channel == 0 && (p[1] & 0x77) == 0)
        typeOk = true; // payload type 0 or 8
    if (!plain || !typeOk) {
        noteLoss(s, head, TRtpLoss::Refused);
        emit sgReceive();
        return;
    }
    if (order == TRtpSeq::First) {
        s->lastTransit = qint32(rtpTimeOfDay() - loadBe32(p + 4)); // no earlier packet to compare with
    } else if (order != TRtpSeq::Rejected && order != TRtpSeq::Repeat) {
        const qint32 transit = qint32(rtpTimeOfDay() - loadBe32(p + 4));
        const qint32 delta = transit - s->lastTransit;
        s->lastTransit = transit;
        const quint32 absDelta = delta < 0 ? quint32(-qint64(delta)) : quint32(delta);
        // Running mean with a weight of 1/16, kept times 16 to stay in integers. From 160 (a
        // jitter of 10) a difference of 26 gives 160 + 26 - (168 >> 4) = 176, a jitter of 11.
        s->jitter = s->jitter + absDelta - ((s->jitter + 8) >> 4);
    }

    switch (s->channel) {
    case 0: {
        quint8 packet[ReadBufferSize];
        std::memcpy(packet, p, size_t(n));
        // The reader gets the 12 header bytes as six 16-bit words in host order; slRtpSend() turns
        // them back for packets going out. memcpy avoids an unaligned access.
        for (int i = 0; i < 12; i += 2) {
            const quint16 w = loadBe16(p + i);
            std::memcpy(packet + i, &w, 2);
        }
        if (s->rxQueue->write(packet, n, 0) == 0)
            noteLoss(s, head, TRtpLoss::QueueFull);
        emit sgReceive();
        break;
    }
    case 1:
    case 2:
    case 3:
    case 4:
        // The CRC is in bytes 12 and 13, big-endian, and covers only the payload from byte 14 on.
        // At least one payload byte is needed, so the shortest packet accepted has 15 bytes.
        if (n - 12 >= 3 && loadBe16(p + 12) == crc.calcXmodem(p + 14, unsigned(n - 14))) {
            if (s->rxQueue->write(p + 14, n - 14, 0) == 0)
                noteLoss(s, head, TRtpLoss::QueueFull);
            emit sgReceive();
        } else if (n != 12 && n != 14) { // not merely empty
            noteLoss(s, head, TRtpLoss::Refused);
            emit sgReceive();
        }
        break;
    case 5:
        if (n > 12) {
            if (s->rxQueue->write(p + 12, n - 12, 0) == 0)
                noteLoss(s, head, TRtpLoss::QueueFull);
            emit sgReceive();
        }
        break;
    default:
        break;
    }
}

// Sends all that waits in the queue, since one signal may stand for several writes. On channel 0
// the writer supplies the whole packet and keeps its payload type and timestamp; on the others the
// header and CRC are built here in front of the payload.
void TNetRtpThread::slRtpSend(int channel)
{
    std::lock_guard<std::mutex> lock(mutex);
    TRtpSession *s = sessions.value(channel, nullptr);
    if (!s || !s->connected || !socket)
        return;
    quint8 packet[14 + MaxPayload];
    while (s->txQueue->available() > 0) {
        if (channel == 0) {
            const int n = s->txQueue->read(packet, MaxPacket, 0);
            if (n < 12)
                continue;
            for (int i = 0; i < 12; i += 2) {
                quint16 w;
                std::memcpy(&w, packet + i, 2);
                storeBe16(packet + i, w);
            }
            packet[0] = quint8((packet[0] & 0x3F) | 0x80);
            // Only the low 16 bits go out, so the number after 65535 is 0. The version, number and
            // SSRC belong to the session and replace what the writer put there.
            storeBe16(packet + 2, quint16(s->sendSeq++));
            storeBe32(packet + 8, s->sendSsrc);
            socket->writeDatagram(reinterpret_cast<const char *>(packet), n, s->peerAddress, s->peerPort);
            s->packetsSent += 1;
            s->octetsSent += quint32(n);
        } else {
            const int n = s->txQueue->read(packet + 14, MaxPayload, 0);
            if (n <= 0)
                continue;
            packet[0] = 0x80;
            packet[1] = quint8(s->sendPt & 0x7F);
            storeBe16(packet + 2, quint16(s->sendSeq++));
            storeBe32(packet + 4, rtpTimeOfDay());
            storeBe32(packet + 8, s->sendSsrc);
            storeBe16(packet + 12, crc.calcXmodem(packet + 14, unsigned(n)));
            socket->writeDatagram(reinterpret_cast<const char *>(packet), 14 + n, s->peerAddress, s->peerPort);
            s->packetsSent += 1;
            s->octetsSent += quint32(14 + n);
        }
    }
}

void TNetRtpThread::slSockError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::AddressInUseError || !socket)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    // Kept before the socket is touched again, as abort() and bind() can change the error text.
    const QString reason = socket->errorString();
    for (TRtpSession *s : qAsConst(sessions)) {
        if (!s->started)
            continue;
        stopSession(s);
        putMessage(s, tr("Ошибка") + QStringLiteral(": ") + reason);
    }
    // The socket is shared by every session: keep it (or get it back) bound
    // so that the next session can still receive.
    if (socket->state() != QAbstractSocket::BoundState) {
        socket->abort();
        // Bound to the port in use before, not to localPort: that may be 0, and a newly chosen
        // port would not be the one boundPort() has given out.
        socket->bind(localAddress, socketPort);
    }
}
