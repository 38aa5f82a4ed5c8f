/*
 * Carries datagrams between host messages and the UDP rows of a transport, through a Port that
 * hides the stack. A flat table with one slot per interface and channel holds the remote ports; a
 * null slot is an unconfigured channel. configure fills a slot and setLink marks the interface up,
 * and until both have happened send and receive return 0 for that channel. Send strips the 8-byte
 * message header, while receive puts one in front of the payload.
 */
#include "link/stack/nwmot.h"

#include "link/stack/nwpool.h"
#include "link/stack/nweth.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwsvcport.h"
#include "link/stack/nwtransport.h"
#include "source/math/tbyteorder.h"

#include <cstring>
#include <new>

namespace {

// Binds the service to a stack: channel 0 sends from row RowMot0, channel 3 from the third row
// after it. Upcalls drop the interface and channel numbers.
class StackPort : public NwMotService::Port
{
public:
    explicit StackPort(NwStack *root) : m_root(root) {}
    bool udpSend(quint8 iface, quint8 channel, quint32 dst, quint16 dstPort, quint8 tos, const quint8 *data, quint16 len) override
    {
        return nwStackUdpSend(m_root, iface, quint8(NwTransport::RowMot0 + channel), dst, dstPort, tos, data, len);
    }
    void event(quint8, quint8, bool) override { m_root->motEvent(); }
    void received(quint8, quint8, const quint8 *message) override { m_root->motReceived(message); }

private:
    NwStack *m_root;
};

} // namespace

quint16 nwMotBuildUp(quint8 *out, quint16 room, quint32 src, quint8 tos, const quint8 *payload, quint16 len)
{
    if (!out || len > NwMotMaxData || int(room) < NwMotHeaderSize + len)
        return 0;
    // The length field counts the address, tos and zero byte but not itself: 100 data bytes give
    // 106 in the field and 108 returned.
    const quint16 l = quint16(len + 6);
    storeLe16(out, l);
    storeBe32(out + 2, src);
    out[6] = tos;
    out[7] = 0;
    if (len)
        std::memcpy(out + NwMotHeaderSize, payload, len);
    return quint16(NwMotHeaderSize + len);
}

NwMotService *NwMotService::create(NwPool *pool, Port *port, quint8 ifaceCount, quint8 channels)
{
    if (!pool || !port || ifaceCount == 0 || channels == 0 || channels > NwMotChannels)
        return nullptr;
    pool->lock();
    void *m = pool->alloc(sizeof(NwMotService));
    void *up = m ? pool->alloc(ifaceCount) : nullptr;
    void *t = up ? pool->alloc(sizeof(Channel *) * ifaceCount * channels) : nullptr;
    // Releasing the first block also drops the interface flags allocated after it. The lock spans
    // all three allocations so that no other locked user's block lands in between and is lost with
    // them.
    if (m && !t)
        pool->release(m);
    pool->unlock();
    if (!t)
        return nullptr;
    NwMotService *s = new (m) NwMotService();
    s->m_port = port;
    s->m_pool = pool;
    s->m_ifaces = ifaceCount;
    s->m_channels = channels;
    s->m_up = static_cast<quint8 *>(up);
    s->m_table = static_cast<Channel **>(t);
    return s;
}

NwMotService *NwMotService::create(NwStack *root, quint8 ifaceCount)
{
    NwPool *pool = root ? root->pool(1) : nullptr;
    if (!pool)
        return nullptr;
    // The table must cover each interface the stack has, so a smaller request is raised.
    if (ifaceCount < root->interfaceCount())
        ifaceCount = root->interfaceCount();
    NwMotService *m = nwWithStackPort<StackPort>(pool, root, [pool, root, ifaceCount](StackPort *port) {
        return create(pool, port, ifaceCount, root->motChannels());
    });
    // Only records made later by configure come from pool 0; the service and its tables stay in
    // pool 1.
    if (m)
        m->m_pool = root->pool(0); // the channels
    return m;
}

bool NwMotService::configure(quint8 iface, quint8 channel, const quint8 *cfg)
{
    if (iface >= m_ifaces || channel >= m_channels || !cfg)
        return false;
    Channel *&c = m_table[iface * m_channels + channel];
    // The record is made once; configuring the channel again only replaces its remote port.
    if (!c) {
        void *m = m_pool->alloc(sizeof(Channel));
        if (!m)
            return false;
        c = static_cast<Channel *>(m);
        c->iface = iface;
        c->channel = channel;
    }
    c->remotePort = loadLe16(cfg);
    return true;
}

void NwMotService::setLink(quint8 iface, bool up)
{
    // A repeated state raises no event, so the port hears of real changes only.
    if (iface >= m_ifaces || bool(m_up[iface]) == up)
        return;
    m_up[iface] = up ? 1 : 0;
    for (int ch = 0; ch < m_channels; ++ch)
        if (m_table[iface * m_channels + ch])
            m_port->event(iface, quint8(ch), up);
}

int NwMotService::send(quint8 iface, quint8 channel, const quint8 *message)
{
    if (iface >= m_ifaces || channel >= m_channels || !message || !m_up[iface])
        return 0;
    const Channel *c = m_table[iface * m_channels + channel];
    if (!c)
        return 0;
    const quint16 l = loadLe16(message);
    // Lengths 6 to 1478 pass, for 0 to 1472 data bytes; the lower bound keeps l - 6 from going
    // negative.
    if (l < 6 || l - 6 > NwMotMaxData)
        return 0;
    const quint32 dst = loadBe32(message + 2);
    return m_port->udpSend(iface, channel, dst, c->remotePort, message[6], message + NwMotHeaderSize, quint16(l - 6)) ? 1 : 0;
}

int NwMotService::receive(const quint32 *rowMasks, quint32 src, quint16 srcPort, quint8 tos,
                    const quint8 *payload, quint16 len)
{
    if (!rowMasks || (!payload && len))
        return 0;
    // Masks have 32 bits, hence the limit on the shift. The first channel that matches takes the
    // datagram; 0 tells the caller that none did.
    for (int iface = 0; iface < m_ifaces && iface < 32; ++iface) {
        if (!m_up[iface])
            continue;
        for (int ch = 0; ch < m_channels; ++ch) {
            const Channel *c = m_table[iface * m_channels + ch];
            if (!c || !(rowMasks[ch] & (1u << iface)) || c->remotePort != srcPort)
                continue;
            quint8 msg[NwMotHeaderSize + NwMotMaxData];
            if (!nwMotBuildUp(msg, sizeof(msg), src, tos, payload, len))
                return 1; // too long for any Ethernet frame: taken and dropped
            m_port->received(quint8(iface), quint8(ch), msg);
            return 1;
        }
    }
    return 0;
}
