#ifndef NWSERVICES_H
#define NWSERVICES_H

// What the stack's core calls of the service modules (DHCP client, DNS
// resolver, LCP and MOT services). The terminal never starts them; a module
// that implements one of these interfaces is attached to the root with
// NwStack::attachDhcp (attachDns, attachLcp, attachMot) and is then ticked,
// told of link changes, offered datagrams and asked for statistics.

#include <QtGlobal>

// How the DHCP, DNS and LCP modules send: a UDP datagram from the module's
// own row of the interface's transport; false when it was not sent.
class NwUdpRowPort
{
public:
    virtual ~NwUdpRowPort() {}
    virtual bool udpSend(quint8 iface, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data,
                         quint16 len) = 0;
};

class NwDhcp
{
public:
    virtual ~NwDhcp() {}
    virtual void setLink(bool up) = 0;
    virtual void tick() = 0;
    // The lease: address, subnet mask, router, DNS server.
    virtual void lease(quint32 &address, quint32 &mask, quint32 &router, quint32 &dns) = 0;
    virtual void resetCounters() = 0;
    // Status record into buffer (room bytes); its length.
    virtual quint16 readStatus(quint8 *buffer, quint16 room) = 0;
    virtual int receive(quint32 ifaceMask, const quint8 *payload, quint16 length) = 0;
};

class NwDns
{
public:
    virtual ~NwDns() {}
    virtual void tick() = 0;
    virtual void setLink(bool up) = 0;
    virtual void setServer(quint32 address) = 0;
    // The address of a name of at most 16 characters (zero padded), or 0.
    virtual quint32 resolve(quint8 iface, const quint8 *name) = 0;
    virtual void resetCounters() = 0;
    virtual quint16 readTable(quint8 *buffer, quint16 room) = 0;
    virtual int receive(quint32 ifaceMask, const quint8 *payload, quint16 length) = 0;
};

class NwLcp
{
public:
    virtual ~NwLcp() {}
    virtual void setLink(quint32 ifaceMask, bool up) = 0;
    virtual void fastTick() = 0;
    virtual int send(quint8 iface, quint8 channel, quint8 kind, const quint8 *message) = 0;
    virtual void resetCounters(quint8 iface, quint8 channel) = 0;
    virtual quint16 readStatus(quint8 iface, quint8 channel, quint8 *buffer, quint16 room) = 0;
    virtual int receive(quint32 rowMask, quint32 src, quint16 srcPort, const quint8 *payload, quint16 length) = 0;
};

class NwMot
{
public:
    virtual ~NwMot() {}
    virtual int send(quint8 iface, quint8 channel, const quint8 *message) = 0;
    // rowMasks: the masks of UDP rows 9 to 12.
    virtual int receive(const quint32 *rowMasks, quint32 src, quint16 srcPort, quint8 tos, const quint8 *payload, quint16 length) = 0;
};

#endif // NWSERVICES_H
