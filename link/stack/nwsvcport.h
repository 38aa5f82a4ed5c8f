#ifndef NWSVCPORT_H
#define NWSVCPORT_H

// What the service modules (DHCP, DNS, LCP, MOT) share when they run on a
// stack: the UDP send of their stack adapters and the placing of those
// adapters in a pool.

#include "link/stack/nwpool.h"

#include <QtGlobal>

class NwStack;

// A UDP datagram through the stack's transport, which wants the payload at
// its place in a whole frame. False without a transport, for a payload too
// long for a frame, or when the transport refuses it.
bool nwStackUdpSend(NwStack *root, quint8 iface, quint8 row, quint32 dst, quint16 port, quint8 tos,
                    const quint8 *data, quint16 len);

// The stack adapter of a module that sends from a row of its own (Row of
// NwTransport); Base is the module's Port, to which the adapter adds the rest.
template <typename Base, quint8 Row>
class NwStackRowPort : public Base
{
public:
    explicit NwStackRowPort(NwStack *root) : m_root(root) {}
    bool udpSend(quint8 iface, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data, quint16 len) override
    {
        return nwStackUdpSend(m_root, iface, Row, dst, dstPort, tos, data, len);
    }

protected:
    NwStack *m_root;
};

// Builds the stack adapter P (constructed from root) in pool and hands it to
// make, which returns the service built on it or null; on null the adapter
// goes back to the pool. Null as well when the pool has no room for P.
template <typename P, typename Make>
auto nwWithStackPort(NwPool *pool, NwStack *root, Make make) -> decltype(make(static_cast<P *>(nullptr)))
{
    pool->lock();
    void *p = pool->alloc(sizeof(P));
    pool->unlock();
    auto s = p ? make(new (p) P(root)) : nullptr;
    if (p && !s)
        pool->release(p);
    return s;
}

#endif // NWSVCPORT_H
