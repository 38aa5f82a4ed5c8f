/*
 * Puts IPv4 headers on outgoing payloads, checks and distributes incoming packets, and answers
 * ICMP echo requests. send fills the 20 bytes before a payload the caller placed at offset 34,
 * finds the next hop and asks NwArp for its MAC before NwEth transmits. receive turns the
 * destination address into a mask of matching interfaces, bit i for interface i, and passes it on
 * with the payload to TCP, UDP or NwIcmp. An interface needs configure before it can send, and
 * init must run after the root holds the other modules.
 */
#include "link/stack/nwip.h"

#include "link/stack/nweth.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"

// ---------------------------------------------------------------- NwIp

NwIp *NwIp::create(NwStack *root)
{
    const quint8 count = root->interfaceCount() ? root->interfaceCount() : 1;
    Iface **table = nullptr;
    NwIp *ip = nwNewWithTable<NwIp>(root->pool(1), root->pool(0), count, table);
    if (!ip)
        return nullptr;
    ip->m_root = root;
    ip->m_ifaceCount = count;
    ip->m_ifaces = table;
    return ip;
}

void NwIp::init()
{
    m_eth = m_root->eth();
    m_arp = m_root->arp();
    m_icmp = m_root->icmp();
    m_udp = m_root->udp();
    m_tcp = m_root->tcpTransport();
}

void NwIp::configure(quint8 i, const quint8 *record)
{
    if (i >= m_ifaceCount)
        return;
    Iface *f = m_ifaces[i];
    if (!f) {
        f = nwNew<Iface>(m_root->pool(1));
        if (!f)
            return;
        m_ifaces[i] = f;
    }
    f->address = loadLe32(record);
    f->gateway = loadLe32(record + 4);
    f->mask = loadLe32(record + 8);
    f->mtu = loadLe16(record + 12);
    f->ttl = record[14];
}

void NwIp::resetCounters()
{
    for (quint32 &c : m_counters)
        c = 0;
}

quint16 NwIp::readCounters(quint8 *buffer) const
{
    for (int i = 0; i < Counters; ++i)
        storeLe32(buffer + 4 * i, m_counters[i]);
    return 4 * Counters;
}

void NwIp::setAddress(quint8 i, quint32 gateway, quint32 mask, quint32 address)
{
    if (Iface *f = iface(i)) {
        f->gateway = gateway;
        f->mask = mask;
        f->address = address;
    }
}

void NwIp::setMtu(quint8 i, quint16 mtu)
{
    if (Iface *f = iface(i))
        f->mtu = mtu;
}

quint32 NwIp::loopbackMask() const
{
    quint32 m = 0;
    // The limit of 32 matches the width of the mask; a shift by 32 or more would be undefined.
    for (quint8 i = 0; i < m_ifaceCount && i < 32; ++i)
        if (m_ifaces[i] && (m_ifaces[i]->address >> 24) == 127)
            m |= 1u << i;
    return m;
}

quint32 NwIp::addressMask(quint32 address) const
{
    quint32 m = 0;
    for (quint8 i = 0; i < m_ifaceCount && i < 32; ++i)
        if (m_ifaces[i] && m_ifaces[i]->address == address)
            m |= 1u << i;
    return m;
}

quint32 NwIp::firstAddress(quint32 mask) const
{
    for (quint8 i = 0; i < m_ifaceCount && i < 32; ++i)
        if ((mask & (1u << i)) && m_ifaces[i] && m_ifaces[i]->address)
            return m_ifaces[i]->address;
    return 0;
}

quint32 NwIp::address(quint8 i) const
{
    Iface *f = iface(i);
    return f ? f->address : 0;
}

quint16 NwIp::maxPayload(quint8 i) const
{
    Iface *f = iface(i);
    return (f && f->mtu > 20) ? quint16(f->mtu - 20) : 0;
}

quint16 NwIp::identification(quint8 i) const
{
    Iface *f = iface(i);
    return f ? f->id : 0;
}

int NwIp::send(quint8 i, quint32 dst, quint8 tos, quint8 protocol, quint8 *frame, quint16 length)
{
    Iface *f = iface(i);
    if (!f || !m_arp || !m_eth)
        return 0;
    if (length > NwStack::MaxFrame - NwTransportOffset)
        return 0;
    quint8 *h = frame + NwIpOffset;
    h[0] = 0x45;
    h[1] = tos;
    storeBe16(h + 2, quint16(length + 20));
    storeBe16(h + 4, f->id);
    storeBe16(h + 6, 0);
    h[8] = f->ttl;
    h[9] = protocol;
    storeBe16(h + 10, 0);
    storeBe32(h + 12, f->address);
    storeBe32(h + 16, dst);
    quint16 sum = nwChecksum(0, h, 20);
    storeBe16(h + 10, sum ? sum : 0xFFFF);
    quint32 hop = (dst == 0xFFFFFFFFu || ((dst ^ f->address) & f->mask) == 0) ? dst : f->gateway;
    const quint8 *mac = m_arp->resolve(f->address, hop);
    if (!mac)
        return 0;
    if (!m_eth->sendIp(mac, frame, quint16(length + 20)))
        return 0;
    quint32 own = f->address;
    // Advances the identification on every interface with this source address, not just the
    // sending one, and only after the frame was taken.
    for (quint8 k = 0; k < m_ifaceCount; ++k)
        if (m_ifaces[k] && m_ifaces[k]->address == own)
            ++m_ifaces[k]->id;
    m_counters[BytesSent] += quint32(length) + 20;
    ++m_counters[PacketsSent];
    return 1;
}

void NwIp::receive(const quint8 *packet, quint16 length)
{
    if (length < 20 || packet[0] != 0x45) {
        ++m_counters[HeaderErrors];
        return;
    }
    quint16 total = loadBe16(packet + 2);
    // The packet may be longer than total, since Ethernet pads short frames: 46 bytes with total
    // 28 give 8 payload bytes and 18 ignored ones. Summing an intact header including its checksum
    // field yields 0.
    if (total < 20 || total > length || nwChecksum(0, packet, 20) != 0) {
        ++m_counters[HeaderErrors];
        return;
    }
    ++m_counters[PacketsReceived];
    m_counters[BytesReceived] += length;
    if (total == 20)
        return;
    // Fragments are never reassembled: a piece is not a whole packet.
    quint16 frag = loadBe16(packet + 6);
    // Both tests are needed: the first piece has offset 0 but the more-fragments bit set, the last
    // has that bit clear but a nonzero offset.
    if ((frag & 0x2000) || (frag & 0x1FFF)) {
        ++m_counters[Undeliverable];
        return;
    }
    quint8 tos = packet[1];
    quint8 proto = packet[9];
    quint32 src = loadBe32(packet + 12);
    quint32 dst = loadBe32(packet + 16);
    const quint8 *payload = packet + 20;
    quint16 n = quint16(total - 20);
    if (dst == 0xFFFFFFFFu) {
        if (proto == Udp && m_udp)
            m_udp->receiveBroadcast(src, tos, payload, n);
        else
            ++m_counters[Undeliverable];
        return;
    }
    quint32 m = addressMask(dst);
    if (m) {
        if (proto == Tcp && m_tcp)
            m_tcp->receive(m, src, dst, tos, payload, n);
        else if (proto == Udp && m_udp)
            m_udp->receive(m, src, dst, tos, payload, n);
        else if (proto == Icmp && m_icmp)
            m_icmp->receive(m, src, payload, n);
        else
            ++m_counters[Undeliverable];
        return;
    }
    // No interface holds dst, but one whose address is still 0 can take UDP, so it is reachable
    // before it has an address.
    m = addressMask(0);
    if (m && proto == Udp && m_udp)
        m_udp->receive(m, src, dst, tos, payload, n);
    else
        ++m_counters[Undeliverable];
}

// ---------------------------------------------------------------- NwIcmp

NwIcmp *NwIcmp::create(NwStack *root)
{
    NwIcmp *c = nwNew<NwIcmp>(root->pool(1));
    if (c)
        c->m_root = root;
    return c;
}

void NwIcmp::init()
{
    m_ip = m_root->ip();
    m_ifaceCount = m_root->interfaceCount();
}

void NwIcmp::receive(quint32 ifaceMask, quint32 src, const quint8 *message, quint16 length)
{
    if (length <= 3 || !m_ip)
        return;
    int i = 0;
    // The lowest set bit picks the interface that replies: a mask of 6 gives interface 1. Type 8
    // is an echo request; other types are dropped.
    while (i < 32 && !(ifaceMask & (1u << i)))
        ++i;
    if (i >= 32 || message[0] != 8)
        return;
    if (length > NwStack::MaxFrame - NwTransportOffset)
        return;
    quint8 frame[NwFrameRoom];
    quint8 *p = frame + NwTransportOffset;
    // Type 0 makes this an echo reply. Identifier, sequence number and data from offset 4 on go
    // back unchanged so the asker can match it, and the checksum comes last because it covers
    // them.
    p[0] = 0;
    p[1] = 0;
    storeBe16(p + 2, 0);
    nwHooks->copyFast(p + 4, message + 4, quint16(length - 4));
    storeBe16(p + 2, nwChecksum(0, p, length));
    m_ip->sendIcmp(quint8(i), src, 0, frame, length);
}
