/*
 * Runs TCP sessions, held in a table per interface, on top of the stack's transport. Configuration
 * creates a session with its two FIFOs, and init then gives it the transport, without which
 * nothing is sent. Incoming segments pass through receive to process, which drives the state
 * machine, fills the receive FIFO and drops acknowledged bytes from the send FIFO; the write calls
 * append to that FIFO and sendData cuts segments from it. The fast tick runs the retransmission,
 * acknowledgement, push and close timers, the slow tick the connect and keep-alive timers.
 * Sessions are reset to Closed for reuse, and the host hears of changes through calls on the root.
 */
#include "link/stack/nwtcp.h"

#include "link/stack/nweth.h"
#include "link/stack/nwip.h"
#include "link/stack/nwservices.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"

#include <QRandomGenerator>

namespace {
// Sequence arithmetic modulo 2^32.
inline bool seqLe(quint32 a, quint32 b) { return qint32(a - b) <= 0; }
// The signed difference keeps the order right across the wrap: for a = 0xFFFFFFFE and b = 2 it is
// -4, so a comes before b. This holds while the two are less than 2^31 apart.
inline bool seqLt(quint32 a, quint32 b) { return qint32(a - b) < 0; }
// Rounded down from 65536 / 50 = 1310.72.
const quint16 TicksPer65536 = 1310; // 1/65536 s units in one 20-ms tick

// Initial sequence numbers are unpredictable, so that nobody off the line can
// guess a segment into the session.
quint32 initialSequence()
{
    return QRandomGenerator::system()->generate();
}
} // namespace

// Configuration fields survive a reset, most state fields do not. Bytes from sndUna to sndNxt are
// in flight; they stay at the front of tx until acknowledged, and unsent bytes follow them.
struct NwTcp::Session
{
    NwTransport *transport;
    quint8 iface;
    quint8 index;
    // configuration
    quint32 peer;
    quint8 name[16];
    quint16 peerPort;
    quint16 tos;
    quint16 idle;
    quint16 probeInterval;
    quint16 probeCount;
    quint16 rtoLimit;
    quint16 retryCount;
    quint16 reconnectDelay;
    quint16 delayedAck;
    quint16 closeTime;
    quint16 flags;
    // state
    quint8 linkUp;
    quint32 state;
    quint16 maxSeg;
    quint32 rcvNxt;
    quint32 sndUna;
    quint16 ownMss;
    NwFifo *rx;
    quint32 sndNxt;
    quint16 sndMss;
    quint32 peerWnd;
    NwFifo *tx;
    // Zero means stopped, and a timer fires when it counts from 1 to 0. tConnect and tKeep count
    // slow ticks, the others fast ticks.
    quint16 tConnect, tClose, tRetx, tAck, tKeep, tPush;
    quint32 rtoEst;
    quint32 lastSend;
    qint32 srtt8;
    qint32 dev4;
    // Equal to retryCount as long as no retransmission round is outstanding. New data are sent
    // only in that condition, so a session in trouble repeats old bytes first.
    quint8 retxLeft;
    quint8 probesLeft;
    quint32 counters[Counters];
    // Set while a segment is processed and passed on afterwards, so that the host is called once
    // the session is up to date.
    quint8 notify;
    quint8 ackHeld; // the acknowledgement of pushed data waits for the host's answer
};

// The number of rows is fixed when the first session of the interface is configured. A null entry
// is a row without a session, and loops over the table must skip it.
struct NwTcp::Iface
{
    quint8 count;
    Session **sessions;
};

NwTcp *NwTcp::create(NwStack *root)
{
    // A stack that reports no interfaces still gets a table with one entry.
    const quint8 count = root->interfaceCount() ? root->interfaceCount() : 1;
    Iface **table = nullptr;
    NwTcp *t = nwNewWithTable<NwTcp>(root->pool(1), root->pool(0), count, table);
    if (!t)
        return nullptr;
    t->m_root = root;
    t->m_ifaceCount = count;
    t->m_ifaces = table;
    return t;
}

NwTcp::Session *NwTcp::session(quint8 iface, quint8 index) const
{
    if (iface >= m_ifaceCount || !m_ifaces[iface] || index >= m_ifaces[iface]->count)
        return nullptr;
    return m_ifaces[iface]->sessions[index];
}

// The record r is little-endian and must hold 42 bytes, the flags being the last two. Configuring
// an existing session again keeps its FIFOs and counters but drops its connection.
void NwTcp::configure(quint8 iface, quint8 index, const quint8 *r)
{
    if (iface >= m_ifaceCount)
        return;
    NwPool *p0 = m_root->pool(0);
    if (!m_ifaces[iface]) {
        quint8 count = m_root->tcpSessionCount();
        p0->lock();
        Iface *f = static_cast<Iface *>(p0->alloc(sizeof(Iface)));
        void *arr = f ? p0->alloc(sizeof(Session *) * count) : nullptr;
        // Without its array the interface entry is of no use, so it goes back and a later call can
        // try again.
        if (f && !arr)
            p0->release(f);
        p0->unlock();
        if (!arr)
            return;
        f->count = count;
        f->sessions = static_cast<Session **>(arr);
        m_ifaces[iface] = f;
    }
    Iface *f = m_ifaces[iface];
    if (index >= f->count)
        return;
    Session *s = f->sessions[index];
    if (!s) {
        p0->lock();
        // The empty allocation marks the top of the pool, so that a single release on failure
        // gives back the session and what followed it in this pool.
        void *top = p0->alloc(0);
        p0->unlock();
        s = nwNew<Session>(p0);
        NwFifo *rx = s ? NwFifo::create(m_root->pool(1), p0, FifoSize, true) : nullptr;
        NwFifo *tx = rx ? NwFifo::create(m_root->pool(1), p0, FifoSize, true) : nullptr;
        if (!tx) {
            p0->lock();
            p0->release(top);
            p0->unlock();
            return;
        }
        s->rx = rx;
        s->tx = tx;
        s->iface = iface;
        s->index = index;
    }
    s->peer = loadLe32(r);
    nwHooks->copy(s->name, r + 4, 16);
    s->peerPort = loadLe16(r + 20);
    s->tos = loadLe16(r + 22);
    s->idle = loadLe16(r + 24);
    s->probeInterval = loadLe16(r + 26);
    // The countdowns are 8 bits wide. Without the limit a count of 300 would be cut to 44 there;
    // for retryCount the same cut would also break the test of retxLeft against it.
    s->probeCount = qMin<quint16>(loadLe16(r + 28), 255);
    s->rtoLimit = loadLe16(r + 30);
    s->retryCount = qMin<quint16>(loadLe16(r + 32), 255);
    s->reconnectDelay = loadLe16(r + 34);
    s->delayedAck = loadLe16(r + 36);
    s->closeTime = loadLe16(r + 38);
    s->flags = loadLe16(r + 40);
    f->sessions[index] = s;
    // Applies the new flags and arms the connect timer. linkUp is left alone, so with the link up
    // the slow tick connects again after reconnectDelay, if that is not zero.
    reset(s);
}

// Reaches only the sessions that exist at this moment, so configuration has to come first; a
// session created later has no transport until init runs again.
void NwTcp::init()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i)
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k)
            if (Session *s = m_ifaces[i]->sessions[k])
                s->transport = m_root->tcpTransport();
}

quint16 NwTcp::rto(const Session *s) const
{
    // The shift is the number of rounds already used. With retryCount 5 and retxLeft 3 it is 2, so
    // an estimate of 13100 (10 ticks) gives 52400 / 1310 = 40 ticks. Beyond 16 a shift changes
    // nothing under MeasuredRto, since 65536 ticks exceed any 16-bit limit.
    int shift = s->retryCount > s->retxLeft ? s->retryCount - s->retxLeft : 0;
    if (shift > 16)
        shift = 16;
    // Each round doubles the time, from at least one tick, however short the
    // measured round trip: 1, 2, 4, 8 ticks and so on up to the limit.
    quint64 x = qMax((quint64(s->rtoEst) << shift) / TicksPer65536, quint64(1) << shift);
    quint64 r = (s->flags & MeasuredRto) ? qMin<quint64>(x, s->rtoLimit) : s->rtoLimit;
    // A timer value of 0 would mean stopped, and the data would never be repeated.
    return quint16(r ? r : 1);
}

quint16 NwTcp::rtoFromNow(const Session *s) const
{
    // Started between two ticks: one more tick, so that at least the whole
    // time passes before the timer runs out.
    return quint16(rto(s) + 1);
}

// Keeps linkUp, the counters and the FIFOs themselves. A session with a fixed peer keeps its
// address and port for the next attempt.
void NwTcp::reset(Session *s)
{
    bool wasConnected = s->state == Connected;
    // Peer and port 0 are how receive recognises a free listener; if they stayed set, the listener
    // would accept no other host. A ByName address is cleared because connect looks it up anew.
    if (s->flags & Listening) {
        s->peer = 0;
        s->peerPort = 0;
    } else if (s->flags & ByName) {
        s->peer = 0;
    }
    s->maxSeg = s->ownMss = s->sndMss = OwnMss;
    s->rcvNxt = s->sndUna = s->sndNxt = s->peerWnd = 0;
    s->rx->clear();
    s->tx->clear();
    s->tClose = s->tRetx = s->tAck = s->tKeep = s->tPush = 0;
    s->tConnect = (s->flags & Listening) ? 0 : s->reconnectDelay;
    s->rtoEst = s->lastSend = 0;
    s->srtt8 = s->dev4 = 0;
    s->notify = 0;
    s->ackHeld = 0;
    s->state = Closed;
    // Called last, so that a host calling back from here finds a closed session with empty FIFOs.
    if (wasConnected)
        m_root->tcpState(s->iface, s->index, false);
}

// Returns 1 only if the transport took the segment. It does not move sndNxt: the callers do that,
// after a success where the bytes must be sent again otherwise.
int NwTcp::sendSegment(Session *s, quint8 flags, quint32 seq, quint32 ack, const quint8 *data, quint16 n, bool mss)
{
    if (!s->transport)
        return 0;
    quint16 opt = mss ? 4 : 0;
    quint16 segLen = quint16(20 + opt + n);
    if (segLen > NwStack::MaxFrame - NwTransportOffset)
        return 0;
    quint8 frame[NwFrameRoom];
    quint8 *h = frame + NwTransportOffset;
    // Ports and checksum are left at zero here; the row and the peer's port go to the transport as
    // arguments of send.
    storeBe16(h, 0);
    storeBe16(h + 2, 0);
    storeBe32(h + 4, seq);
    storeBe32(h + 8, (flags & Ack) ? ack : 0);
    // The header length in 32-bit words fills the upper four bits: 20 bytes give 0x50, 24 bytes
    // with the MSS option give 0x60.
    h[12] = quint8(((20 + opt) / 4) << 4);
    h[13] = flags;
    // Each segment carries the current free space as the window, so any of them also serves as a
    // window update.
    storeBe16(h + 14, s->rx->free());
    storeBe16(h + 16, 0);
    storeBe16(h + 18, 0);
    if (mss) {
        h[20] = 2;
        h[21] = 4;
        storeBe16(h + 22, s->ownMss);
    }
    if (n)
        nwHooks->copyFast(h + 20 + opt, data, n);
    if (!s->transport->send(s->iface, s->index, s->peer, s->peerPort, quint8(s->tos), frame, segLen))
        return 0;
    ++s->counters[SegmentsSent];
    s->counters[BytesSent] += n;
    if (flags & Ack) {
        // Any acknowledgement satisfies a delayed or held one.
        s->tAck = 0;
        s->ackHeld = 0;
    }
    return 1;
}

int NwTcp::sendAck(Session *s)
{
    return sendSegment(s, Ack, s->sndNxt, s->rcvNxt, nullptr, 0, false);
}

void NwTcp::ackOrHold(Session *s, bool hold)
{
    if (hold)
        s->ackHeld = 1;
    else
        sendAck(s);
}

bool NwTcp::holdsAck() const
{
    for (quint8 i = 0; i < m_ifaceCount; ++i)
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k)
            if (Session *s = m_ifaces[i]->sessions[k]; s && s->ackHeld)
                return true;
    return false;
}

// For the host's side to call when no answer carried the acknowledgement. A session that is no
// longer connected just loses its mark. If the send fails, tAck is still armed from process and
// the fast tick tries once more.
void NwTcp::sendHeldAcks()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || !s->ackHeld)
                continue;
            s->ackHeld = 0;
            if (s->linkUp && s->state == Connected)
                sendAck(s);
        }
    }
}

// Every attempt takes a new sequence number and, for ByName, a new lookup. The SYN is not repeated
// by the retransmission timer; tConnect runs out instead and the slow tick calls this again.
void NwTcp::connect(Session *s)
{
    if (s->flags & ByName) {
        NwDns *dns = m_root->dns();
        s->peer = dns ? dns->resolve(s->iface, s->name) : 0;
    }
    if (!s->peer || !s->peerPort) {
        s->state = Closed;
        // No address yet, or no port: look again at the next slow tick.
        s->tConnect = 1;
        return;
    }
    quint32 isn = initialSequence();
    if (sendSegment(s, Syn, isn, 0, nullptr, 0, true)) {
        s->state = SynSent;
        s->sndUna = isn;
        // The SYN takes one sequence number, so the only acknowledgement that SynSent accepts is
        // isn + 1.
        s->sndNxt = isn + 1;
        s->tConnect = s->reconnectDelay;
    } else {
        s->state = Closed;
        s->tConnect = 1;
    }
}

// Both ways of opening end here. Until a round trip is measured, the estimate stands at the limit:
// 50 ticks are stored as 65500, which rto turns back into 50.
void NwTcp::enterConnected(Session *s)
{
    s->rx->clear();
    s->tx->clear();
    s->retxLeft = quint8(s->retryCount);
    s->tKeep = s->idle;
    s->probesLeft = quint8(s->probeCount);
    // The limit is in ticks, the estimate in 1/65536 s.
    s->rtoEst = quint32(s->rtoLimit) * TicksPer65536;
    s->srtt8 = s->dev4 = 0;
    s->lastSend = 0;
    s->tConnect = s->tClose = s->tRetx = 0;
    NwIp *ip = m_root->ip();
    quint16 mp = ip ? ip->maxPayload(s->iface) : 0;
    // The TCP header comes off what IP can carry: a payload of 1480 leaves 1460 bytes. The next
    // lines cut this to what fits a frame buffer.
    s->maxSeg = mp > 20 ? quint16(mp - 20) : quint16(OwnMss);
    if (s->maxSeg > NwStack::MaxFrame - NwTransportOffset - 20)
        s->maxSeg = NwStack::MaxFrame - NwTransportOffset - 20;
    // parseOptions compared the peer's offer with the older maxSeg, so it is limited again now
    // that the interface's value is known.
    s->sndMss = qMin(s->sndMss, s->maxSeg);
    ++s->counters[Established];
    s->state = Connected;
    // The host may close the session from within this call, which is why the callers look at the
    // state again before they go on.
    m_root->tcpState(s->iface, s->index, true);
}

void NwTcp::parseOptions(Session *s, const quint8 *seg, quint16 h)
{
    quint16 i = 20;
    while (i < h) {
        quint8 kind = seg[i];
        if (kind == 0)
            break;
        if (kind == 1) {
            ++i;
            continue;
        }
        // Kinds other than 0 and 1 have a length byte, which must itself lie inside the header. A
        // length below 2 ends the parsing, since with 0 the index would never move on.
        if (i + 1 >= h)
            break;
        quint8 len = seg[i + 1];
        if (len < 2 || i + len > h)
            break;
        if (kind == 2 && len == 4) {
            quint16 v = loadBe16(seg + i + 2);
            if (v < 64)
                v = 536; // an implausible value: the default segment
            s->sndMss = qMin(s->maxSeg, v);
        }
        i = quint16(i + len);
    }
}

// The data must begin at rcvNxt. That moves only after a successful write, so bytes that were not
// kept are never acknowledged.
void NwTcp::store(Session *s, const quint8 *data, quint16 n)
{
    if (!s->rx->write(data, n))
        return;
    if (s->tPush == 0)
        s->tPush = 2;
    // A running timer is not restarted, otherwise a steady stream of segments could put the
    // acknowledgement off for ever.
    if (s->tAck == 0)
        s->tAck = s->delayedAck;
    s->notify = 1;
    s->rcvNxt += n;
}

// Sends what tx holds beyond the bytes in flight, as far as the peer's window allows. With 300
// bytes in tx, 100 in flight and a window of 150, usable is 50, so 50 bytes go out and the next
// pass finds the window used up.
int NwTcp::sendData(Session *s)
{
    if (s->state != Connected)
        return 0;
    int sent = 0;
    for (;;) {
        quint32 inFlight = s->sndNxt - s->sndUna;
        // Keeps the subtraction below from wrapping.
        if (inFlight > s->tx->used())
            break;
        quint16 off = quint16(inFlight);
        quint16 avail = quint16(s->tx->used() - off);
        if (!avail)
            break;
        quint32 usable = s->peerWnd > inFlight ? s->peerWnd - inFlight : 0;
        if (!usable) {
            // A closed window: the retransmission timer probes it.
            if (!s->tRetx)
                s->tRetx = rtoFromNow(s);
            break;
        }
        quint16 n = quint16(qMin<quint32>(qMin<quint32>(usable, s->sndMss), avail));
        quint8 buf[NwFrameRoom];
        s->tx->peekAt(off, buf, n);
        // Started before the send, so that bytes the transport refuses are tried again when the
        // timer fires. They remain in tx, and sndNxt has not moved past them.
        if (!s->tRetx)
            s->tRetx = rtoFromNow(s);
        if (!sendSegment(s, Ack | Psh, s->sndNxt, s->rcvNxt, buf, n, false))
            break;
        s->lastSend = nwTimeOfDay();
        s->sndNxt += n;
        ++sent;
    }
    return sent;
}

// Repeats everything from sndUna within the peer's window. With 250 bytes in flight, a window of
// 100 and a segment size of 64, it sends 64 and 36 bytes and stops.
void NwTcp::retransmit(Session *s)
{
    quint32 span = s->sndNxt - s->sndUna;
    // A FIN takes a sequence number but no byte in tx, so the span can be larger than the data to
    // repeat.
    if (span > s->tx->used())
        span = s->tx->used();
    quint32 limit = span;
    bool newProbe = false;
    if (span == 0 && s->tx->used() > 0) {
        // Nothing in flight but data wait behind a closed window: one byte
        // of them goes out as a probe.
        limit = 1;
        newProbe = true;
    }
    if (limit == 0) {
        s->tRetx = 0;
        return;
    }
    quint32 usable = s->peerWnd;
    quint32 off = 0;
    bool attempted = false;
    bool sentAny = false;
    while (off < limit) {
        // Even a closed window lets one byte out per round, because its answer is what reports the
        // window open again.
        quint32 room = usable ? usable : (attempted ? 0 : 1);
        if (!room)
            break;
        quint16 n = quint16(qMin<quint32>(qMin<quint32>(s->sndMss, limit - off), room));
        quint8 buf[NwFrameRoom];
        s->tx->peekAt(quint16(off), buf, n);
        attempted = true;
        if (!n || !sendSegment(s, Ack | Psh, s->sndUna + off, s->rcvNxt, buf, n, false))
            break;
        sentAny = true;
        s->lastSend = nwTimeOfDay();
        off += n;
        usable = usable > n ? usable - n : 0;
    }
    // The probe byte was never sent before. Without this step its acknowledgement would lie beyond
    // sndNxt and be counted as bad.
    if (newProbe && sentAny)
        s->sndNxt += off;
    if (attempted) {
        if (sentAny)
            ++s->counters[RetransmitRounds];
        // A round that could not even be sent still counts against the
        // session, so that a vanished peer is given up.
        if (s->retxLeft)
            --s->retxLeft;
    }
    // Read after retxLeft went down, so the wait is already the longer one. The timer starts on a
    // tick here and needs no extra one.
    s->tRetx = rto(s);
}

void NwTcp::setLinkAll(bool up)
{
    setLink(0xFFFFFFFFu, up);
}

// Bit i of the mask stands for interface i: 0x5 means interfaces 0 and 2. Sessions already in the
// wanted state are passed over, so repeating the call does not break connections.
void NwTcp::setLink(quint32 mask, bool up)
{
    quint8 f = up ? 1 : 0;
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        if (i >= 32 || !(mask & (1u << i)) || !m_ifaces[i])
            continue;
        for (quint8 k = 0; k < m_ifaces[i]->count; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || s->linkUp == f)
                continue;
            reset(s);
            s->linkUp = f;
            if (up && !(s->flags & Listening))
                connect(s);
        }
    }
}

void NwTcp::fastTick()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || !s->linkUp)
                continue;
            // Bounds the opening of an accepted session as well as the closing of one. After the
            // reset the other timers are stale, hence the continue.
            if (s->tClose && --s->tClose == 0) {
                reset(s);
                continue;
            }
            if (s->tRetx && --s->tRetx == 0) {
                // With retryCount 3 and no answer, the first three expiries repeat the data and
                // the fourth gives the session up.
                if (s->retxLeft > 0) {
                    retransmit(s);
                } else {
                    reset(s);
                    continue;
                }
            }
            if (s->tAck && --s->tAck == 0)
                sendAck(s);
            // Reminds the host of bytes it has not read yet; with rx empty there is nothing to
            // tell.
            if (s->tPush && --s->tPush == 0 && s->rx->used())
                m_root->tcpReceived(s->iface, s->index);
        }
    }
}

void NwTcp::slowTick()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || !s->linkUp)
                continue;
            if (s->tConnect && --s->tConnect == 0 && !(s->flags & Listening)) {
                connect(s);
                continue;
            }
            // After idle ticks without traffic the probes begin, probeInterval apart. With
            // probeCount 3, three probes go out and the next expiry resets the session. An idle
            // time of 0 leaves the timer off.
            if (s->tKeep && --s->tKeep == 0) {
                if (s->probesLeft == 0) {
                    reset(s);
                    continue;
                }
                if (s->state == Connected) {
                    // A sequence number one below sndNxt is old to the peer, which has to answer
                    // with an ACK; that answer refills probesLeft in process.
                    sendSegment(s, Ack, s->sndNxt - 1, s->rcvNxt - 1, nullptr, 0, false);
                    --s->probesLeft;
                }
                s->tKeep = s->probeInterval ? s->probeInterval : 1;
            }
        }
    }
}

// The FIN is not kept in tx and so is not repeated; tClose ends the session if the peer stays
// silent. The host is told at once, not when the closing is complete.
void NwTcp::closeAll()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || s->state != Connected)
                continue;
            sendSegment(s, Fin | Ack, s->sndNxt, s->rcvNxt, nullptr, 0, false);
            s->sndNxt += 1;
            s->state = FinWait1;
            // At least 1, since 0 would leave the timer off and the session waiting in FinWait1.
            s->tClose = s->closeTime ? s->closeTime : 1;
            m_root->tcpState(s->iface, s->index, false);
        }
    }
}

quint32 NwTcp::peerAddress(quint8 iface, quint8 index) const
{
    Session *s = session(iface, index);
    return (s && s->state == Connected) ? s->peer : 0;
}

void NwTcp::setPeer(quint8 iface, quint8 index, quint32 address)
{
    Session *s = session(iface, index);
    if (!s || (s->flags & Listening))
        return;
    // Before the address is set, because reset clears it for a ByName session. Such a session
    // still takes its address from the lookup in connect.
    reset(s);
    s->peer = address;
    if (address && s->linkUp)
        connect(s);
}

// The message begins with its length in host byte order; on the line the length goes big-endian.
int NwTcp::writeMessage(quint8 iface, quint8 index, const quint8 *message)
{
    Session *s = session(iface, index);
    if (!s || s->state != Connected || !message)
        return 0;
    quint16 len;
    nwHooks->copy(&len, message, 2);
    if (len == 0xFFFE)
        return 1;
    // Room for prefix and data is checked together. A prefix written without its data would upset
    // the framing of all that follows.
    if (len > MaxMessage || s->tx->free() < len + 2)
        return 0;
    quint8 prefix[2];
    storeBe16(prefix, len);
    s->tx->write(prefix, 2);
    s->tx->write(message + 2, len);
    // During a retransmission the message only waits in tx; process sends it once everything in
    // flight is acknowledged.
    if (s->retxLeft == s->retryCount)
        sendData(s);
    return 1;
}

int NwTcp::writeRaw(quint8 iface, quint8 index, const quint8 *buffer)
{
    Session *s = session(iface, index);
    if (!s || !buffer)
        return 0;
    quint16 len;
    nwHooks->copy(&len, buffer, 2);
    // Nothing to write counts as success, even on a session that is not connected.
    if (len == 0)
        return 1;
    if (s->state != Connected || !s->tx->write(buffer + 2, len))
        return 0;
    if (s->retxLeft == s->retryCount)
        sendData(s);
    return 1;
}

// Returns one whole message or nothing; a partial one stays in rx. The buffer must take up to
// MaxMessage + 2 bytes.
int NwTcp::readMessage(quint8 iface, quint8 index, quint8 *buffer)
{
    Session *s = session(iface, index);
    if (!s || !buffer)
        return 0;
    if (s->rx->used() <= 2)
        return 0;
    quint16 len = s->rx->peekU16();
    if (len > MaxMessage) {
        // The stream has lost its framing: start over.
        reset(s);
        return 0;
    }
    if (s->rx->used() < len + 2)
        return 0;
    quint16 n = quint16(len + 2);
    // Compared around the read, so that only the step across half sends an ACK: in a FIFO of 8000
    // bytes, free space going from 3000 to 4500 does, from 4500 to 6000 does not.
    bool wasClosing = s->rx->free() < s->rx->size() / 2;
    s->rx->read(buffer, n);
    nwHooks->copy(buffer, &len, 2);
    // The window was nearly shut and has opened again: tell the peer at once
    // rather than leave it to its window probes.
    if (wasClosing && s->rx->free() >= s->rx->size() / 2 && s->state == Connected)
        sendAck(s);
    return 1;
}

bool NwTcp::isConnected(quint8 iface, quint8 index) const
{
    Session *s = session(iface, index);
    return s && s->state == Connected;
}

void NwTcp::resetCounters(quint8 iface, quint8 index)
{
    if (Session *s = session(iface, index))
        for (quint32 &c : s->counters)
            c = 0;
}

// Writes 28 bytes of fixed fields and then four for each counter, all little-endian. Without a
// session b is left untouched and the result is 0.
quint16 NwTcp::readStatus(quint8 iface, quint8 index, quint8 *b) const
{
    Session *s = session(iface, index);
    if (!s)
        return 0;
    NwIp *ip = m_root->ip();
    storeLe32(b, ip ? ip->address(iface) : 0);
    storeLe32(b + 4, s->peer);
    storeLe32(b + 8, s->rtoEst);
    storeLe16(b + 12, rto(s));
    storeLe16(b + 14, s->transport ? s->transport->port(iface, index) : 0);
    storeLe16(b + 16, s->peerPort);
    storeLe16(b + 18, quint16(s->state));
    storeLe16(b + 20, s->rx->size());
    storeLe16(b + 22, s->rx->average());
    storeLe16(b + 24, s->tx->size());
    storeLe16(b + 26, s->tx->average());
    for (int i = 0; i < Counters; ++i)
        storeLe32(b + 28 + 4 * i, s->counters[i]);
    return StatusRecord;
}

int NwTcp::state(quint8 iface, quint8 index) const
{
    Session *s = session(iface, index);
    return s ? int(s->state) : -1;
}

quint32 NwTcp::counter(quint8 iface, quint8 index, int i) const
{
    Session *s = session(iface, index);
    return (s && i >= 0 && i < Counters) ? s->counters[i] : 0;
}

quint16 NwTcp::sendMss(quint8 iface, quint8 index) const
{
    Session *s = session(iface, index);
    return s ? s->sndMss : 0;
}

quint16 NwTcp::currentRto(quint8 iface, quint8 index) const
{
    Session *s = session(iface, index);
    return s ? rto(s) : 0;
}

// masks holds one word per row with one bit per interface, which is why the loops stop at 32
// interfaces and TcpRows rows. An exact match of peer and port wins over a listener, even one
// found earlier.
int NwTcp::receive(const quint32 *masks, quint32 src, quint16 srcPort, const quint8 *seg, quint16 length)
{
    Session *found = nullptr;
    Session *listener = nullptr;
    for (quint8 i = 0; i < m_ifaceCount && i < 32 && !found; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count && k < NwTransport::TcpRows; ++k) {
            Session *s = m_ifaces[i]->sessions[k];
            if (!s || !(masks[k] & (1u << i)))
                continue;
            if (s->peer == src && s->peerPort == srcPort) {
                found = s;
                break;
            }
            if (!listener && (s->flags & Listening) && s->peer == 0 && s->peerPort == 0)
                listener = s;
        }
    }
    if (!found && listener) {
        found = listener;
        found->peer = src;
        found->peerPort = srcPort;
        // Should the segment not lead to a connection, the close timer resets the session and
        // frees the listener for others.
        found->tClose = found->closeTime;
    }
    if (!found)
        return 0;
    process(found, seg, length);
    if (found->notify) {
        found->notify = 0;
        m_root->tcpReceived(found->iface, found->index);
    }
    return 1;
}

void NwTcp::process(Session *s, const quint8 *seg, quint16 length)
{
    ++s->counters[SegmentsReceived];
    // Includes the header, whereas BytesSent counts data only.
    s->counters[BytesReceived] += length;
    const quint32 seq = loadBe32(seg + 4);
    const quint32 ack = loadBe32(seg + 8);
    const quint16 h = quint16((seg[12] >> 4) * 4);
    const quint8 flags = seg[13];
    const quint16 wnd = loadBe16(seg + 14);
    const quint16 w = quint16(length - h);
    const quint8 *data = seg + h;

    switch (s->state) {
    case Closed:
        if (flags & Rst) {
            reset(s);
        } else if (flags & Ack) {
            // An acknowledgement for a connection unknown here: the RST takes its sequence number
            // from the ACK, so that the peer will accept it.
            s->sndNxt = ack;
            sendSegment(s, Rst, ack, 0, nullptr, 0, false);
            reset(s);
        } else if (!(flags & Syn)) {
            // ignored
        } else if (seq == s->rcvNxt && s->rcvNxt != 0) {
            sendSegment(s, Rst | Ack, 0, s->rcvNxt, nullptr, 0, false);
        } else {
            if (h > 20)
                parseOptions(s, seg, h);
            s->rcvNxt = seq + 1;
            quint32 isn = initialSequence();
            if (sendSegment(s, Syn | Ack, isn, s->rcvNxt, nullptr, 0, true)) {
                s->state = SynReceived;
                s->sndUna = isn;
                s->sndNxt = isn + 1;
                // Bounds the wait for the ACK that completes the opening. The connect timer stops,
                // as the peer has opened the session instead.
                s->tClose = s->closeTime;
                s->tConnect = 0;
            } else {
                reset(s);
            }
        }
        return;

    case SynSent: {
        if (!(flags & Ack))
            return;
        // With an initial number of 1000, sndUna is 1000 and sndNxt 1001, so only 1001 passes.
        if (!(seqLt(s->sndUna, ack) && seqLe(ack, s->sndNxt))) {
            if (!(flags & Rst)) {
                sendSegment(s, Rst, ack, 0, nullptr, 0, false);
                ++s->counters[BadAcks];
            }
            reset(s);
            return;
        }
        if ((flags & Rst) || !(flags & Syn)) {
            reset(s);
            return;
        }
        s->sndUna = ack;
        s->peerWnd = wnd;
        s->rcvNxt = seq + 1;
        parseOptions(s, seg, h);
        enterConnected(s);
        if (s->state != Connected)
            return;
        // Data that came with the SYN are stored only now, since enterConnected empties rx.
        if (w > 0 && w <= s->rx->free())
            store(s, data, w);
        sendAck(s);
        return;
    }

    case SynReceived:
        if (seq != s->rcvNxt || !(flags & Ack))
            return;
        if (flags & Rst) {
            reset(s);
            return;
        }
        if (ack == s->sndUna + 1) {
            if (h > 20)
                parseOptions(s, seg, h);
            enterConnected(s);
            if (s->state != Connected)
                return;
            s->sndUna = ack;
            s->peerWnd = wnd;
            if (w > 0 && w <= s->rx->free()) {
                store(s, data, w);
                if (flags & Psh)
                    sendAck(s);
            }
        } else {
            sendSegment(s, Rst | Ack, s->sndNxt, s->rcvNxt, nullptr, 0, false);
            ++s->counters[BadAcks];
        }
        return;

    case Connected:
    case FinWait1:
    case FinWait2: {
        // A segment is taken when it covers receive next, or when any of it
        // lies inside the receive window (the acceptability test of TCP).
        // One that starts beyond receive next (a segment before it was
        // lost) keeps its acknowledgement and window, which are processed;
        // its data are dropped and a duplicate ACK tells the peer where the
        // stream stands.
        const quint32 rcvWnd = s->rx->free();
        auto inWindow = [&](quint32 x) { return seqLe(s->rcvNxt, x) && seqLt(x, s->rcvNxt + rcvWnd); };
        // A pure ACK at rcvNxt is covered too, even with rx full, so window updates still get
        // through when nothing can be received.
        const bool covers = seqLe(seq, s->rcvNxt) && seqLe(s->rcvNxt, seq + w);
        const bool ahead = !covers && rcvWnd > 0 && (inWindow(seq) || (w > 0 && inWindow(seq + w - 1)));
        if (!covers && !ahead) {
            sendAck(s);
            // An empty segment just before rcvNxt is what a keep-alive probe looks like; it gets
            // its ACK but is not a loss.
            if (!(s->state == Connected && w == 0))
                ++s->counters[SegmentsDropped];
            return;
        }
        if (flags & Rst) {
            // Only a reset at the exact point of the stream closes it; one
            // further on is answered with an ACK and otherwise ignored.
            if (ahead)
                sendAck(s);
            else
                reset(s);
            return;
        }
        if (flags & Syn) {
            sendSegment(s, Rst, s->sndNxt, 0, nullptr, 0, false);
            reset(s);
            ++s->counters[SegmentsDropped];
            return;
        }
        bool ackDue = false;
        bool dropped = false;
        quint32 n = seq + w - s->rcvNxt;
        if (ahead) {
            // Out of order: not kept. The duplicate ACK goes out at once.
            if (w > 0)
                ++s->counters[SegmentsDropped];
            dropped = true;
            ackDue = w > 0;
        } else if (qint32(n) > 0) {
            if (s->rx->free() < n) {
                // Not stored: the ACK (of what was received before it) tells
                // the peer to send it again once the window opens.
                ++s->counters[SegmentsDropped];
                dropped = true;
                ackDue = true;
            } else {
                // Skips what is already here. With rcvNxt 1000, a segment of 300 bytes from 900
                // has n = 200 new bytes, which begin 100 bytes into the data.
                store(s, data + (s->rcvNxt - seq), quint16(n));
                if (s->delayedAck == 0)
                    ackDue = true;
                s->tKeep = s->idle;
                s->probesLeft = quint8(s->probeCount);
            }
        }
        // Only the push asks for this acknowledgement: it may wait for the
        // host's answer, which carries it (the delayed-ACK tick set here
        // bounds the wait).
        bool holdable = false;
        if ((flags & Psh) && !dropped) {
            s->tAck = 1;
            s->notify = s->rx->used() ? 1 : s->notify;
            // Worked out before ackDue is set for the push: an acknowledgement that is due for
            // another reason must not be held.
            holdable = m_ackHold && !ackDue && s->state == Connected && qint32(n) > 0;
            ackDue = true;
        }
        if (flags & Ack) {
            if (seqLe(s->sndUna, ack) && seqLe(ack, s->sndNxt)) {
                // Taken from duplicate ACKs as well, which is how a closed window is seen to open.
                s->peerWnd = wnd;
                if (ack != s->sndUna) {
                    quint32 acked = ack - s->sndUna;
                    // An acknowledged FIN makes acked one larger than the bytes in tx.
                    quint16 d = quint16(qMin<quint32>(acked, s->tx->used()));
                    s->tx->discard(d);
                    s->sndUna = ack;
                    if (s->retxLeft == s->retryCount)
                        s->tRetx = rtoFromNow(s);
                    if (s->sndUna == s->sndNxt) {
                        // Measured only when nothing is left in flight, because lastSend is the
                        // time of the latest segment and this ACK then covers it.
                        qint32 sample = qint32(nwTimeOfDay() - s->lastSend);
                        // The time of day restarts at midnight: a sample
                        // across it (or without a send) is no measurement.
                        if (s->lastSend && sample >= 0 && sample < (60 << 16))
                            s->rtoEst = nwSrtt(sample, s->srtt8, s->dev4);
                        s->tRetx = 0;
                        s->retxLeft = quint8(s->retryCount);
                    }
                    s->tKeep = s->idle;
                }
                s->probesLeft = quint8(s->probeCount);
                if (s->state == FinWait1 && s->sndUna == s->sndNxt)
                    s->state = FinWait2;
                // Data sent here carry the acknowledgement themselves, so a separate one is needed
                // only when nothing went out. A FIN is handled further down instead.
                if (s->retxLeft == s->retryCount && !(flags & Fin)) {
                    int sent = sendData(s);
                    if (!sent && ackDue)
                        ackOrHold(s, holdable);
                    return;
                }
            } else {
                ++s->counters[BadAcks];
            }
        }
        if (flags & Fin) {
            if (dropped || s->rcvNxt != seq + w) {
                // Data before the FIN are missing: wait for them.
                if (ackDue)
                    sendAck(s);
                return;
            }
            s->rcvNxt += 1;
            bool wasConnected = s->state == Connected;
            // Our own FIN is already acknowledged in this state, so the peer's needs no more than
            // an ACK.
            if (s->state == FinWait2) {
                sendAck(s);
            } else {
                if (s->rx->used())
                    s->notify = 1;
                sendSegment(s, Fin | Ack, s->sndNxt, s->rcvNxt, nullptr, 0, false);
                s->sndNxt += 1;
            }
            s->tClose = s->closeTime ? s->closeTime : 1;
            // From here on only tClose counts; data left in rx are announced directly below
            // instead of by the push timer.
            s->tRetx = s->tAck = s->tKeep = s->tPush = 0;
            s->state = LastAck;
            // The host takes what was received before it learns of the close.
            if (s->notify) {
                // Cleared before the call, so that receive does not announce the same data again.
                s->notify = 0;
                m_root->tcpReceived(s->iface, s->index);
            }
            if (wasConnected)
                m_root->tcpState(s->iface, s->index, false);
            return;
        }
        if (ackDue)
            ackOrHold(s, holdable);
        return;
    }

    case LastAck:
        if (seqLe(seq, s->rcvNxt) && seqLe(s->rcvNxt, seq + w)) {
            if ((flags & Ack) && ack == s->sndNxt) {
                // The reset is left to the next fast tick; until then further segments fall to the
                // default case and are ignored.
                s->state = Close;
                s->tClose = 1;
                return;
            }
        }
        // A repeated FIN means that our last segment may have been lost, so it is acknowledged
        // again.
        if (!(flags & Rst))
            sendAck(s);
        return;

    default:
        return;
    }
}
