#include "link/stack/nwstack.h"

#include <cstring>

namespace {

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
}

NwStack *nwCreate(NwHost *host, NwDevice *driver, NwDevice *loop)
{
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

void nwDestroy(NwStack *stack)
{
    if (!stack)
        return;
    NwMemory *mem = reinterpret_cast<NwMemory *>(stack->m_pools);
    for (int i = 0; i < 3; ++i)
        mem->pools[i].reset();
    delete mem;
}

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

void NwStack::start()
{
    m_ifaceCount = 1;
}

void NwStack::closeSessions() {}
quint32 NwStack::loopbackInterfaces() const { return 0; }
void NwStack::driverStatus() { m_driverUp = m_driver && m_driver->isUp(); }
void NwStack::loopStatus() { m_loopUp = m_loop && m_loop->isUp(); }
void NwStack::driverRead() { pump(m_driver, m_driverUp); }
void NwStack::loopRead() { pump(m_loop, m_loopUp); }
void NwStack::pump(NwDevice *dev, bool up)
{
    if (!dev)
        return;
    quint8 frame[MaxFrame];
    while (dev->available() > 0) {
        int n = dev->read(frame, MaxFrame, 0);
        if (n <= 0)
            break;
    }
}
void NwStack::linkChanged(quint32, bool) {}
void NwStack::fastTick() {}
void NwStack::slowTick() {}
void NwStack::rtpOpen(quint8, quint8, bool) {}
void NwStack::rtpLocal(quint8, quint8, quint8 *pt, quint32 *ssrc)
{
    if (pt)
        *pt = 0;
    if (ssrc)
        *ssrc = 0;
}
void NwStack::rtpRemote(quint8, quint8, quint32, quint8, quint32) {}
int NwStack::rtpSend(quint8, quint8, const quint8 *) { return 0; }
int NwStack::motSend(quint8, quint8, const quint8 *) { return 0; }
int NwStack::lcpSend(quint8, quint8, quint8, const quint8 *) { return 1; }
quint32 NwStack::tcpPeer(quint8, quint8) { return 0; }
int NwStack::tcpWriteMessage(quint8, quint8, const quint8 *) { return 1; }
int NwStack::tcpWriteRaw(quint8, quint8, const quint8 *) { return 1; }
int NwStack::tcpReadMessage(quint8, quint8, quint8 *) { return 0; }
int NwStack::tcpReadRaw(quint8, quint8, quint8 *) { return 0; }
void NwStack::dhcpBound(quint32, bool) {}
void NwStack::motReceived(const quint8 *) {}
void NwStack::rtpReady(quint8 iface, quint8 channel, bool) { if (m_host) m_host->rtpReady(iface, channel); }
void NwStack::rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len) {}
int NwStack::lcpReceived(const quint8 *) { return 1; }
void NwStack::tcpState(quint8 iface, quint8 session, bool) { if (m_host) m_host->tcpState(iface, session); }
void NwStack::tcpReceived(quint8 iface, quint8 session) { if (m_host) m_host->tcpReceived(iface, session); }
bool NwStack::statistics(quint8 kind, quint8, quint8 *, quint16, quint16 *length)
{
    if (length)
        *length = 0;
    return kind <= 21;
}
