/*
 * Obtains a network address by DHCP: two free functions turn messages into bytes and back, and a
 * client runs the exchange from a periodic tick. setLink(true) arms the retry counter, tick sends
 * the Discover, and receive takes an offer, requests it and binds on the ACK. From then on tick
 * counts down the renew, rebind and lease timers, and the end of the lease leads back to a
 * Discover. These paths share m_state, which send reads, so the state must be set before send is
 * called. A transaction id of 0 means that no exchange is open, and replies are then passed over.
 */
#include "link/stack/nwdhcp.h"

#include "link/stack/nwpool.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwsvcport.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"
#include "link/stack/nweth.h"

#include <QRandomGenerator>
#include <cstring>
#include <new>

namespace {

const quint8 Cookie[4] = {99, 130, 83, 99};

enum {
    OptPad = 0,
    OptMask = 1,
    OptRouter = 3,
    OptDns = 6,
    OptHostName = 12,
    OptRequested = 50,
    OptLease = 51,
    OptType = 53,
    OptServer = 54,
    OptParams = 55,
    OptEnd = 255
};

// FlagBound stays set while Renewing and Rebinding, because the address is still in use then; only
// restart clears it.
enum { FlagUp = 1, FlagBound = 2 };

// The interface argument of mac is unused: the address comes from the stack's Ethernet object.
// With null, send puts the message off.
class StackPort : public NwStackRowPort<NwDhcpClient::Port, NwTransport::RowDhcp>
{
public:
    using NwStackRowPort::NwStackRowPort;
    const quint8 *mac(quint8) override { return m_root->eth() ? m_root->eth()->macAddress() : nullptr; }
    void bound(quint32 mask, bool isBound) override { m_root->dhcpBound(mask, isBound); }
};

} // namespace

quint16 nwDhcpBuild(quint8 *buf, quint16 cap, const NwDhcpOut &m)
{
    // All 340 bytes are cleared below, so a smaller buffer is refused even for a shorter message.
    // The longest one fits: 236 fixed, 4 cookie, 3 type, 12 server and requested address, 66 host
    // name, 5 parameter list and 1 end make 327.
    if (!buf || !m.mac || cap < NwDhcpMaxMessage)
        return 0;
    std::memset(buf, 0, NwDhcpMaxMessage);
    buf[0] = 1; // BOOTREQUEST
    buf[1] = 1; // Ethernet
    buf[2] = 6;
    storeBe32(buf + 4, m.xid);
    storeBe16(buf + 8, m.secs);
    storeBe16(buf + 10, m.broadcast ? 0x8000 : 0);
    storeBe32(buf + 12, m.clientAddress);
    std::memcpy(buf + 28, m.mac, 6);
    std::memcpy(buf + NwDhcpFixedSize, Cookie, 4);
    quint8 *o = buf + NwDhcpFixedSize + 4;
    *o++ = OptType;
    *o++ = 1;
    *o++ = m.type;
    // These two options name the server and the address picked from the offers. A renewal leaves
    // them out and is identified by its client address.
    if (m.withServer) {
        *o++ = OptServer;
        *o++ = 4;
        storeBe32(o, m.serverId);
        o += 4;
        *o++ = OptRequested;
        *o++ = 4;
        storeBe32(o, m.requested);
        o += 4;
    }
    if (m.hostName) {
        const size_t n = strnlen(m.hostName, NwDhcpHostNameMax);
        if (n > 0) {
            *o++ = OptHostName;
            *o++ = quint8(n);
            std::memcpy(o, m.hostName, n);
            o += n;
        }
    }
    *o++ = OptParams;
    *o++ = 3;
    *o++ = OptMask;
    *o++ = OptRouter;
    *o++ = OptDns;
    *o++ = OptEnd;
    int len = int(o - buf);
    if (len < NwDhcpFixedSize + NwDhcpMinOptions)
        len = NwDhcpFixedSize + NwDhcpMinOptions; // zero padding, already cleared
    return quint16(len);
}

NwDhcpParse nwDhcpParse(const quint8 *p, quint16 len, NwDhcpIn *in)
{
    *in = NwDhcpIn();
    if (!p || len < NwDhcpFixedSize || p[0] != 2)
        return NwDhcpNotReply;
    // Filled before the options are checked, so receive can tell whether a malformed reply belongs
    // to its exchange.
    in->xid = loadBe32(p + 4);
    in->yourAddress = loadBe32(p + 16);
    if (len < NwDhcpFixedSize + 4 || std::memcmp(p + NwDhcpFixedSize, Cookie, 4) != 0)
        return NwDhcpMalformed;
    int i = NwDhcpFixedSize + 4;
    while (i < len) {
        const quint8 type = p[i];
        if (type == OptEnd)
            break;
        // Padding is a lone byte without a length, so it is handled before the length is read.
        if (type == OptPad) {
            ++i;
            continue;
        }
        if (i + 1 >= len)
            return NwDhcpMalformed; // no room for the length byte
        const int n = p[i + 1];
        const quint8 *v = p + i + 2;
        if (i + 2 + n > len)
            return NwDhcpMalformed; // value runs past the message
        switch (type) {
        case OptType:
            if (n >= 1)
                in->type = v[0];
            break;
        case OptMask:
        case OptRouter:
        case OptDns:
        case OptLease:
        case OptServer:
            // Router and DNS options may list several addresses; only the first is kept. A value
            // that is too short sets no seen bit, so take keeps what it had.
            if (n >= 4) {
                const quint32 x = loadBe32(v);
                switch (type) {
                case OptMask: in->mask = x; in->seen |= NwDhcpHaveMask; break;
                case OptRouter: in->router = x; in->seen |= NwDhcpHaveRouter; break;
                case OptDns: in->dns = x; in->seen |= NwDhcpHaveDns; break;
                case OptLease: in->lease = x; in->seen |= NwDhcpHaveLease; break;
                default: in->serverId = x; in->seen |= NwDhcpHaveServer; break;
                }
            }
            break;
        default:
            break;
        }
        i += 2 + n;
    }
    return NwDhcpParsed;
}

// ---------------------------------------------------------------------------

NwDhcpClient *NwDhcpClient::create(NwPool *pool, Port *port)
{
    if (!pool || !port)
        return nullptr;
    void *m = pool->alloc(sizeof(NwDhcpClient));
    if (!m)
        return nullptr;
    NwDhcpClient *d = new (m) NwDhcpClient();
    d->m_port = port;
    return d;
}

NwDhcpClient *NwDhcpClient::create(NwStack *root)
{
    NwPool *pool = root ? root->pool(1) : nullptr;
    if (!pool)
        return nullptr;
    return nwWithStackPort<StackPort>(pool, root, [pool](StackPort *port) { return create(pool, port); });
}

void NwDhcpClient::addInterface(quint8 iface)
{
    // m_served has 32 bits, one for each interface. The first interface added does the sending;
    // later ones only widen the set on which replies are accepted.
    if (iface >= 32)
        return;
    m_served |= 1u << iface;
    if (m_iface == NoInterface)
        m_iface = iface;
}

void NwDhcpClient::configure(const quint8 *cfg)
{
    if (!cfg)
        return;
    std::memcpy(m_hostName, cfg, NwDhcpHostNameMax);
    m_hostName[NwDhcpHostNameMax] = 0;
    m_serverPort = loadLe16(cfg + 64);
    m_baseInterval = loadLe16(cfg + 66);
    // A base of 0 would restart the exchange on every tick without sending.
    if (m_baseInterval == 0)
        m_baseInterval = 1;
    if (m_baseInterval > MaxRetryInterval)
        m_baseInterval = MaxRetryInterval;
}

void NwDhcpClient::init() {}

void NwDhcpClient::newXid()
{
    // 0 is reserved for "no exchange", and reusing the current id would let a late reply to the
    // previous message match.
    quint32 x;
    do {
        x = QRandomGenerator::global()->generate();
    } while (x == 0 || x == m_xid);
    m_xid = x;
}

void NwDhcpClient::restart()
{
    m_address = m_mask = m_router = m_serverId = m_dns = m_leaseTime = 0;
    m_xid = 0;
    m_secs = 0;
    m_interval = m_retryLeft = m_t1 = m_t2 = m_leaseLeft = 0;
    const bool wasBound = (m_flags & FlagBound) != 0;
    m_flags &= ~FlagBound;
    m_state = Init;
    // Called after the fields are cleared, so a port that asks for the lease from here already
    // gets zeros.
    if (wasBound && m_port && m_iface != NoInterface)
        m_port->bound(1u << m_iface, false);
    if (m_flags & FlagUp)
        m_retryLeft = 1;
}

void NwDhcpClient::setLink(bool up)
{
    // Only a change counts: a second "up" must not throw a valid lease away.
    if (up == ((m_flags & FlagUp) != 0))
        return;
    if (up) {
        m_flags |= FlagUp;
        restart();
        m_mac = (m_port && m_iface != NoInterface) ? m_port->mac(m_iface) : nullptr;
    } else {
        m_flags &= ~FlagUp;
        m_mac = nullptr;
        restart();
    }
}

quint32 NwDhcpClient::renewTime(quint32 lease, quint32 t2) const
{
    // Roughly half the lease: 3600 gives 3600 + 14 - 1800 = 1814. A result of 0 means no renewal
    // phase, for want of 60 seconds before t2: a lease of 120 has t2 at 105, and its t1 of 60 is
    // above 45. Signed 64-bit values keep the sum from overflowing and t2 - 60 from wrapping.
    const qint64 l = lease;
    const qint64 t1 = l + l / 256 - l / 2;
    if (t1 > qint64(t2) - 60)
        return 0;
    return quint32(t1);
}

void NwDhcpClient::giveUp()
{
    // A failed renewal returns to Bound with a new t1 from the time left: 1771 seconds with t2 at
    // 1324 give 1771 + 6 - 885 = 892. A failed rebind just waits for the lease to end; without a
    // lease the exchange starts over.
    if (m_state == Renewing) {
        m_t1 = renewTime(m_leaseLeft, m_t2);
        m_state = Bound;
    } else if (m_state == Rebinding) {
        m_state = Bound;
    } else {
        restart();
    }
}

void NwDhcpClient::tick()
{
    if (!(m_flags & FlagUp))
        return;
    ++m_secs;
    // An interval of 0 starts an exchange, otherwise it doubles until it passes the maximum. With
    // a base of 4, Discovers leave on ticks 1, 5, 13 and 29, and tick 61 gives up.
    if (m_retryLeft && --m_retryLeft == 0) {
        if (m_interval != 0) {
            m_interval *= 2;
            if (m_interval > MaxRetryInterval)
                m_interval = 0;
            if (m_interval == 0)
                giveUp();
        } else {
            newXid();
            m_interval = m_baseInterval;
        }
        if (m_interval != 0) {
            if (m_state == Init)
                send(NwDhcpDiscover);
            else if (m_state == Requesting || m_state == Renewing || m_state == Rebinding)
                send(NwDhcpRequest);
        }
    }
    if (m_t1 && --m_t1 == 0) {
        newXid();
        m_secs = 0;
        m_interval = m_baseInterval;
        m_state = Renewing;
        send(NwDhcpRequest);
    }
    // Requests are broadcast from here on, so another server may answer. A lease too short for a
    // t1 comes here straight from Bound.
    if (m_t2 && --m_t2 == 0) {
        m_t1 = 0;
        newXid();
        m_state = Rebinding;
        m_interval = m_baseInterval;
        send(NwDhcpRequest);
    }
    if (m_leaseLeft && --m_leaseLeft == 0)
        restart();
}

void NwDhcpClient::send(quint8 type)
{
    // The next tick tries again, but the failed attempt still uses up one doubling of the
    // interval.
    if (!m_port || m_iface == NoInterface || !m_mac) {
        m_retryLeft = 1;
        return;
    }
    NwDhcpOut out;
    out.type = type;
    out.xid = m_xid;
    out.secs = m_secs > 0xFFFF ? 0xFFFF : quint16(m_secs);
    out.clientAddress = (m_flags & FlagBound) ? m_address : 0;
    // Until it holds a lease the interface cannot take a reply sent to the
    // offered address, so the server is asked to broadcast it.
    out.broadcast = !(m_flags & FlagBound);
    out.mac = m_mac;
    out.withServer = type == NwDhcpRequest && m_state == Requesting;
    out.serverId = m_serverId;
    out.requested = m_address;
    out.hostName = m_hostName;
    quint8 buf[NwDhcpMaxMessage];
    const quint16 len = nwDhcpBuild(buf, sizeof(buf), out);
    const quint32 dst = (type == NwDhcpRequest && m_state == Renewing && m_serverId) ? m_serverId : 0xFFFFFFFFu;
    const bool sent = len && m_port->udpSend(m_iface, dst, m_serverPort, 0, buf, len);
    // Discovers wait longer each time. Requests stay one base interval apart, and for them
    // m_interval only limits the number of attempts.
    if (!sent)
        m_retryLeft = 1;
    else
        m_retryLeft = type == NwDhcpDiscover ? m_interval : m_baseInterval;
}

void NwDhcpClient::take(const NwDhcpIn &in)
{
    // Options missing from a reply keep their earlier values, so an ACK without a lease time uses
    // the one from the offer.
    if (in.seen & NwDhcpHaveMask)
        m_mask = in.mask;
    if (in.seen & NwDhcpHaveRouter)
        m_router = in.router;
    if (in.seen & NwDhcpHaveDns)
        m_dns = in.dns;
    if (in.seen & NwDhcpHaveLease)
        m_leaseTime = in.lease;
    if (in.seen & NwDhcpHaveServer)
        m_serverId = in.serverId;
}

void NwDhcpClient::bind(const NwDhcpIn &in)
{
    take(in);
    // For 3600 seconds t2 becomes 3600 + 3 - 450 = 3153 and t1 1814. A lease time of 0 leaves all
    // three timers at 0, which tick treats as stopped.
    const quint32 l = m_leaseTime;
    m_state = Bound;
    m_secs = 0;
    m_retryLeft = 0;
    m_leaseLeft = l;
    const qint64 ll = l;
    m_t2 = quint32(ll + ll / 1024 - ll / 8);
    m_t1 = renewTime(l, m_t2);
    m_flags |= FlagBound;
    m_interval = m_baseInterval;
}

int NwDhcpClient::receive(quint32 ifaceMask, const quint8 *payload, quint16 len)
{
    NwDhcpIn in;
    const NwDhcpParse r = nwDhcpParse(payload, len, &in);
    if (r == NwDhcpNotReply || m_xid == 0 || in.xid != m_xid)
        return 0;
    if (!(ifaceMask & m_served))
        return 1;
    if (r != NwDhcpParsed) {
        ++m_malformed;
        return 1;
    }
    switch (m_state) {
    case Init:
        if (in.type == NwDhcpOffer && in.yourAddress != 0) {
            m_address = in.yourAddress;
            take(in);
            m_retryLeft = 0;
            m_interval = m_baseInterval;
            // With the new id, late offers from other servers no longer match and cannot replace
            // the chosen one.
            newXid();
            m_state = Requesting;
            send(NwDhcpRequest);
        }
        break;
    case Requesting:
        if (in.type == NwDhcpAck) {
            if (in.yourAddress)
                m_address = in.yourAddress;
            bind(in);
            // Reported after bind, so lease already returns the new values. Renewals are not
            // reported again.
            if (m_port && m_iface != NoInterface)
                m_port->bound(1u << m_iface, true);
        }
        break;
    case Renewing:
        if (in.type == NwDhcpAck)
            bind(in);
        else if (in.type == NwDhcpNak)
            restart();
        break;
    case Rebinding:
        if (in.type == NwDhcpAck)
            bind(in);
        break;
    default:
        break;
    }
    return 1;
}

void NwDhcpClient::lease(quint32 &address, quint32 &mask, quint32 &router, quint32 &dns)
{
    // An offer already fills m_address, so the flag decides whether it is given out. readStatus
    // shows the raw fields instead.
    const bool b = (m_flags & FlagBound) != 0;
    address = b ? m_address : 0;
    mask = b ? m_mask : 0;
    router = b ? m_router : 0;
    dns = b ? m_dns : 0;
}

quint16 NwDhcpClient::readStatus(quint8 *buf, quint16 room)
{
    if (!buf || room < NwDhcpStatusSize)
        return 0;
    const quint32 v[11] = {m_address, m_mask, m_router, m_serverId, m_dns, m_leaseTime,
                           m_leaseLeft, m_t1, m_t2, m_served, m_state};
    for (int i = 0; i < 11; ++i)
        storeLe32(buf + 4 * i, v[i]);
    return NwDhcpStatusSize;
}
