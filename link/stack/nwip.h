/*
 * Runs IPv4 for several interfaces, with one private send behind the UDP, TCP and ICMP calls,
 * which differ only in the protocol number they pass. Incoming packets enter through receive, and
 * NwIcmp has a receive of its own that takes the set of interfaces as a mask. Settings are held
 * per interface in records reached through iface(), while the counters are shared by the whole
 * layer.
 */
#ifndef NWIP_H
#define NWIP_H

// IPv4 network layer and ICMP echo responder of the in-program stack.

#include <QtGlobal>

class NwStack;
class NwEth;
class NwArp;
class NwIcmp;
class NwTransport;

class NwIp
{
public:
    enum { Counters = 7 - 1 };
    // These values index m_counters, so a new one needs Counters raised with it; it is 6 now, for
    // indexes 0 to 5.
    enum Counter { BytesSent, PacketsSent, BytesReceived, PacketsReceived, HeaderErrors, Undeliverable };
    enum Protocol { Icmp = 1, Tcp = 6, Udp = 17 };
    enum { Record = 16 };

    static NwIp *create(NwStack *root);
    void init();
    // Interface i from the 16-byte record: address, gateway, mask, MTU, TTL, 0.
    void configure(quint8 iface, const quint8 *record);
    void resetCounters();
    quint16 readCounters(quint8 *buffer) const;
    void setAddress(quint8 iface, quint32 gateway, quint32 mask, quint32 address);
    void setMtu(quint8 iface, quint16 mtu);
    quint32 loopbackMask() const;
    quint32 addressMask(quint32 address) const;
    quint32 firstAddress(quint32 mask) const;
    quint32 address(quint8 iface) const;
    quint16 maxPayload(quint8 iface) const;
    // frame holds the transport header at byte 34 and payload behind it.
    int sendUdp(quint8 iface, quint32 dst, quint8 tos, quint8 *frame, quint16 length) { return send(iface, dst, tos, Udp, frame, length); }
    int sendTcp(quint8 iface, quint32 dst, quint8 tos, quint8 *frame, quint16 length) { return send(iface, dst, tos, Tcp, frame, length); }
    int sendIcmp(quint8 iface, quint32 dst, quint8 tos, quint8 *frame, quint16 length) { return send(iface, dst, tos, Icmp, frame, length); }
    void receive(const quint8 *packet, quint16 length);
    quint32 counter(int i) const { return (i >= 0 && i < Counters) ? m_counters[i] : 0; }
    quint16 identification(quint8 iface) const;

private:
    struct Iface
    {
        quint16 id;
        quint32 address;
        quint32 gateway;
        quint32 mask;
        quint16 mtu;
        quint8 ttl;
    };
    // Byte 34 of frame leaves room for a 14-byte Ethernet header and a 20-byte IPv4 header without
    // options.
    int send(quint8 iface, quint32 dst, quint8 tos, quint8 protocol, quint8 *frame, quint16 length);
    // Null for an index at or past m_ifaceCount and before the table exists, so the result needs a
    // test before use.
    Iface *iface(quint8 i) const { return (i < m_ifaceCount && m_ifaces) ? m_ifaces[i] : nullptr; }

    NwStack *m_root = nullptr;
    NwEth *m_eth = nullptr;
    NwArp *m_arp = nullptr;
    NwIcmp *m_icmp = nullptr;
    NwTransport *m_udp = nullptr;
    NwTransport *m_tcp = nullptr;
    quint32 m_counters[Counters] = {};
    quint8 m_ifaceCount = 0;
    Iface **m_ifaces = nullptr;
};

class NwIcmp
{
public:
    static NwIcmp *create(NwStack *root);
    void init();
    void receive(quint32 ifaceMask, quint32 src, const quint8 *message, quint16 length);

private:
    NwStack *m_root = nullptr;
    NwIp *m_ip = nullptr;
    quint8 m_ifaceCount = 0;
};

#endif // NWIP_H
