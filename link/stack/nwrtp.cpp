/*
 * Runs RTP channels over the stack's UDP transport and reports on them by RTCP. configure builds
 * the channel records in pool 1, init then gives them the transport, open picks the SSRC the peer
 * must use, and setRemote names the peer. A non-zero peer port is what lets a channel send and
 * report; server channels learn theirs from accepted packets. Received packets update the counters
 * that sendReport and readStatus later read, and rtcpTick sets the pace of the reports.
 */
#include "link/stack/nwrtp.h"

#include "link/stack/nweth.h"
#include "link/stack/nwip.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"
#include "source/math/trtpseq.h"

#include <QRandomGenerator>

namespace {
const int UdpPayload = NwTransportOffset + 8; // RTP header in the frame buffer
}

// Two SSRCs are kept apart: ownSsrc marks packets coming in and is 0 while the channel is closed,
// sendSsrc is written into packets going out.
struct NwRtp::Channel
{
    NwTransport *udp;
    quint8 iface;
    quint8 index;
    quint32 peer;
    quint16 peerPort;
    quint16 flags;
    quint16 dstPort;
    quint16 payloadType;
    quint16 rtcpInterval;
    quint16 tos;
    quint32 ownSsrc;
    // receive side
    quint32 extHighest;
    quint32 received;
    quint32 lost;
    quint32 bytesReceived;
    // Arrival time minus the packet's RTP time stamp; only its change from packet to packet
    // matters.
    quint32 lastTransit;
    // Jitter scaled by 16, which keeps the fraction in integer arithmetic.
    quint32 jitter16;
    // This and extAtReport are snapshots taken at the last report, so that loss can be given per
    // interval.
    quint32 receivedAtReport;
    quint32 extAtReport;
    TRtpSeq seq;
    // Zero means that no sender report has arrived yet.
    quint32 srArrival;
    quint32 srInfo[5];
    // send side
    quint8 sendPt;
    quint32 sendSsrc;
    // Kept in 32 bits for the status; only the low 16 go into the RTP header.
    quint32 sequence;
    quint32 packetsSent;
    quint32 bytesSent;
    quint32 block[5];
    // Calls of rtcpTick left until the next report; 0 means none is due.
    quint16 rtcpTimer;
};

// Made by the first configure of an interface. Null entries in channels are channels not
// configured yet.
struct NwRtp::Iface
{
    quint8 count;
    Channel **channels;
};

NwRtp *NwRtp::create(NwStack *root)
{
    NwPool *p1 = root->pool(1);
    NwRtp *r = nwNew<NwRtp>(p1);
    if (!r)
        return nullptr;
    // At least one slot is made even if the stack counts no interfaces yet.
    quint8 count = root->interfaceCount() ? root->interfaceCount() : 1;
    p1->lock();
    void *arr = p1->alloc(sizeof(Iface *) * count);
    if (!arr)
        p1->release(r);
    p1->unlock();
    if (!arr)
        return nullptr;
    r->m_root = root;
    r->m_ifaceCount = count;
    r->m_ifaces = static_cast<Iface **>(arr);
    return r;
}

NwRtp::Channel *NwRtp::channel(quint8 iface, quint8 ch) const
{
    if (iface >= m_ifaceCount || !m_ifaces[iface] || ch >= m_ifaces[iface]->count)
        return nullptr;
    return m_ifaces[iface]->channels[ch];
}

// Creates the interface table and the channel on first use. A later call replaces the settings but
// keeps the peer, counters and SSRCs.
void NwRtp::configure(quint8 iface, quint8 ch, const quint8 *r)
{
    if (iface >= m_ifaceCount)
        return;
    NwPool *p1 = m_root->pool(1);
    if (!m_ifaces[iface]) {
        quint8 count = m_root->rtpChannels();
        p1->lock();
        Iface *f = static_cast<Iface *>(p1->alloc(sizeof(Iface)));
        void *arr = f ? p1->alloc(sizeof(Channel *) * count) : nullptr;
        if (f && !arr)
            p1->release(f);
        p1->unlock();
        if (!arr)
            return;
        f->count = count;
        f->channels = static_cast<Channel **>(arr);
        m_ifaces[iface] = f;
    }
    Iface *f = m_ifaces[iface];
    if (ch >= f->count)
        return;
    Channel *c = f->channels[ch];
    if (!c) {
        c = nwNew<Channel>(p1);
        if (!c)
            return;
        c->iface = iface;
        c->index = ch;
        f->channels[ch] = c;
    }
    c->flags = loadLe16(r);
    c->dstPort = loadLe16(r + 2);
    c->payloadType = loadLe16(r + 4);
    c->rtcpInterval = loadLe16(r + 6);
    c->tos = loadLe16(r + 8);
}

// Must follow configure: a channel added afterwards has no transport, and send returns 0 for it
// until init runs again.
void NwRtp::init()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i)
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k)
            if (Channel *c = m_ifaces[i]->channels[k])
                c->udp = m_root->udp();
}

// receive finds a channel by its own SSRC, so no two open channels may share one.
bool NwRtp::ssrcInUse(quint32 ssrc) const
{
    for (quint8 i = 0; i < m_ifaceCount; ++i)
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k)
            if (Channel *c = m_ifaces[i]->channels[k])
                if (c->ownSsrc == ssrc)
                    return true;
    return false;
}

void NwRtp::open(quint8 iface, quint8 ch, bool on)
{
    Channel *c = channel(iface, ch);
    if (!c)
        return;
    if (on) {
        c->sequence = 1;
        // Replaces the configured type with a dynamic one: channel 5 gets 101.
        c->payloadType = quint16(96 + ch);
        quint32 ssrc = 0;
        c->ownSsrc = 0;
        // Zero is excluded because it stands for a closed channel.
        while (ssrc == 0 || ssrcInUse(ssrc))
            ssrc = QRandomGenerator::global()->generate();
        c->ownSsrc = ssrc;
        c->rtcpTimer = c->rtcpInterval;
        return;
    }
    c->peer = 0;
    c->sendPt = 0;
    c->sendSsrc = 0;
    c->sequence = 0;
    c->packetsSent = c->bytesSent = 0;
    // With the port at 0, rtcpTick skips the channel, so the timer needs no clearing.
    c->peerPort = 0;
    c->ownSsrc = 0;
    c->extHighest = c->received = c->lost = c->bytesReceived = 0;
    c->seq.reset();
    c->lastTransit = c->jitter16 = c->receivedAtReport = c->extAtReport = 0;
    c->srArrival = 0;
    for (int i = 0; i < 5; ++i)
        c->srInfo[i] = c->block[i] = 0;
    m_root->rtpReady(iface, ch, false);
}

void NwRtp::localParams(quint8 iface, quint8 ch, quint8 *pt, quint32 *ssrc) const
{
    Channel *c = channel(iface, ch);
    if (pt)
        *pt = (c && c->ownSsrc) ? quint8(c->payloadType) : 0;
    if (ssrc)
        *ssrc = c ? c->ownSsrc : 0;
}

// The host hears only of changes between zero and non-zero. A server channel whose peer moves from
// port 5004 to 5006 raises nothing.
void NwRtp::setPeerPort(Channel *c, quint16 port)
{
    bool was = c->peerPort != 0;
    c->peerPort = port;
    if (was != (port != 0))
        m_root->rtpReady(c->iface, c->index, port != 0);
}

void NwRtp::setRemote(quint8 iface, quint8 ch, quint32 peer, quint8 pt, quint32 ssrc)
{
    Channel *c = channel(iface, ch);
    if (!c)
        return;
    c->peer = peer;
    c->sendPt = pt;
    c->sendSsrc = ssrc;
    // A server channel waits for the peer's first accepted packet to learn the port.
    if (!(c->flags & ServerMode))
        setPeerPort(c, c->dstPort);
}

// Channels 1 to 5 send the data followed by a CRC. On channel 0 the message also brings a kind and
// a time stamp, and the kind decides the payload type and whether a CRC goes in front of the data.
int NwRtp::send(quint8 iface, quint8 ch, const quint8 *message)
{
    Channel *c = channel(iface, ch);
    if (!c || !c->peerPort || !c->udp || !message || ch > 5)
        return 0;
    quint16 len;
    nwHooks->copy(&len, message, 2);
    const int room = NwStack::MaxFrame - UdpPayload - 12;
    quint8 frame[NwFrameRoom];
    quint8 *h = frame + UdpPayload;
    quint8 *payload = h + 12;
    quint16 n = 0;
    quint8 pt = c->sendPt;
    quint32 ts = nwTimeOfDay();
    if (ch >= 1) {
        if (len + 2 > room)
            return 0;
        nwHooks->copyFast(payload, message + 2, len);
        storeBe16(payload + len, nwCrc16Xmodem(message + 2, len));
        n = quint16(len + 2);
    } else {
        // The 6 bytes are the kind and time stamp: a length of 166 leaves 160 data bytes. Room for
        // a CRC is reserved for every kind.
        if (len < 6 || len - 6 + 2 > room)
            return 0;
        quint16 kind = loadBe16(message + 2);
        ts = loadBe32(message + 4);
        const quint8 *d = message + 8;
        quint16 dn = quint16(len - 6);
        if (kind == 0x0000 || kind == 0x0800) {
            // Static RTP payload types 0 and 8 replace the negotiated one, and no CRC is added.
            pt = kind == 0 ? 0 : 8;
            nwHooks->copyFast(payload, d, dn);
            n = dn;
        } else if (kind == 0x6000) {
            storeBe16(payload, nwCrc16Ffff(d, dn));
            nwHooks->copyFast(payload + 2, d, dn);
            n = quint16(dn + 2);
        } else {
            return 0;
        }
    }
    // Version 2 with no padding, extension or CSRC entries, so the header is exactly 12 bytes.
    h[0] = 0x80;
    h[1] = quint8(pt & 0x7F);
    storeBe16(h + 2, quint16(c->sequence));
    storeBe32(h + 4, ts);
    storeBe32(h + 8, c->sendSsrc);
    if (!c->udp->send(iface, quint8(NwTransport::RowRtp0 + ch), c->peer, c->peerPort, quint8(c->tos), frame, quint16(n + 12)))
        return 0;
    // Counted only after a successful send, so a failed packet's sequence number is used by the
    // next one.
    ++c->sequence;
    ++c->packetsSent;
    c->bytesSent += quint32(n) + 12;
    return 1;
}

bool NwRtp::isConnected(quint8 iface, quint8 ch) const
{
    Channel *c = channel(iface, ch);
    return c && c->peerPort && c->peer && c->sendSsrc;
}

// Sends one sender report with a single report block about the stream arriving under ownSsrc.
void NwRtp::sendReport(Channel *c)
{
    if (!c->udp)
        return;
    quint8 frame[NwFrameRoom];
    quint8 *p = frame + UdpPayload;
    quint32 expected = c->extHighest - c->extAtReport;
    quint32 got = c->received - c->receivedAtReport;
    c->extAtReport = c->extHighest;
    c->receivedAtReport = c->received;
    // Loss since the last report in 256ths: 100 expected and 90 received give 10 * 256 / 100 = 25.
    // Repeats can push got past expected, which counts as no loss.
    quint32 fraction = (expected == 0 || got >= expected) ? 0 : ((expected - got) * 256u) / expected;
    quint32 sec, frac;
    nwNtpTime(sec, frac);
    quint32 now = nwTimeOfDay();
    p[0] = 0x81;
    p[1] = 200;
    // RTCP lengths are in 32-bit words minus one: 52 bytes are 13 words, hence 12.
    storeBe16(p + 2, 12);
    storeBe32(p + 4, c->sendSsrc);
    storeBe32(p + 8, sec);
    storeBe32(p + 12, frac);
    storeBe32(p + 16, now);
    storeBe32(p + 20, c->packetsSent);
    storeBe32(p + 24, c->bytesSent);
    storeBe32(p + 28, c->ownSsrc);
    // The loss count is a signed 24-bit field; the mask keeps its sign bit clear.
    storeBe32(p + 32, ((fraction & 0xFF) << 24) | (c->lost & 0x7FFFFF));
    storeBe32(p + 36, c->extHighest);
    storeBe32(p + 40, c->jitter16 >> 4);
    bool haveSr = c->srArrival != 0;
    // Middle 32 bits of the peer's NTP time: seconds 0x12345678 and fraction 0x9ABCDEF0 give
    // 0x56789ABC.
    storeBe32(p + 44, haveSr ? (((c->srInfo[0] & 0xFFFF) << 16) | (c->srInfo[1] >> 16)) : 0);
    storeBe32(p + 48, haveSr ? now - c->srArrival : 0);
    c->udp->send(c->iface, quint8(NwTransport::RowRtp0 + c->index), c->peer, c->peerPort, quint8(c->tos), frame, SenderReport);
}

void NwRtp::rtcpTick()
{
    for (quint8 i = 0; i < m_ifaceCount; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count; ++k) {
            Channel *c = m_ifaces[i]->channels[k];
            if (!c || !c->peerPort || !c->rtcpTimer)
                continue;
            // With an interval of 3, every third tick sends a report. An interval of 0 leaves the
            // timer at 0 and so turns reports off.
            if (--c->rtcpTimer == 0) {
                sendReport(c);
                c->rtcpTimer = c->rtcpInterval;
            }
        }
    }
}

// Writes 21 little-endian words and then the 5 sender report words, 104 bytes in all; b must have
// room for them.
quint16 NwRtp::readStatus(quint8 iface, quint8 ch, quint8 *b) const
{
    Channel *c = channel(iface, ch);
    if (!c)
        return 0;
    NwIp *ip = m_root->ip();
    const quint32 v[21] = {c->peer, c->peerPort, c->sendSsrc, c->sendPt, c->sequence, c->packetsSent, c->bytesSent,
                           ip ? ip->address(iface) : 0, c->udp ? c->udp->port(iface, quint8(NwTransport::RowRtp0 + ch)) : 0u,
                           c->ownSsrc, c->ownSsrc ? c->payloadType : 0u, c->extHighest, c->received, c->lost,
                           c->jitter16 >> 4, c->bytesReceived, c->block[0], c->block[1], c->block[2], c->block[3], c->block[4]};
    for (int i = 0; i < 21; ++i)
        storeLe32(b + 4 * i, v[i]);
    for (int i = 0; i < 5; ++i)
        storeLe32(b + 84 + 4 * i, c->srInfo[i]);
    return StatusRecord;
}

// Skips the block's leading SSRC. With several blocks in a packet, the last one stays.
void NwRtp::storeBlock(Channel *c, const quint8 *block)
{
    for (int i = 0; i < 5; ++i)
        c->block[i] = loadBe32(block + 4 + 4 * i);
}

// Returns 0 when no channel claims the packet, and 1 once one has, even if the packet is then
// dropped as malformed or repeated.
int NwRtp::receive(const quint32 *masks, quint32 src, quint16 srcPort, const quint8 *d, quint16 length)
{
    if (length < 2 || (d[0] >> 6) != 2)
        return 0;
    // RTP and RTCP share the port; the second byte tells them apart, 200 being a sender report and
    // 201 a receiver report.
    bool rtcp = d[1] == 200 || d[1] == 201;
    if (length < (rtcp ? 8 : 12))
        return 0;
    quint32 ssrc = loadBe32(d + (rtcp ? 4 : 8));
    // Closed channels have an own SSRC of 0 and would otherwise match.
    if (!ssrc)
        return 0;
    Channel *c = nullptr;
    for (quint8 i = 0; i < m_ifaceCount && i < 32 && !c; ++i) {
        for (quint8 k = 0; m_ifaces[i] && k < m_ifaces[i]->count && k < Channels; ++k) {
            Channel *x = m_ifaces[i]->channels[k];
            // Only the peer's own address and port: a channel with a
            // configured peer port takes nothing from another port (a
            // server channel learns its port from the peer's packets).
            if (x && (masks[k] & (1u << i)) && x->ownSsrc == ssrc && x->peer == src
                && ((x->flags & ServerMode) || x->peerPort == srcPort)) {
                c = x;
                break;
            }
        }
    }
    if (!c)
        return 0;
    if (rtcp) {
        // A length field of 12 means 52 bytes. The loops below stay within total, which the
        // datagram is checked to hold.
        quint32 total = (quint32(loadBe16(d + 2)) + 1) * 4;
        if (length < total)
            return 1;
        if (c->flags & ServerMode)
            setPeerPort(c, srcPort);
        int count = d[0] & 0x1F;
        quint32 off = 8;
        if (d[1] == 200) {
            if (total < 28)
                return 1;
            for (int i = 0; i < 5; ++i)
                c->srInfo[i] = loadBe32(d + 8 + 4 * i);
            c->srArrival = nwTimeOfDay();
            // A report arriving at time 0 would look like none at all.
            if (!c->srArrival)
                c->srArrival = 1;
            off = 28;
        }
        // The count comes from the packet, so each 24-byte block must also fit before it is read.
        for (int i = 0; i < count && off + 24 <= total; ++i, off += 24)
            storeBlock(c, d + off);
        return 1;
    }
    // Extensions and CSRC entries would move the payload away from offset 12, so such packets are
    // dropped.
    if ((d[0] & 0x10) || (d[0] & 0x0F))
        return 1;
    c->bytesReceived += length;
    if (!receiveSequence(c, d))
        return 1;
    // Done only after the sequence check, so a rejected or repeated packet cannot change the port.
    if (c->flags & ServerMode)
        setPeerPort(c, srcPort);
    m_root->rtpReceived(c->iface, c->index, d + 12, quint16(length - 12));
    return 1;
}

bool NwRtp::receiveSequence(Channel *c, const quint8 *d)
{
    const TRtpSeq::Result order = c->seq.update(loadBe16(d + 2));
    if (order == TRtpSeq::Rejected)
        return false;
    c->received = c->seq.received();
    c->extHighest = c->seq.extHighest();
    c->lost = c->seq.lostClamped();
    const quint32 transit = nwTimeOfDay() - loadBe32(d + 4);
    if (order == TRtpSeq::First) {
        // The count starts here: the next report's interval begins with
        // this packet, and the jitter has nothing to compare with yet.
        c->extAtReport = c->extHighest - 1;
        c->receivedAtReport = 0;
        c->lastTransit = transit;
        return true;
    }
    // A repeat has already updated the counters, but it adds nothing to the jitter and its payload
    // is not passed on.
    if (order == TRtpSeq::Repeat)
        return false;
    // The signed difference stays right when the unsigned transit times wrap.
    qint32 diff = qint32(transit - c->lastTransit);
    if (diff < 0)
        diff = -diff;
    // Moves the average by a sixteenth of the deviation: 160 (jitter 10) with a diff of 26 becomes
    // 160 + 26 - 10 = 176, jitter 11.
    c->jitter16 += quint32(diff) - ((c->jitter16 + 8) >> 4);
    c->lastTransit = transit;
    return true;
}
