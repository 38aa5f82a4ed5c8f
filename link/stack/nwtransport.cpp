/*
 * Keeps a set of local ports for each interface and uses it to stamp outgoing UDP or TCP segments
 * and to sort incoming ones. Sending writes ports and checksum into the caller's frame and hands
 * it to the IP layer, so nothing goes out before init() has fetched that layer. Receiving checks
 * lengths and checksum, turns the destination port into one interface mask per row, and lets the
 * UDP services or the TCP sessions decide whether the data is theirs. An instance serves one
 * protocol, chosen in create(), and counts both directions.
 */
#include "link/stack/nwtransport.h"

#include "link/stack/nweth.h"
#include "link/stack/nwip.h"
#include "link/stack/nwlist.h"
#include "link/stack/nwrtp.h"
#include "link/stack/nwservices.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtcp.h"
#include "link/stack/nwutil.h"

struct NwTransport::Table
{
    // Must stay the first member: the list walks cast a NwNode pointer straight to a Table.
    NwNode node;
    quint16 *ports;
    quint8 iface;
};

NwTransport *NwTransport::create(NwStack *root, int kind)
{
    NwPool *p = root->pool(1);
    p->lock();
    void *top = p->alloc(0);
    p->unlock();
    NwTransport *t = nwNew<NwTransport>(p);
    NwList *l = t ? NwList::create(p) : nullptr;
    if (!l) {
        p->lock();
        p->release(top);
        p->unlock();
        return nullptr;
    }
    t->m_root = root;
    t->m_tables = l;
    t->m_kind = quint8(kind);
    // Any other kind gets zero rows, so configure() stores nothing and send() returns 0.
    t->m_rows = kind == Udp ? UdpRows : kind == Tcp ? TcpRows : 0;
    return t;
}

NwTransport::Table *NwTransport::table(quint8 iface) const
{
    for (NwNode *n = m_tables->head()->next; n != m_tables->head(); n = n->next) {
        Table *t = reinterpret_cast<Table *>(n);
        if (t->iface == iface)
            return t;
    }
    return nullptr;
}

void NwTransport::configure(quint8 iface, const quint16 *ports)
{
    if (!m_rows)
        return;
    Table *t = table(iface);
    if (t) {
        // An interface configured again keeps its memory. It is unlinked here because the common
        // path below links it again at the back.
        NwList::unlink(&t->node);
    } else {
        NwPool *p = m_root->pool(0);
        p->lock();
        t = static_cast<Table *>(p->alloc(sizeof(Table)));
        quint16 *arr = t ? static_cast<quint16 *>(p->alloc(sizeof(quint16) * m_rows)) : nullptr;
        // The table is linked only when both blocks exist, so a memory shortage leaves the list as
        // it was.
        if (t && !arr)
            p->release(t);
        p->unlock();
        if (!arr)
            return;
        NwList::initNode(&t->node);
        t->ports = arr;
        t->iface = iface;
    }
    for (int r = 0; r < m_rows; ++r)
        t->ports[r] = ports[r];
    m_tables->pushBack(&t->node);
}

void NwTransport::init()
{
    m_ip = m_root->ip();
}

void NwTransport::resetCounters()
{
    for (quint32 &c : m_counters)
        c = 0;
}

quint16 NwTransport::readCounters(quint8 *buffer) const
{
    for (int i = 0; i < Counters; ++i)
        storeLe32(buffer + 4 * i, m_counters[i]);
    return 4 * Counters;
}

quint32 NwTransport::portMask(quint8 row) const
{
    if (row >= m_rows)
        return 0;
    quint32 m = 0;
    for (NwNode *n = m_tables->head()->next; n != m_tables->head(); n = n->next) {
        Table *t = reinterpret_cast<Table *>(n);
        // The mask has 32 bits, so interfaces from 32 up cannot appear in it. Port 0 marks an
        // unused row.
        if (t->iface < 32 && t->ports[row])
            m |= 1u << t->iface;
    }
    return m;
}

quint16 NwTransport::port(quint8 iface, quint8 row) const
{
    Table *t = row < m_rows ? table(iface) : nullptr;
    return t ? t->ports[row] : 0;
}

// Builds the masks that tell a receiver on which interfaces its row owns dstPort. masks needs room
// for m_rows entries. If interface 2 has the port in row 1, masks[1] gets bit 2, value 4; a port
// used in two rows sets the bit in both. Port 0 matches nothing, since it would otherwise hit
// every unused row.
void NwTransport::rowMasks(quint32 ifaceMask, quint16 dstPort, quint32 *masks) const
{
    for (int r = 0; r < m_rows; ++r)
        masks[r] = 0;
    if (dstPort == 0)
        return;
    for (NwNode *n = m_tables->head()->next; n != m_tables->head(); n = n->next) {
        Table *t = reinterpret_cast<Table *>(n);
        if (t->iface >= 32 || !(ifaceMask & (1u << t->iface)))
            continue;
        for (int r = 0; r < m_rows; ++r)
            if (t->ports[r] == dstPort)
                masks[r] |= 1u << t->iface;
    }
}

int NwTransport::send(quint8 iface, quint8 row, quint32 dst, quint16 dstPort, quint8 tos, quint8 *frame, quint16 length)
{
    Table *t = row < m_rows ? table(iface) : nullptr;
    if (!t || !m_ip)
        return 0;
    quint8 *h = frame + NwTransportOffset;
    quint32 src = m_ip->address(iface);
    if (m_kind == Udp) {
        if (length > NwStack::MaxFrame - NwTransportOffset - 8)
            return 0;
        quint16 ulen = quint16(length + 8);
        storeBe16(h, t->ports[row]);
        storeBe16(h + 2, dstPort);
        storeBe16(h + 4, ulen);
        // The sum below covers the checksum field too, so the field must be zero while it is
        // computed.
        storeBe16(h + 6, 0);
        quint16 sum = nwChecksum(nwPseudoHeader(src, dst, NwIp::Udp, ulen), h, ulen);
        // In UDP a checksum field of 0 means that none was computed, so a computed 0 goes out as
        // the equivalent 0xFFFF. TCP has no such special value and stores the sum as it is.
        storeBe16(h + 6, sum ? sum : 0xFFFF);
        if (!m_ip->sendUdp(iface, dst, tos, frame, ulen))
            return 0;
        // Counted only once the IP layer has accepted the datagram; the byte count includes the
        // 8-byte header.
        ++m_counters[Sent];
        m_counters[BytesSent] += ulen;
        return 1;
    }
    if (length < 20 || length > NwStack::MaxFrame - NwTransportOffset)
        return 0;
    storeBe16(h, t->ports[row]);
    storeBe16(h + 2, dstPort);
    storeBe16(h + 16, 0);
    storeBe16(h + 16, nwChecksum(nwPseudoHeader(src, dst, NwIp::Tcp, length), h, length));
    if (!m_ip->sendTcp(iface, dst, tos, frame, length))
        return 0;
    ++m_counters[Sent];
    m_counters[BytesSent] += length;
    return 1;
}

// Asks the services in a fixed order and stops at the first that returns nonzero, so a datagram
// has at most one taker. A broadcast goes to DHCP alone. Services with several rows get a pointer
// to their first mask, the others a single mask.
int NwTransport::offer(const quint32 *masks, quint32 src, quint16 srcPort, quint8 tos, const quint8 *payload, quint16 n, bool broadcast)
{
    if (broadcast) {
        NwDhcp *dhcp = m_root->dhcp();
        return dhcp ? dhcp->receive(masks[RowDhcp], payload, n) : 0;
    }
    if (NwRtp *rtp = m_root->rtp())
        if (rtp->receive(masks + RowRtp0, src, srcPort, payload, n))
            return 1;
    if (NwMot *mot = m_root->mot())
        if (mot->receive(masks + RowMot0, src, srcPort, tos, payload, n))
            return 1;
    if (NwLcp *lcp = m_root->lcp())
        if (lcp->receive(masks[RowLcp], src, srcPort, payload, n))
            return 1;
    if (NwDhcp *dhcp = m_root->dhcp())
        if (dhcp->receive(masks[RowDhcp], payload, n))
            return 1;
    if (NwDns *dns = m_root->dns())
        if (dns->receive(masks[RowDns], payload, n))
            return 1;
    return 0;
}

int NwTransport::receive(quint32 ifaceMask, quint32 src, quint32 dst, quint8 tos, const quint8 *data, quint16 length)
{
    quint32 masks[MaxRows];
    if (m_kind == Udp) {
        if (length < 8) {
            ++m_counters[Errors];
            return 0;
        }
        quint16 ulen = loadBe16(data + 4);
        // The length field may be smaller than what arrived but not larger: with length 20 and
        // ulen 12, 4 payload bytes are passed on and 8 are ignored. A checksum field of 0 means
        // the sender computed none, so the check is skipped.
        if (ulen < 8 || ulen > length
            || (loadBe16(data + 6) != 0 && nwChecksum(nwPseudoHeader(src, dst, NwIp::Udp, ulen), data, ulen) != 0)) {
            ++m_counters[Errors];
            return 0;
        }
        rowMasks(ifaceMask, loadBe16(data + 2), masks);
        // The datagram ends where its length field says (padding is not data).
        int ok = offer(masks, src, loadBe16(data), tos, data + 8, quint16(ulen - 8), dst == 0xFFFFFFFFu);
        if (ok) {
            ++m_counters[Received];
            m_counters[BytesReceived] += ulen;
        } else {
            ++m_counters[Undeliverable];
        }
        return ok;
    }
    if (m_kind != Tcp)
        return 0;
    // Every TCP segment is checked, whatever its checksum field says, and its
    // header must lie within the segment.
    if (length < 20 || nwChecksum(nwPseudoHeader(src, dst, NwIp::Tcp, length), data, length) != 0) {
        ++m_counters[Errors];
        return 0;
    }
    // The upper four bits count 32-bit words: 0x60 gives 6 * 4 = 24 header bytes, 4 of them
    // options.
    quint16 h = quint16((data[12] >> 4) * 4);
    if (h < 20 || h > length) {
        ++m_counters[Errors];
        return 0;
    }
    rowMasks(ifaceMask, loadBe16(data + 2), masks);
    NwTcp *tcp = m_root->tcpSessions();
    int ok = tcp ? tcp->receive(masks, src, loadBe16(data), data, length) : 0;
    if (ok) {
        ++m_counters[Received];
        m_counters[BytesReceived] += length;
    } else {
        ++m_counters[Undeliverable];
    }
    return ok;
}

void NwTransport::receiveBroadcast(quint32 src, quint8 tos, const quint8 *data, quint16 length)
{
    if (m_kind != Udp)
        return;
    // All interface bits are set, so the port alone selects the row masks. The all-ones
    // destination makes receive() treat the datagram as a broadcast and also enters the checksum.
    receive(0xFFFFFFFFu, src, 0xFFFFFFFFu, tos, data, length);
}
