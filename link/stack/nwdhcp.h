#ifndef NWDHCP_H
#define NWDHCP_H

// DHCP client of the in-program stack (RFC 2131). It obtains an address,
// mask, router and DNS server for one interface and reports the lease to the
// stack. The stack never builds it on its own; whoever wants it creates it
// and attaches it to the root.

#include <QtGlobal>

#include "link/stack/nwservices.h"

class NwPool;
class NwStack;

// ---- Wire format -----------------------------------------------------------

enum {
    NwDhcpFixedSize = 236,          // op .. file, without the magic cookie
    NwDhcpMinOptions = 64,          // options counted from the cookie, at least
    NwDhcpMaxMessage = 340,         // largest message the client builds
    NwDhcpHostNameMax = 64,
    NwDhcpConfigSize = 68,
    NwDhcpStatusSize = 44,
    NwDhcpUdpRow = 0
};

enum NwDhcpType {
    NwDhcpDiscover = 1,
    NwDhcpOffer = 2,
    NwDhcpRequest = 3,
    NwDhcpAck = 5,
    NwDhcpNak = 6
};

// What the client puts into one message.
struct NwDhcpOut
{
    quint8 type = NwDhcpDiscover;  // option 53
    quint32 xid = 0;
    quint16 secs = 0;
    quint32 clientAddress = 0;     // ciaddr
    bool broadcast = false;        // ask the server to broadcast its reply
    const quint8 *mac = nullptr;   // 6 bytes
    bool withServer = false;       // options 54 and 50
    quint32 serverId = 0;
    quint32 requested = 0;
    const char *hostName = nullptr; // up to 64 bytes, stops at a zero byte
};

// Builds a client message into buf (cap bytes); returns its length, 0 when it
// does not fit or the MAC is missing.
quint16 nwDhcpBuild(quint8 *buf, quint16 cap, const NwDhcpOut &m);

// What a server's reply says.
struct NwDhcpIn
{
    quint32 xid = 0;
    quint32 yourAddress = 0;        // yiaddr
    quint8 type = 0;                // option 53, 0 when absent
    quint32 mask = 0, router = 0, dns = 0, lease = 0, serverId = 0;
    quint8 seen = 0;                // NwDhcpHave* bits of the options read
};

enum {
    NwDhcpHaveMask = 1,
    NwDhcpHaveRouter = 2,
    NwDhcpHaveDns = 4,
    NwDhcpHaveLease = 8,
    NwDhcpHaveServer = 16
};

enum NwDhcpParse {
    NwDhcpNotReply = 0,   // shorter than the fixed part or not a BOOTREPLY
    NwDhcpMalformed = 1,  // header read, options missing or broken
    NwDhcpParsed = 2      // header and options read
};

// Reads a reply. The header fields are filled from NwDhcpNotReply on; the
// option values only when NwDhcpParsed is returned. Every option length is
// checked against the message before it is used.
NwDhcpParse nwDhcpParse(const quint8 *p, quint16 len, NwDhcpIn *in);

// ---- The client module -----------------------------------------------------

class NwDhcpClient : public NwDhcp
{
public:
    // What the client needs from the stack around it; it sends from the
    // DHCP row of iface.
    class Port : public NwUdpRowPort
    {
    public:
        // The interface's 6-byte MAC address, null when unknown.
        virtual const quint8 *mac(quint8 iface) = 0;
        // The lease of the interfaces in mask was taken (bound) or dropped.
        virtual void bound(quint32 ifaceMask, bool isBound) = 0;
    };

    enum State { Init = 0, Requesting = 1, Bound = 2, Renewing = 3, Rebinding = 4 };
    enum { NoInterface = 0xFF, MaxRetryInterval = 32 };

    // A client talking through port; objects from pool. Null when out of memory.
    static NwDhcpClient *create(NwPool *pool, Port *port);
    // A client of a stack: UDP row 0 of the stack's transport, the MAC of its
    // Ethernet interface, the lease reported through NwStack::dhcpBound.
    // Objects from the stack's pool 1. Attach it with NwStack::attachDhcp.
    static NwDhcpClient *create(NwStack *root);

    void addInterface(quint8 iface);
    // 68 bytes: host name (64, zero padded), u16 server port, u16 base retry
    // interval in seconds (little-endian).
    void configure(const quint8 *cfg);
    void init();
    void setLink(bool up) override;
    void tick() override;
    void lease(quint32 &address, quint32 &mask, quint32 &router, quint32 &dns) override;
    void resetCounters() override {}
    // The 44-byte status record into buffer (room bytes); its length, 0 when
    // it does not fit.
    quint16 readStatus(quint8 *buffer, quint16 room) override;
    // A datagram for the DHCP row; 1 when it was meant for this client.
    int receive(quint32 ifaceMask, const quint8 *payload, quint16 len) override;

    // For tests and statistics of this module.
    State state() const { return State(m_state); }
    quint32 xid() const { return m_xid; }
    quint32 malformed() const { return m_malformed; }
    quint32 t1() const { return m_t1; }
    quint32 t2() const { return m_t2; }
    quint32 leaseLeft() const { return m_leaseLeft; }
    quint32 retryLeft() const { return m_retryLeft; }

private:
    NwDhcpClient() {}
    void restart();
    void newXid();
    void send(quint8 type);
    void bind(const NwDhcpIn &in);
    void take(const NwDhcpIn &in);
    void giveUp();
    quint32 renewTime(quint32 lease, quint32 t2) const;

    Port *m_port = nullptr;
    char m_hostName[NwDhcpHostNameMax + 1] = {};
    quint16 m_serverPort = 67;
    quint16 m_baseInterval = 4;
    quint8 m_iface = NoInterface;
    quint8 m_flags = 0;
    quint32 m_state = Init;
    const quint8 *m_mac = nullptr;
    quint32 m_served = 0;
    quint32 m_address = 0, m_mask = 0, m_router = 0, m_serverId = 0, m_dns = 0;
    quint32 m_xid = 0, m_leaseTime = 0;
    quint32 m_secs = 0;
    quint32 m_interval = 0, m_retryLeft = 0, m_t1 = 0, m_t2 = 0, m_leaseLeft = 0;
    quint32 m_malformed = 0;
};

#endif // NWDHCP_H
