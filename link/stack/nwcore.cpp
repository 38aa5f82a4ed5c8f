/*
 * Builds one network stack inside a single memory block and joins its layers to the host and the
 * two frame devices. nwCreate only reserves memory and stores the links; start() then creates,
 * configures and initialises the layers, after which the status calls report the lines and the
 * read calls pull frames into the Ethernet layer. Sends go down through thin wrappers that also
 * keep the traffic counters, and upcalls pass events from the layers to the host. The layer calls
 * are not locked here, so the caller must serialise them.
 */
#include "link/stack/nwstack.h"

#include "link/stack/nweth.h"
#include "link/stack/nwip.h"
#include "link/stack/nwrtp.h"
#include "link/stack/nwservices.h"
#include "link/stack/nwtcp.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"

#include <cstring>

namespace {

// Picks the copy direction so that overlapping ranges survive. With dst = src + 2 and n = 4, the
// backward branch moves s[3] first, before writing d[1] overwrites that same byte.
void hookCopy(void *dst, const void *src, quint16 n)
{
    quint8 *d = static_cast<quint8 *>(dst);
    const quint8 *s = static_cast<const quint8 *>(src);
    if (d < s || d >= s + n) {
        for (quint16 i = 0; i < n; ++i)
            d[i] = s[i];
    } else {
        for (quint16 i = n; i > 0; --i)
            d[i - 1] = s[i - 1];
    }
}

// A zero length returns before the pointers are used, so they may then be null.
void hookCopyFast(void *dst, const void *src, quint16 n)
{
    if (n)
        std::memmove(dst, src, n);
}

void hookZero(void *p, quint16 n)
{
    if (n)
        std::memset(p, 0, n);
}

const NwHooks hooksTable = {hookCopy, hookCopyFast, hookZero};

// One block per stack: the three pools and their arenas.
struct NwMemory
{
    // Must stay the first member: nwDestroy casts the address of the pools back to the address of
    // the whole block.
    NwPool pools[3];
    alignas(16) quint8 arena0[32768];
    alignas(16) quint8 arena1[32768];
    alignas(16) quint8 arena2[16384];
};

} // namespace

const NwHooks *nwHooks = nullptr;

void nwHooksInit()
{
    nwHooks = &hooksTable;
}

void nwPoolsInit()
{
    nwCrcInit();
}

NwStack *nwCreate(NwHost *host, NwDevice *driver, NwDevice *loop)
{
    // A hook table that is already installed is kept.
    if (!nwHooks)
        nwHooksInit();
    nwPoolsInit();
    NwMemory *mem = new (std::nothrow) NwMemory;
    if (!mem)
        return nullptr;
    mem->pools[0].setArena(mem->arena0, sizeof mem->arena0);
    mem->pools[1].setArena(mem->arena1, sizeof mem->arena1);
    mem->pools[2].setArena(mem->arena2, sizeof mem->arena2);
    NwPool *p1 = &mem->pools[1];
    p1->lock();
    // The stack object itself is carved out of the second arena, so it takes room from that pool
    // and lives exactly as long as the block. If the pool cannot supply it, the block is freed and
    // the caller gets null.
    void *m = p1->alloc(sizeof(NwStack));
    NwStack *s = m ? new (m) NwStack : nullptr;
    p1->unlock();
    if (!s) {
        delete mem;
        return nullptr;
    }
    s->m_pools = mem->pools;
    s->m_host = host;
    s->m_driver = driver;
    s->m_loop = loop;
    return s;
}

// Frees the block that also contains the stack object, so the pointer is dangling afterwards and
// the caller has to clear its own copy. Null is accepted.
void nwDestroy(NwStack *stack)
{
    if (!stack)
        return;
    NwMemory *mem = reinterpret_cast<NwMemory *>(stack->m_pools);
    for (int i = 0; i < 3; ++i)
        mem->pools[i].reset();
    delete mem;
}

// An index from 0 to 2 names a pool; any other value asks for the one with the most free bytes.
// The comparison is strict, so a tie goes to the lower index: 4000, 9000 and 9000 free bytes give
// pool 1.
NwPool *NwStack::pool(int i)
{
    if (i >= 0 && i <= 2)
        return &m_pools[i];
    NwPool *best = &m_pools[0];
    for (int k = 1; k < 3; ++k)
        if (m_pools[k].freeBytes() > best->freeBytes())
            best = &m_pools[k];
    return best;
}

namespace {

// The terminal's own network channel: one interface towards the controller.
const quint8 arpRecord[2] = {120, 0};

void putAddress(quint8 *p, quint32 a) { storeLe32(p, a); }

// Puts the first part in the top byte, so 192, 168, 1, 2 becomes 0xC0A80102. The casts come before
// the shifts because 192 << 24 does not fit a signed int.
quint32 ipv4(int a, int b, int c, int d) { return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d); }

// Fills 16 bytes: three addresses at 0, 4 and 8, a 16-bit value at 12 and two single bytes at 14
// and 15.
void ipRecord(quint8 *r)
{
    putAddress(r, ipv4(192, 168, 1, 2));
    putAddress(r + 4, ipv4(192, 168, 1, 1));
    putAddress(r + 8, ipv4(255, 255, 255, 0));
    storeLe16(r + 12, 576);
    r[14] = 127;
    r[15] = 0;
}

// The position in the table selects the row, and zero means no port. start() creates the RTP and
// TCP session layers only when the row it asks for has a port, so moving an entry can remove a
// whole layer.
const quint16 udpPorts[NwTransport::UdpRows] = {0, 0, 0, 0, 0, 0, 0, 0, 30100, 0, 0, 0, 0};
const quint16 tcpPorts[NwTransport::TcpRows] = {0, 0, 30100};

void rtpRecord(quint8 *r)
{
    storeLe16(r, 0);
    storeLe16(r + 2, 30100);
    storeLe16(r + 4, 98);
    storeLe16(r + 6, 1);
    storeLe16(r + 8, 0);
}

void tcpRecord(quint8 *r)
{
    // The clearing has to come first: the name is copied without a terminator and covers only
    // bytes 4 to 7, so bytes 8 to 19 keep these zeros.
    for (int i = 0; i < NwTcp::ConfigRecord; ++i)
        r[i] = 0;
    putAddress(r, ipv4(192, 168, 1, 3));
    const char name[] = "Hdlc";
    for (int i = 0; name[i]; ++i)
        r[4 + i] = quint8(name[i]);
    const quint16 v[] = {30100, 0, 5, 1, 10, 8, 10, 1, 5, 250, 4, 0};
    // Twelve words starting at offset 20 end at byte 44, which the record must be able to hold;
    // v[2], for example, lands at offset 24.
    for (int i = 0; i < 12; ++i)
        storeLe16(r + 20 + 2 * i, v[i]);
}

// Reads the host-order length in front of a message, which does not include its own two bytes.
// Copying it out avoids any alignment demand on the pointer, and null counts as length 0.
quint16 lengthWord(const quint8 *message)
{
    quint16 len = 0;
    if (message)
        nwHooks->copy(&len, message, 2);
    return len;
}

} // namespace

// Creates whatever is still absent, so a second call keeps the existing layers but configures and
// initialises them again. A layer that cannot be created stays null and the rest carries on
// without it.
void NwStack::start()
{
    m_ifaceCount = 1;
    if (!m_udp)
        m_udp = NwTransport::create(this, NwTransport::Udp);
    if (m_udp) {
        m_udp->configure(0, udpPorts);
        if (m_udp->port(0, NwTransport::RowRtp0 + StreamChannel)) {
            if (!m_rtp)
                m_rtp = NwRtp::create(this);
            if (m_rtp) {
                quint8 r[NwRtp::ConfigRecord];
                rtpRecord(r);
                m_rtp->configure(0, StreamChannel, r);
            }
        }
    }
    if (!m_tcpTransport)
        m_tcpTransport = NwTransport::create(this, NwTransport::Tcp);
    if (m_tcpTransport) {
        m_tcpTransport->configure(0, tcpPorts);
        if (m_tcpTransport->port(0, ControlSession)) {
            if (!m_tcp)
                m_tcp = NwTcp::create(this);
            if (m_tcp) {
                quint8 r[NwTcp::ConfigRecord];
                tcpRecord(r);
                m_tcp->configure(0, ControlSession, r);
            }
        }
    }
    // IP is only worth having with a transport above it, and ICMP, ARP and Ethernet in turn are
    // created only when IP exists.
    if ((m_udp || m_tcpTransport) && !m_ip)
        m_ip = NwIp::create(this);
    if (m_ip) {
        quint8 r[NwIp::Record];
        ipRecord(r);
        m_ip->configure(0, r);
        if (!m_icmp)
            m_icmp = NwIcmp::create(this);
        if (!m_arp)
            m_arp = NwArp::create(this);
        if (m_arp)
            m_arp->configure(arpRecord);
        if (!m_eth)
            m_eth = NwEth::create(this, m_driver, m_loop);
    }
    // Initialisation waits until creation is finished, so each init() runs with all the layers
    // this call could create already in place.
    if (m_tcp)
        m_tcp->init();
    if (m_rtp)
        m_rtp->init();
    if (m_tcpTransport)
        m_tcpTransport->init();
    if (m_udp)
        m_udp->init();
    if (m_icmp)
        m_icmp->init();
    if (m_ip)
        m_ip->init();
    if (m_eth)
        m_eth->init();
}

void NwStack::closeSessions()
{
    if (m_tcp)
        m_tcp->closeAll();
}

quint32 NwStack::loopbackInterfaces() const
{
    return m_ip ? m_ip->loopbackMask() : 0;
}

// The device flags must be updated before this call. The shared layers are told whether either
// device is up, so losing the loop does not take ARP down while the driver still works; TCP and
// LCP hear only about the interfaces in the mask.
void NwStack::linkChanged(quint32 mask, bool up)
{
    // The link layer first, so that a session that connects at once can
    // already reach its peer.
    bool any = m_driverUp || m_loopUp;
    if (m_dns)
        m_dns->setLink(any);
    if (m_dhcp)
        m_dhcp->setLink(any);
    if (m_arp)
        m_arp->setLink(any);
    if (m_eth)
        m_eth->setLink(any);
    if (m_tcp)
        m_tcp->setLink(mask, up);
    if (m_lcp)
        m_lcp->setLink(mask, up);
}

void NwStack::driverStatus()
{
    quint32 m = loopbackInterfaces();
    // The old state is kept so that a repeated report of the same state leaves the ARP table
    // alone.
    const quint8 was = m_driverUp;
    m_driverUp = (m_driver && m_driver->isUp()) ? 1 : 0;
    // A line that went away may come back to another controller (or to the
    // same one restarted with another address): nothing learned over the old
    // line is kept.
    if (m_arp && was != m_driverUp)
        m_arp->clear();
    // The driver serves the interfaces that are not loopback. With no IP layer the loopback mask
    // is 0, and the complement then covers all 32 bits.
    linkChanged(~m, m_driverUp);
}

void NwStack::loopStatus()
{
    quint32 m = loopbackInterfaces();
    m_loopUp = (m_loop && m_loop->isUp()) ? 1 : 0;
    linkChanged(m, m_loopUp);
}

void NwStack::driverRead()
{
    pump(m_driver, m_driverUp);
}

void NwStack::loopRead()
{
    pump(m_loop, m_loopUp);
}

// Frames are read even while the line is down and then dropped, so that stale ones do not pile up
// in the device queue.
void NwStack::pump(NwDevice *dev, bool up)
{
    if (!dev)
        return;
    quint8 frame[NwFrameRoom];
    // Bounded: a device that keeps reporting data it cannot deliver must not
    // hold the network thread.
    for (int guard = 0; guard < 4096 && dev->available() > 0; ++guard) {
        int n = dev->read(frame, MaxFrame, 0);
        // A read that yields nothing, such as for an overlong frame the device has discarded, must
        // not end the loop, because good frames may be waiting behind it.
        if (n <= 0 || n > MaxFrame)
            continue;
        if (up && m_eth)
            m_eth->receive(frame, quint16(n));
    }
}

// With both devices down no ticks are passed on, so time kept by counting them stands still until
// a line returns.
void NwStack::fastTick()
{
    if (!m_driverUp && !m_loopUp)
        return;
    if (m_lcp)
        m_lcp->fastTick();
    if (m_tcp)
        m_tcp->fastTick();
}

void NwStack::slowTick()
{
    if (!m_driverUp && !m_loopUp)
        return;
    if (m_arp)
        m_arp->tick();
    if (m_dhcp)
        m_dhcp->tick();
    if (m_dns)
        m_dns->tick();
    if (m_rtp)
        m_rtp->rtcpTick();
    if (m_tcp)
        m_tcp->slowTick();
}

void NwStack::rtpOpen(quint8 iface, quint8 channel, bool open)
{
    if (m_rtp)
        m_rtp->open(iface, channel, open);
}

void NwStack::rtpLocal(quint8 iface, quint8 channel, quint8 *pt, quint32 *ssrc)
{
    if (m_rtp) {
        m_rtp->localParams(iface, channel, pt, ssrc);
        return;
    }
    // Without an RTP layer the caller still gets defined values, both 0.
    if (pt)
        *pt = 0;
    if (ssrc)
        *ssrc = 0;
}

void NwStack::rtpRemote(quint8 iface, quint8 channel, quint32 peer, quint8 pt, quint32 ssrc)
{
    if (m_rtp)
        m_rtp->setRemote(iface, channel, peer, pt, ssrc);
}

// Counts attempts, whatever the layer returns. A message with length word 160 adds one message and
// 160 bytes, without the two bytes of the word itself.
int NwStack::rtpSend(quint8 iface, quint8 channel, const quint8 *message)
{
    int r = m_rtp ? m_rtp->send(iface, channel, message) : 0;
    ++m_counters[NwDatagramMsgSent];
    m_counters[NwDatagramBytesSent] += lengthWord(message);
    return r;
}

int NwStack::motSend(quint8 iface, quint8 channel, const quint8 *message)
{
    int r = m_mot ? m_mot->send(iface, channel, message) : 0;
    ++m_counters[NwDatagramMsgSent];
    m_counters[NwDatagramBytesSent] += lengthWord(message);
    return r;
}

int NwStack::lcpSend(quint8 iface, quint8 channel, quint8 kind, const quint8 *message)
{
    int r = m_lcp ? m_lcp->send(iface, channel, kind, message) : 1;
    // Kind 2 is booked as session traffic and the other kinds as datagrams.
    if (kind == 2) {
        ++m_counters[NwSessionMsgSent];
        m_counters[NwSessionBytesSent] += lengthWord(message);
    } else {
        ++m_counters[NwDatagramMsgSent];
        m_counters[NwDatagramBytesSent] += lengthWord(message);
    }
    return r;
}

quint32 NwStack::tcpPeer(quint8 iface, quint8 session)
{
    return m_tcp ? m_tcp->peerAddress(iface, session) : 0;
}

// Without a TCP layer the result is 1, so a caller that must know the message was taken checks
// tcpSessions() first, as the network thread does.
int NwStack::tcpWriteMessage(quint8 iface, quint8 session, const quint8 *message)
{
    int r = m_tcp ? m_tcp->writeMessage(iface, session, message) : 1;
    ++m_counters[NwSessionMsgSent];
    m_counters[NwSessionBytesSent] += lengthWord(message);
    return r;
}

int NwStack::tcpWriteRaw(quint8 iface, quint8 session, const quint8 *buffer)
{
    int r = m_tcp ? m_tcp->writeRaw(iface, session, buffer) : 1;
    ++m_counters[NwSessionMsgSent];
    m_counters[NwSessionBytesSent] += lengthWord(buffer);
    return r;
}

int NwStack::tcpReadMessage(quint8 iface, quint8 session, quint8 *buffer)
{
    int r = m_tcp ? m_tcp->readMessage(iface, session, buffer) : 0;
    // Counted only on success, because only then does the buffer hold a length word to read.
    if (r) {
        ++m_counters[NwSessionMsgReceived];
        m_counters[NwSessionBytesReceived] += lengthWord(buffer);
    }
    return r;
}

int NwStack::tcpReadRaw(quint8 iface, quint8 session, quint8 *buffer)
{
    int r = m_tcp ? m_tcp->readRaw(iface, session, buffer) : 0;
    if (r) {
        ++m_counters[NwSessionMsgReceived];
        m_counters[NwSessionBytesReceived] += lengthWord(buffer);
    }
    return r;
}

// When the lease is lost the four values stay 0, which clears the address of each interface in the
// mask as well as the DNS server. Note that setAddress takes the gateway first and the address
// last, unlike lease().
void NwStack::dhcpBound(quint32 mask, bool bound)
{
    quint32 address = 0, netmask = 0, gateway = 0, dns = 0;
    if (bound && m_dhcp)
        m_dhcp->lease(address, netmask, gateway, dns);
    for (quint8 i = 0; i < m_ifaceCount && i < 32; ++i)
        if ((mask & (1u << i)) && m_ip)
            m_ip->setAddress(i, gateway, netmask, address);
    if (m_dns)
        m_dns->setServer(dns);
}

void NwStack::motReceived(const quint8 *message)
{
    ++m_counters[NwDatagramMsgReceived];
    m_counters[NwDatagramBytesReceived] += lengthWord(message);
}

void NwStack::rtpReady(quint8 iface, quint8 channel, bool)
{
    if (m_host)
        m_host->rtpReady(iface, channel);
}

// Traffic of every channel is counted, but only the stream channel reaches the host.
void NwStack::rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len)
{
    ++m_counters[NwDatagramMsgReceived];
    m_counters[NwDatagramBytesReceived] += len;
    if (channel == StreamChannel && m_host)
        m_host->rtpReceived(iface, channel, data, len);
}

// Only counts the message; the host is not told.
int NwStack::lcpReceived(const quint8 *message)
{
    ++m_counters[NwSessionMsgReceived];
    m_counters[NwSessionBytesReceived] += lengthWord(message);
    return 1;
}

// The new state is not passed on: the host learns which session changed and asks for its current
// state itself.
void NwStack::tcpState(quint8 iface, quint8 session, bool)
{
    if (m_host)
        m_host->tcpState(iface, session);
}

void NwStack::tcpReceived(quint8 iface, quint8 session)
{
    if (m_host)
        m_host->tcpReceived(iface, session);
}

// Even kinds reset and odd kinds read. True with length 0 is a valid answer, used for resets and
// for layers that do not exist; false means an unknown kind or too little room.
bool NwStack::statistics(quint8 kind, quint8 index, quint8 *buffer, quint16 room, quint16 *length)
{
    quint16 dummy;
    quint16 &len = length ? *length : dummy;
    len = 0;
    if (kind > 21)
        return false;
    // A fixed record that does not fit the caller's room is refused.
    auto fits = [&](quint16 need) { return buffer && room >= need; };
    switch (kind) {
    case 0:
        for (quint32 &c : m_counters)
            c = 0;
        return true;
    case 1:
        // 32 bytes hold eight counters of four bytes, while the loop runs to NwStackCounterCount,
        // so a ninth counter would need both sizes raised.
        if (!fits(32))
            return false;
        for (int i = 0; i < NwStackCounterCount; ++i)
            storeLe32(buffer + 4 * i, m_counters[i]);
        len = 32;
        return true;
    case 2:
        if (m_eth)
            m_eth->resetCounters();
        return true;
    case 3:
        if (!m_eth)
            return true;
        if (!fits(28))
            return false;
        len = m_eth->readCounters(buffer);
        return true;
    case 4:
        return true;
    case 5:
        if (!m_arp)
            return true;
        // The table varies in length, so one byte of room is enough to ask and the layer is given
        // the real limit.
        if (!fits(1))
            return false;
        len = m_arp->readTable(buffer, room);
        return true;
    case 6:
        if (m_ip)
            m_ip->resetCounters();
        return true;
    case 7:
        if (!m_ip)
            return true;
        if (!fits(24))
            return false;
        len = m_ip->readCounters(buffer);
        return true;
    case 8:
    case 10: {
        NwTransport *t = kind == 8 ? m_udp : m_tcpTransport;
        if (t)
            t->resetCounters();
        return true;
    }
    case 9:
    case 11: {
        NwTransport *t = kind == 9 ? m_udp : m_tcpTransport;
        if (!t)
            return true;
        if (!fits(24))
            return false;
        len = t->readCounters(buffer);
        return true;
    }
    case 12:
        if (m_dhcp)
            m_dhcp->resetCounters();
        return true;
    case 13:
        if (m_dhcp && buffer)
            len = qMin(m_dhcp->readStatus(buffer, room), room);
        return true;
    case 14:
        if (m_dns)
            m_dns->resetCounters();
        return true;
    case 15:
        if (m_dns && buffer)
            len = qMin(m_dns->readTable(buffer, room), room);
        return true;
    default:
        break;
    }
    // Per-channel kinds: the first byte names the session or channel.
    if (!fits(1))
        return false;
    // The buffer is request and answer in one: the channel byte stays in place and the status is
    // written behind it.
    quint8 ch = buffer[0];
    switch (kind) {
    case 16:
        if (m_lcp)
            m_lcp->resetCounters(index, ch);
        return true;
    case 17:
        // The channel byte uses up one byte of room. With room 10 and a status of 20 bytes, the
        // length is 1 + 9 = 10.
        if (m_lcp)
            len = quint16(1 + qMin<quint16>(m_lcp->readStatus(index, ch, buffer + 1, quint16(room - 1)), quint16(room - 1)));
        return true;
    case 18:
        if (m_tcp)
            m_tcp->resetCounters(index, ch);
        return true;
    case 19:
        if (!m_tcp)
            return true;
        if (!fits(1 + NwTcp::StatusRecord))
            return false;
        {
            quint16 n = m_tcp->readStatus(index, ch, buffer + 1);
            // An empty status gives length 0 rather than 1, so the channel byte is not reported on
            // its own.
            len = n ? quint16(1 + n) : 0;
        }
        return true;
    case 20:
        if (m_rtp)
            m_rtp->resetCounters(index, ch);
        return true;
    case 21:
        if (!m_rtp)
            return true;
        if (!fits(1 + NwRtp::StatusRecord))
            return false;
        {
            quint16 n = m_rtp->readStatus(index, ch, buffer + 1);
            len = n ? quint16(1 + n) : 0;
        }
        return true;
    default:
        return false;
    }
}
