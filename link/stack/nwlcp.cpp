/*
 * Runs each channel as a small state machine: Closed, Connecting, Connected, and back to Closed
 * through reset. Three inputs drive it: receive for packets from the peer, send for messages from
 * the host, and fastTick for the timers. Sent data stays in a ring of slots until onAck releases
 * it, so a repeat goes out byte for byte as before. Timers count down in ticks and 0 means
 * stopped, which is why intervals computed as 0 are raised to 1. A channel must be configured and
 * its link set up before it sends or accepts anything.
 */
#include "link/stack/nwlcp.h"

#include "link/stack/nwpool.h"
#include "link/stack/nweth.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwsvcport.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwip.h"
#include "link/stack/nwutil.h"
#include "source/math/tcrc.h"

#include <cstring>
#include <new>

namespace {

// err = sample - mean8/8; mean8 += err; dev4 += |err| - dev4/4.
quint32 smooth(qint32 sample, qint32 &mean8, qint32 &dev4)
{
    const qint32 err = sample - (mean8 >> 3);
    mean8 += err;
    dev4 += (err < 0 ? -err : err) - (dev4 >> 2);
    const qint32 v = (mean8 >> 3) + dev4;
    return v < 0 ? 0u : quint32(v);
}

// Connects the service to the stack's other modules. A missing module reads as 0, and for resolve
// that means "not known yet", so connect simply tries again later.
class StackPort : public NwStackRowPort<NwLcpService::Port, NwTransport::RowLcp>
{
public:
    using NwStackRowPort::NwStackRowPort;
    quint32 localAddress(quint8 iface) override { return m_root->ip() ? m_root->ip()->address(iface) : 0; }
    quint16 localPort(quint8 iface) override { return m_root->udp() ? m_root->udp()->port(iface, NwTransport::RowLcp) : 0; }
    quint32 resolve(quint8 iface, const quint8 *name) override { return m_root->dns() ? m_root->dns()->resolve(iface, name) : 0; }
    void state(quint8 iface, quint8 channel, bool) override { m_root->lcpState(iface, channel); }
    bool received(quint8, quint8, quint8, const quint8 *message) override { return m_root->lcpReceived(message) != 0; }
    quint32 timeOfDay() override { return nwTimeOfDay(); }
};

// Built on first use and then shared by all channels.
const TCrc &crcTable()
{
    static const TCrc crc;
    return crc;
}

} // namespace

quint16 nwLcpCrc(const quint8 *packet, quint16 len)
{
    if (!packet || len < NwLcpHeaderSize || len > NwLcpMaxInput)
        return 0;
    // The sum is taken over a copy, because the two CRC bytes must count as zero while the
    // caller's packet is const.
    quint8 buf[NwLcpMaxInput];
    std::memcpy(buf, packet, len);
    buf[4] = buf[5] = 0;
    const quint16 swapped = crcTable().calc(buf, len);
    // The byte swap makes the low byte land first once storeLe16 writes the value.
    return quint16((swapped >> 8) | (swapped << 8));
}

void nwLcpSeal(quint8 *packet, quint16 len)
{
    const quint16 crc = nwLcpCrc(packet, len);
    storeLe16(packet + 4, crc);
}

bool nwLcpCheck(const quint8 *packet, quint16 len)
{
    // The length is tested here too: nwLcpCrc answers 0 for a bad length, and a packet storing 0
    // would then seem to match.
    if (!packet || len < NwLcpHeaderSize || len > NwLcpMaxInput)
        return false;
    return nwLcpCrc(packet, len) == loadLe16(packet + 4);
}

NwLcpConfig NwLcpConfig::read(const quint8 *cfg)
{
    NwLcpConfig c;
    c.peerAddress = loadLe32(cfg);
    std::memcpy(c.peerName, cfg + 4, 16);
    // A name that fills all 16 bytes has no terminator in the record, so one is added here.
    c.peerName[16] = 0;
    c.peerPort = loadLe16(cfg + 20);
    c.tos = loadLe16(cfg + 22);
    c.connectAttempts = loadLe16(cfg + 24);
    c.block = loadLe16(cfg + 26);
    // Bytes 30 and 31, and 46 and 47, are not read; write leaves them zero.
    c.retransmissions = loadLe16(cfg + 28);
    c.window = loadLe16(cfg + 32);
    c.connectInterval = loadLe16(cfg + 34);
    c.rtoLimit = loadLe16(cfg + 36);
    c.ackDelay = loadLe16(cfg + 38);
    c.keepAlive = loadLe16(cfg + 40);
    c.inactivity = loadLe16(cfg + 42);
    c.flags = loadLe16(cfg + 44);
    return c;
}

void NwLcpConfig::write(quint8 *cfg) const
{
    std::memset(cfg, 0, NwLcpConfigSize);
    storeLe32(cfg, peerAddress);
    // Copies only up to the terminator; the memset has already padded the rest of the field with
    // zeros.
    std::memcpy(cfg + 4, peerName, strnlen(peerName, 16));
    storeLe16(cfg + 20, peerPort);
    storeLe16(cfg + 22, tos);
    storeLe16(cfg + 24, connectAttempts);
    storeLe16(cfg + 26, block);
    storeLe16(cfg + 28, retransmissions);
    storeLe16(cfg + 32, window);
    storeLe16(cfg + 34, connectInterval);
    storeLe16(cfg + 36, rtoLimit);
    storeLe16(cfg + 38, ackDelay);
    storeLe16(cfg + 40, keepAlive);
    storeLe16(cfg + 42, inactivity);
    storeLe16(cfg + 44, flags);
}

// ---------------------------------------------------------------------------

NwLcpService *NwLcpService::create(NwPool *pool, Port *port, quint8 ifaceCount, quint8 channels)
{
    if (!pool || !port || ifaceCount == 0 || channels == 0)
        return nullptr;
    pool->lock();
    void *m = pool->alloc(sizeof(NwLcpService));
    // One pointer per channel, stored interface by interface: with 4 channels, interface 1 channel
    // 2 is entry 6. If this allocation fails the service block is given back, so nothing is left
    // half built.
    void *t = m ? pool->alloc(sizeof(Channel *) * ifaceCount * channels) : nullptr;
    if (m && !t)
        pool->release(m);
    pool->unlock();
    if (!m || !t)
        return nullptr;
    NwLcpService *l = new (m) NwLcpService();
    l->m_port = port;
    l->m_pool = pool;
    l->m_ifaces = ifaceCount;
    l->m_channels = channels;
    l->m_table = static_cast<Channel **>(t);
    return l;
}

NwLcpService *NwLcpService::create(NwStack *root, quint8 ifaceCount)
{
    NwPool *pool = root ? root->pool(1) : nullptr;
    if (!pool)
        return nullptr;
    // Raised to the stack's own count, so every interface of the stack has a row in the table.
    if (ifaceCount < root->interfaceCount())
        ifaceCount = root->interfaceCount();
    NwLcpService *l = nwWithStackPort<StackPort>(pool, root, [pool, root, ifaceCount](StackPort *port) {
        return create(pool, port, ifaceCount, root->lcpChannels());
    });
    // The service and its table come from pool 1, but configure takes the much larger channel
    // blocks from this pool.
    if (l)
        l->m_pool = root->pool(0); // the channels
    return l;
}

NwLcpService::Channel *NwLcpService::find(quint8 iface, quint8 channel) const
{
    if (iface >= m_ifaces || channel >= m_channels)
        return nullptr;
    // A null entry means the channel was never configured; callers treat it like an index out of
    // range.
    return m_table[iface * m_channels + channel];
}

bool NwLcpService::configure(quint8 iface, quint8 channel, const quint8 *cfg)
{
    if (iface >= m_ifaces || channel >= m_channels || !cfg)
        return false;
    Channel *&slot = m_table[iface * m_channels + channel];
    // A channel is allocated once and reused when configured again, so its link state and most of
    // its counters survive.
    if (!slot) {
        void *m = m_pool->alloc(sizeof(Channel));
        if (!m)
            return false;
        slot = static_cast<Channel *>(m);
        slot->iface = iface;
        slot->channel = channel;
    }
    Channel *c = slot;
    c->cfg = NwLcpConfig::read(cfg);
    // The window may not exceed the number of send slots, or unacknowledged packets would be
    // overwritten.
    if (c->cfg.window > NwLcpWindowMax)
        c->cfg.window = NwLcpWindowMax;
    if (c->cfg.block > NwLcpBlockMax)
        c->cfg.block = NwLcpBlockMax;
    reset(c);
    return true;
}

// Returns the channel to Closed and prepares the next attempt. The configured window and block
// come back, since a handshake may have lowered them. Statistics stay, apart from the two time-out
// figures, and so do the link flag and the drop count.
void NwLcpService::reset(Channel *c)
{
    const bool wasConnected = c->state == Connected;
    c->st[StRtoEstimate] = 0;
    c->st[StRto] = 0;
    c->sndNext = c->sndUna = c->rtxCursor = c->sndCredit = c->peerBase = 0;
    c->rcvNext = c->rcvCredit = c->rcvCreditAck = c->rtxPending = 0;
    c->attemptsLeft = c->rtxLeft = 0;
    c->dgRcvNext = c->dgSndSeq = c->slotNext = c->slotOldest = 0;
    c->rttMean8 = c->rttDev4 = c->useMean8 = c->useDev4 = 0;
    c->windowUse = 0;
    c->rtoBase = 0;
    c->tConnect = c->tRtx = c->tAck = c->tKeep = c->tIdle = c->tProbe = 0;
    c->state = Closed;
    c->block = c->cfg.block;
    c->window = c->cfg.window;
    c->version = NwLcpVersion;
    c->attemptsLeft = c->cfg.connectAttempts;
    // A passive channel forgets its peer, so the next caller can claim it. An active one arms the
    // connect timer instead, and with NwLcpByName drops the address so that the name is looked up
    // afresh.
    if (c->cfg.flags & NwLcpPassive) {
        c->cfg.peerAddress = 0;
        c->cfg.peerPort = 0;
    } else {
        if (c->cfg.flags & NwLcpByName)
            c->cfg.peerAddress = 0;
        c->tConnect = c->cfg.connectInterval ? c->cfg.connectInterval : 1;
    }
    // Reported last, when the channel is already in its closed state, and only if it had been
    // connected.
    if (wasConnected)
        m_port->state(c->iface, c->channel, false);
}

bool NwLcpService::sendPacket(Channel *c, const quint8 *p, quint16 len)
{
    c->st[StSent]++;
    c->st[StSentBytes] += len;
    return m_port->udpSend(c->iface, c->cfg.peerAddress, c->cfg.peerPort, quint8(c->cfg.tos), p, len);
}

bool NwLcpService::sendConnect(Channel *c)
{
    quint8 p[NwLcpHeaderSize] = {NwLcpConnect, quint8(c->window), quint8(c->block), NwLcpVersion, 0, 0};
    nwLcpSeal(p, sizeof(p));
    return sendPacket(c, p, sizeof(p));
}

void NwLcpService::sendAck(Channel *c)
{
    // Byte 1 is how many packets may still come, byte 2 the next sequence number expected, which
    // acknowledges everything before it.
    quint8 p[NwLcpHeaderSize] = {NwLcpAck, quint8(c->rcvCredit), quint8(c->rcvNext), 0, 0, 0};
    nwLcpSeal(p, sizeof(p));
    c->rcvCreditAck = c->rcvCredit;
    sendPacket(c, p, sizeof(p));
}

void NwLcpService::connect(Channel *c)
{
    if (c->cfg.flags & NwLcpByName) {
        const quint32 a = m_port->resolve(c->iface, reinterpret_cast<const quint8 *>(c->cfg.peerName));
        // The name is not resolved yet: look again in 32 ticks without using up a connect attempt.
        if (!a) {
            c->tConnect = 32;
            return;
        }
        c->cfg.peerAddress = a;
    }
    // With 3 attempts, three timer expiries each send a connect packet; the fourth finds none left
    // and tickChannel resets the channel, which starts a new series.
    if (c->attemptsLeft) {
        sendConnect(c);
        --c->attemptsLeft;
        c->tConnect = c->cfg.connectInterval ? c->cfg.connectInterval : 1;
        c->state = Connecting;
    }
}

// Both ends finish the handshake here: with accept null after the peer's connect packet, or with
// the acknowledgement that answered ours. Numbering starts at 1 on both sides. The acknowledgement
// sent from here is what lets a peer that is still connecting finish too.
void NwLcpService::enterConnected(Channel *c, const quint8 *accept)
{
    c->st[StConnections]++;
    c->state = Connected;
    c->rtoBase = c->cfg.rtoLimit;
    c->sndCredit = c->rcvCredit = c->window;
    c->sndNext = c->sndUna = c->rcvNext = 1;
    c->dgRcvNext = c->dgSndSeq = 1;
    c->slotNext = c->slotOldest = c->rtxCursor = c->rtxPending = 0;
    c->rtxLeft = c->cfg.retransmissions;
    c->tConnect = c->tRtx = c->tAck = c->tProbe = 0;
    c->tIdle = c->cfg.inactivity;
    if (accept) {
        c->peerBase = accept[1];
        // The peer's credit counted from its expected sequence; never more
        // than our own window (and so than the send slots).
        const int credit = int(accept[1]) + int(accept[2]) - 1;
        c->sndCredit = quint16(credit < 0 ? 0 : (credit > c->window ? c->window : credit));
    }
    sendAck(c);
    c->tKeep = c->cfg.keepAlive;
    m_port->state(c->iface, c->channel, true);
}

quint16 NwLcpService::dataLimit(const Channel *c) const
{
    // Block 4 allows 82 bytes and block 0 still 18. Block 32 would give 530 and is cut to 528, the
    // room in a slot behind the header.
    const int limit = c->block * 16 + 18;
    return quint16(limit > NwLcpMaxData ? NwLcpMaxData : limit);
}

// The measured value counts only with NwLcpMeasuredRto and never lifts the result above rtoLimit.
quint16 NwLcpService::rto(const Channel *c) const
{
    quint32 v = c->cfg.rtoLimit;
    if ((c->cfg.flags & NwLcpMeasuredRto) && c->rtoBase < v)
        v = c->rtoBase;
    return quint16(v ? v : 1);
}

// Doubles the wait for each retransmission used. With 3 allowed, 2 left and a base of 5, the shift
// is 2 and the wait 20 ticks, unless rtoLimit is lower. Without NwLcpMeasuredRto the base is
// already rtoLimit, so the wait stays there.
quint16 NwLcpService::backedOffRto(const Channel *c) const
{
    int shift = int(c->cfg.retransmissions) - int(c->rtxLeft) + 1;
    if (shift < 0)
        shift = 0;
    if (shift > 16)
        shift = 16;
    const quint64 base = (c->cfg.flags & NwLcpMeasuredRto) ? c->rtoBase : c->cfg.rtoLimit;
    quint64 v = base << shift;
    if (v > c->cfg.rtoLimit)
        v = c->cfg.rtoLimit;
    return quint16(v ? v : 1);
}

// Queues and sends one numbered packet. False means nothing was queued and no sequence number was
// used, so the caller can offer the same data again.
bool NwLcpService::sendData(Channel *c, quint8 kind, const quint8 *data, quint16 len)
{
    if (len > dataLimit(c) || c->sndCredit == 0 || inFlight(c) >= NwLcpWindowMax)
        return false;
    Slot &s = c->slots[c->slotNext % NwLcpWindowMax];
    s.packet[0] = NwLcpData;
    s.packet[1] = quint8(c->sndNext);
    // Bit 0x80 asks the receiver to acknowledge at once instead of after its delay.
    s.packet[2] = (c->cfg.flags & NwLcpAckEvery) ? 0x80 : 0;
    s.packet[3] = kind;
    s.packet[4] = s.packet[5] = 0;
    if (len)
        std::memcpy(s.packet + NwLcpHeaderSize, data, len);
    s.len = quint16(NwLcpHeaderSize + len);
    nwLcpSeal(s.packet, s.len);
    s.time = m_port->timeOfDay();
    c->windowUse = smooth(c->sndCredit, c->useMean8, c->useDev4);
    sendPacket(c, s.packet, s.len); // a lost packet is repaired by retransmission
    --c->sndCredit;
    c->sndNext = quint8(c->sndNext + 1);
    c->slotNext = quint16((c->slotNext + 1) % NwLcpWindowMax);
    c->tProbe = 0;
    // A timer already running belongs to an older packet and must not be pushed back by newer
    // ones.
    if (c->tRtx == 0) {
        c->tRtx = rto(c);
        c->st[StRto] = c->tRtx;
    }
    return true;
}

// Resends one packet, and the cursor moves on, so repeated calls walk through everything in flight
// from the oldest and wrap round.
void NwLcpService::retransmit(Channel *c)
{
    const quint8 n = inFlight(c);
    if (n == 0)
        return;
    if (c->rtxCursor >= n)
        c->rtxCursor = 0;
    Slot &s = c->slots[(c->slotOldest + c->rtxCursor) % NwLcpWindowMax];
    // The time is renewed, so the round trip is measured from the latest sending.
    s.time = m_port->timeOfDay();
    c->st[StRetransmissions]++;
    sendPacket(c, s.packet, s.len);
    c->rtxCursor = quint16((c->rtxCursor + 1) % n);
}

void NwLcpService::onAck(Channel *c, const quint8 *p)
{
    const quint8 ack = p[2];
    const quint8 credit = p[1];
    const quint8 before = inFlight(c);
    // The number of packets newly acknowledged, modulo 256: from 254 to 2 is 4. A stale
    // acknowledgement one behind gives 255, more than can be in flight, and is dropped below.
    const quint8 n = nwLcpSeqDiff(quint8(c->sndUna), ack);
    if (n > before) {
        ++c->dropped; // acknowledges something never sent
        return;
    }
    c->tIdle = c->cfg.inactivity;
    c->peerBase = ack;
    if (n > 0) {
        // The round trip is timed on the newest packet that this acknowledgement covers.
        const Slot &last = c->slots[(c->slotOldest + n - 1) % NwLcpWindowMax];
        // Round trips above a minute (or across midnight, where the clock
        // starts again) count as one minute.
        const quint32 MaxRtt = 60u << 16;
        const quint32 rtt = m_port->timeOfDay() - last.time;
        const quint32 est = smooth(qint32(rtt > MaxRtt ? MaxRtt : rtt), c->rttMean8, c->rttDev4);
        c->st[StRtoEstimate] = est;
        // Shifting by 11 turns 1/65536 s into 1/32 s. An estimate of 16384, a quarter second,
        // gives 8, and the added one makes 9.
        quint32 base = (est >> 11) ? (est >> 11) : 1;
        base += 1;
        c->rtoBase = quint16(base < c->cfg.rtoLimit ? base : c->cfg.rtoLimit);
        c->sndUna = ack;
        c->slotOldest = quint16((c->slotOldest + n) % NwLcpWindowMax);
        // The cursor counts from the oldest slot, which has just moved by n, so it moves back by
        // the same amount.
        c->rtxCursor = c->rtxCursor > n ? quint16(c->rtxCursor - n) : 0;
        c->rtxLeft = c->cfg.retransmissions;
    }
    const quint8 flying = inFlight(c);
    // At most the packets behind the oldest can still await a repeat.
    if (c->rtxPending >= flying)
        c->rtxPending = flying ? flying - 1 : 0;
    // The peer counts its credit from the acknowledged sequence, so packets still out are already
    // using it: credit 8 with 3 in flight leaves 5. The second limit keeps the total within our
    // own window.
    int room = int(credit) - int(flying);
    const int most = int(c->window) - int(flying);
    if (room > most)
        room = most;
    c->sndCredit = quint16(room < 0 ? 0 : room);
    if (flying == 0) {
        c->tRtx = 0;
        c->rtxPending = 0;
        if (c->tProbe == 0)
            c->tProbe = c->cfg.keepAlive / 2;
    } else if (n > 0) {
        // Progress: the oldest packet still out gets a full RTO of its own,
        // so a steady stream is not repeated needlessly.
        c->tRtx = rto(c);
        c->st[StRto] = c->tRtx;
    } else {
        // Nothing new was acknowledged although data is out, so one packet is repeated at once.
        // This does not use up a retransmission; only the timer in tickChannel does.
        if (c->rtxLeft) {
            c->tRtx = backedOffRto(c);
            c->st[StRto] = c->tRtx;
            retransmit(c);
        } else {
            reset(c);
        }
    }
}

void NwLcpService::onData(Channel *c, const quint8 *p, quint16 len)
{
    // The limit is the sender's data limit plus the 6 header bytes.
    if (len > c->block * 16 + 24) {
        ++c->dropped;
        return;
    }
    c->tIdle = c->cfg.inactivity;
    const quint8 seq = p[1];
    const quint8 kind = p[3];
    // Only the next packet in sequence is taken. Later ones are not buffered; the sender has to
    // repeat them.
    if (seq != quint8(c->rcvNext) || c->rcvCredit == 0 || kind > NwLcpPayload) {
        ++c->dropped;
        return;
    }
    // A probe uses a sequence number and is acknowledged like data, but the host never sees it.
    if (kind != NwLcpProbe) {
        quint8 msg[2 + NwLcpMaxInput];
        const quint16 n = kind == NwLcpPayload ? quint16(len - NwLcpHeaderSize) : 0;
        storeLe16(msg, n);
        if (n)
            std::memcpy(msg + 2, p + NwLcpHeaderSize, n);
        // Returning before rcvNext moves leaves the packet unacknowledged.
        if (!m_port->received(c->iface, c->channel, kind, msg)) {
            ++c->dropped; // the host could not take it: the sender will repeat it
            return;
        }
    }
    c->rcvNext = quint8(c->rcvNext + 1);
    --c->rcvCredit;
    // The acknowledgement may wait only while credit is left, the sender did not ask for haste and
    // a delay is configured. Otherwise the full window is granted again and sent now, which also
    // serves as keep-alive.
    if (c->rcvCredit > 0 && !(p[2] & 0x80) && c->cfg.ackDelay) {
        if (c->tAck == 0)
            c->tAck = c->cfg.ackDelay;
    } else {
        c->rcvCredit = c->window;
        c->tAck = 0;
        sendAck(c);
        c->tKeep = c->cfg.keepAlive;
    }
}

// Returns 0 when no channel wants the packet and 1 once one has taken it, even if it is then
// dropped for a bad CRC.
int NwLcpService::receive(quint32 rowMask, quint32 src, quint16 srcPort, const quint8 *p, quint16 len)
{
    if (!p || len < NwLcpHeaderSize || p[0] > NwLcpData)
        return 0;
    Channel *c = nullptr;
    Channel *passive = nullptr;
    for (int i = 0; i < m_ifaces * m_channels && !c; ++i) {
        Channel *x = m_table[i];
        if (!x || !x->linkUp || x->iface >= 32 || !(rowMask & (1u << x->iface)))
            continue;
        // An exact peer match wins over a passive channel that has no peer yet, wherever the two
        // stand in the table.
        if (x->cfg.peerAddress && x->cfg.peerAddress == src && x->cfg.peerPort == srcPort)
            c = x;
        else if (!passive && (x->cfg.flags & NwLcpPassive) && !x->cfg.peerAddress)
            passive = x;
    }
    if (!c)
        c = passive;
    if (!c)
        return 0;
    // Checked before a passive channel takes the sender as its peer, so a damaged packet cannot
    // claim it.
    if (!nwLcpCheck(p, len)) {
        ++c->dropped;
        return 1;
    }
    if (c == passive) {
        c->cfg.peerAddress = src;
        c->cfg.peerPort = srcPort;
    }
    switch (p[0]) {
    case NwLcpConnect: {
        c->st[StReceived]++;
        c->st[StReceivedBytes] += len;
        // A connect packet on a live connection means the peer has started over. The reset may
        // clear the peer address, so it is set again for the reply.
        if (c->state == Connected) {
            reset(c);
            c->cfg.peerAddress = src; // a passive channel stays with this peer
            c->cfg.peerPort = srcPort;
        }
        const quint8 w = p[1], b = p[2], v = p[3];
        // Terms no larger than ours are adopted: offered window 4 against our 8, both use 4.
        // Otherwise the connect packet sent below repeats our own terms.
        if (w >= 1 && w <= c->window && b <= c->block) {
            c->window = w;
            c->block = b;
            if (v == NwLcpVersion && c->state == Connecting) {
                enterConnected(c, nullptr);
                break;
            }
        }
        c->state = Closed;
        c->attemptsLeft = c->cfg.connectAttempts;
        sendConnect(c);
        // The reply counts as an attempt; the test stops a configured 0 from wrapping round.
        if (c->attemptsLeft)
            --c->attemptsLeft;
        c->state = Connecting;
        c->tConnect = c->cfg.connectInterval ? c->cfg.connectInterval : 1;
        break;
    }
    case NwLcpDatagram: {
        c->st[StDgReceived]++;
        c->st[StDgReceivedBytes] += len - NwLcpHeaderSize;
        if (c->state != Connected || len > NwLcpMaxPacket) {
            ++c->dropped;
            break;
        }
        const quint16 seq = loadBe16(p + 2);
        const quint16 gap = quint16(seq - c->dgRcvNext);
        // Expecting 5 and getting 8 counts 3 missing. A distance of 0x8000 or more means an older
        // or repeated datagram and counts nothing.
        if (gap && gap < 0x8000)
            c->st[StDgGaps] += gap;
        c->dgRcvNext = quint16(seq + 1);
        quint8 msg[2 + NwLcpMaxData];
        const quint16 n = quint16(len - NwLcpHeaderSize);
        storeLe16(msg, n);
        std::memcpy(msg + 2, p + NwLcpHeaderSize, n);
        m_port->received(c->iface, c->channel, NwLcpDatagram, msg);
        break;
    }
    case NwLcpAck:
        c->st[StReceived]++;
        c->st[StReceivedBytes] += len;
        if (c->state == Connecting)
            enterConnected(c, p);
        else if (c->state == Connected)
            onAck(c, p);
        else
            reset(c);
        break;
    case NwLcpData:
        c->st[StReceived]++;
        c->st[StReceivedBytes] += len;
        if (c->state != Connected)
            reset(c);
        else
            onData(c, p, len);
        break;
    }
    return 1;
}

int NwLcpService::send(quint8 iface, quint8 channel, quint8 kind, const quint8 *message)
{
    Channel *c = find(iface, channel);
    if (!c || !c->linkUp || c->state != Connected || !message)
        return 0;
    const quint16 len = loadLe16(message);
    const quint8 *data = message + 2;
    // Datagrams bypass credit and slots, so they are neither limited by the window nor repeated.
    if (kind == NwLcpDatagram) {
        if (len > NwLcpMaxData)
            return 0;
        quint8 p[NwLcpMaxPacket];
        p[0] = NwLcpDatagram;
        p[1] = 0;
        storeBe16(p + 2, c->dgSndSeq);
        p[4] = p[5] = 0;
        std::memcpy(p + NwLcpHeaderSize, data, len);
        nwLcpSeal(p, quint16(NwLcpHeaderSize + len));
        if (!m_port->udpSend(c->iface, c->cfg.peerAddress, c->cfg.peerPort, quint8(c->cfg.tos), p,
                             quint16(NwLcpHeaderSize + len)))
            return 0;
        // The number advances only after the port took the datagram, so a refused send shows no
        // gap to the peer.
        c->dgSndSeq = quint16(c->dgSndSeq + 1);
        c->st[StDgSent]++;
        c->st[StDgSentBytes] += len;
        return 1;
    }
    if (kind == NwLcpEvent)
        return sendData(c, NwLcpEvent, nullptr, 0) ? 1 : 0;
    if (kind == NwLcpPayload)
        return sendData(c, NwLcpPayload, data, len) ? 1 : 0;
    return 0;
}

void NwLcpService::tickChannel(Channel *c)
{
    if (c->tConnect && --c->tConnect == 0) {
        if ((c->cfg.flags & NwLcpPassive) || c->attemptsLeft == 0)
            reset(c);
        else
            connect(c);
    }
    // Tested after the connect timer, whose handling can change the state; the timers below belong
    // to a live connection.
    if (c->state != Connected)
        return;
    if (c->tRtx) {
        if (--c->tRtx == 0) {
            if (c->rtxLeft == 0) {
                reset(c);
                return;
            }
            // On expiry the oldest packet goes out now and the others follow one per tick through
            // rtxPending. Four in flight thus take this tick and the next three, and the round
            // costs one retransmission.
            c->rtxCursor = 0;
            retransmit(c);
            --c->rtxLeft;
            c->tRtx = backedOffRto(c);
            c->st[StRto] = c->tRtx;
            const quint8 n = inFlight(c);
            c->rtxPending = n ? n - 1 : 0;
        } else if (c->rtxPending) {
            retransmit(c);
            --c->rtxPending;
        }
    }
    if (c->tAck && --c->tAck == 0) {
        c->rcvCredit = c->window;
        sendAck(c);
        c->tKeep = c->cfg.keepAlive;
    }
    // A keep-alive is an ordinary acknowledgement with the credit as it stands.
    if (c->tKeep && --c->tKeep == 0) {
        sendAck(c);
        c->tKeep = c->cfg.keepAlive;
    }
    if (c->tIdle && --c->tIdle == 0) {
        reset(c);
        return;
    }
    // The empty probe must be acknowledged, so it finds out whether a quiet peer is still there;
    // with data in flight the retransmission timer does that.
    if (c->tProbe && --c->tProbe == 0 && inFlight(c) == 0)
        sendData(c, NwLcpProbe, nullptr, 0);
}

void NwLcpService::fastTick()
{
    for (int i = 0; i < m_ifaces * m_channels; ++i) {
        Channel *c = m_table[i];
        if (c && c->linkUp)
            tickChannel(c);
    }
}

void NwLcpService::setLink(quint32 ifaceMask, bool up)
{
    for (int i = 0; i < m_ifaces * m_channels; ++i) {
        Channel *c = m_table[i];
        // Interface 32 and up have no bit in the mask, and shifting that far would be undefined.
        if (!c || c->iface >= 32 || !(ifaceMask & (1u << c->iface)))
            continue;
        // Only a change of link resets the channel, so repeating the same state leaves a running
        // connection alone.
        if (bool(c->linkUp) != up) {
            reset(c);
            c->linkUp = up;
        }
    }
}

void NwLcpService::setLinkAll(bool up) { setLink(0xFFFFFFFFu, up); }

void NwLcpService::resetCounters(quint8 iface, quint8 channel)
{
    // The drop count lies outside st and is kept.
    if (Channel *c = find(iface, channel))
        std::memset(c->st, 0, sizeof(c->st));
}

quint16 NwLcpService::readStatus(quint8 iface, quint8 channel, quint8 *buf, quint16 room)
{
    const Channel *c = find(iface, channel);
    if (!c || !buf || room < NwLcpStatusSize)
        return 0;
    storeLe32(buf, m_port->localAddress(iface));
    storeLe32(buf + 4, c->cfg.peerAddress);
    storeLe16(buf + 8, m_port->localPort(iface));
    storeLe16(buf + 10, c->cfg.peerPort);
    storeLe16(buf + 12, c->state);
    storeLe16(buf + 14, c->window);
    // The smoothed figure has 32 bits, the field 16, so it is capped instead of wrapping.
    storeLe16(buf + 16, quint16(c->windowUse > 0xFFFF ? 0xFFFF : c->windowUse));
    // Thirteen values from byte 18 end at 18 + 52 = 70, the size of the record.
    for (int i = 0; i < StatCount; ++i)
        storeLe32(buf + 18 + 4 * i, c->st[i]);
    return NwLcpStatusSize;
}

int NwLcpService::state(quint8 iface, quint8 channel) const
{
    const Channel *c = find(iface, channel);
    // -1 sets an unknown channel apart from a closed one, which is 0.
    return c ? c->state : -1;
}

quint32 NwLcpService::stat(quint8 iface, quint8 channel, int which) const
{
    const Channel *c = find(iface, channel);
    return (c && which >= 0 && which < StatCount) ? c->st[which] : 0;
}

quint32 NwLcpService::dropped(quint8 iface, quint8 channel) const
{
    const Channel *c = find(iface, channel);
    return c ? c->dropped : 0;
}

int NwLcpService::sendCredit(quint8 iface, quint8 channel) const
{
    const Channel *c = find(iface, channel);
    return c ? c->sndCredit : -1;
}
