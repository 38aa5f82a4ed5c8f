#ifndef NWSTACK_H
#define NWSTACK_H

// The in-program IPv4 stack of the local link: root object, host interface,
// memory hooks and the set-up functions.
//
// Driving it (what the network thread does):
//   stack = nwCreate(host, driverDevice, loopDevice); stack->start();
//   driverStatus()/loopStatus() whenever a device's up flag may have changed
//   (once at the start too); driverRead()/loopRead() when a device has frames;
//   fastTick() every 20 ms and slowTick() every 1000 ms; the control session
//   is interface 0, session 2 (tcpWriteMessage, and tcpReadMessage from the
//   tcpReceived upcall), the stream is interface 0, channel 5 (rtpOpen,
//   rtpLocal, rtpRemote, rtpSend; rtpReceived upcall); statistics() answers
//   the stack's own records; nwDestroy(stack) at the end.
//
// The stack has no lock and no thread of its own. The network thread creates
// it with nwCreate, calls start once, then calls every operation under its own
// mutex; all upcalls into NwHost happen inside such a call, on that thread.
// Frames come in through the devices (driverRead/loopRead pump them), go out
// through NwDevice::write; time advances only through fastTick (20 ms) and
// slowTick (1000 ms).

#include <QtGlobal>

#include "link/stack/nwpool.h"

class NwEth;
class NwArp;
class NwIp;
class NwIcmp;
class NwTransport;
class NwTcp;
class NwRtp;
class NwDhcp;
class NwDns;
class NwMot;
class NwLcp;

// A frame device as the stack sees it (the serial driver or the loop device).
// The signatures are those of the link's frame-device threads, so such a
// thread can implement this interface directly.
class NwDevice
{
public:
    virtual ~NwDevice() {}
    // Non-zero while the device carries frames.
    virtual bool isUp() const = 0;
    // The device's 6-byte MAC address.
    virtual const quint8 *mac() const = 0;
    // Bytes (frames) waiting in the receive queue; 0 when none.
    virtual int available() = 0;
    // One frame into buf (at most max bytes); 0 when none or when too long.
    virtual int read(void *buf, quint16 max, int timeoutMs) = 0;
    // One frame out; the bytes taken, 0 when it did not fit in time.
    virtual int write(const void *frame, quint16 len, int timeoutMs) = 0;
};

// The upcalls the stack makes into the network thread that drives it. They
// come for every interface, session and channel (RTP data for channel 5
// only); the host picks the ones it serves. They run inside the stack call
// that raised them, and the host may call back into the stack from them (for
// example tcpReadMessage until it returns 0).
class NwHost
{
public:
    virtual ~NwHost() {}
    // A TCP session entered or left the connected state.
    virtual void tcpState(quint8 iface, quint8 session) = 0;
    // Received data wait in a TCP session's receive FIFO.
    virtual void tcpReceived(quint8 iface, quint8 session) = 0;
    // An RTP channel's peer appeared or went away.
    virtual void rtpReady(quint8 iface, quint8 channel) = 0;
    // A payload arrived on an RTP channel.
    virtual void rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len) = 0;
};

// Byte copies and zero fill used throughout the stack.
struct NwHooks
{
    void (*copy)(void *dst, const void *src, quint16 n);
    void (*copyFast)(void *dst, const void *src, quint16 n);
    void (*zero)(void *p, quint16 n);
};

// Published by nwHooksInit; null before.
extern const NwHooks *nwHooks;

// Fills the memory hooks and publishes them. Idempotent.
void nwHooksInit();
// Prepares what the stacks share (the CRC tables). Every stack owns its three
// memory pools, made by nwCreate; this never allocates an arena. Idempotent.
void nwPoolsInit();

// Counter indices of the root's 8 counters (statistics kind 1).
enum NwStackCounter {
    NwSessionMsgSent = 0,
    NwSessionBytesSent,
    NwSessionMsgReceived,
    NwSessionBytesReceived,
    NwDatagramMsgSent,
    NwDatagramBytesSent,
    NwDatagramMsgReceived,
    NwDatagramBytesReceived,
    NwStackCounterCount
};

// The root object. Made by nwCreate inside its own pools; never deleted,
// only released all at once by nwDestroy.
class NwStack
{
public:
    // Fixed identities of the terminal's configuration.
    enum { MaxFrame = 1518, ControlSession = 2, StreamChannel = 5 };

    // 1
    void start();
    // 2: every connected session sends FIN.
    void closeSessions();

    // 3..15: module getters (null for a module that does not exist).
    NwEth *eth() const { return m_eth; }
    NwArp *arp() const { return m_arp; }
    NwIp *ip() const { return m_ip; }
    NwIcmp *icmp() const { return m_icmp; }
    NwTransport *udp() const { return m_udp; }
    NwTransport *tcpTransport() const { return m_tcpTransport; }
    NwDhcp *dhcp() const { return m_dhcp; }
    NwDns *dns() const { return m_dns; }
    NwMot *mot() const { return m_mot; }
    NwRtp *rtp() const { return m_rtp; }
    NwLcp *lcp() const { return m_lcp; }
    NwTcp *tcpSessions() const { return m_tcp; }
    void *spareModule() const { return nullptr; }

    // Service modules are never made by start; whoever builds one attaches
    // it here (before start, or between stack calls) and it is then ticked,
    // told of link changes and offered datagrams.
    void attachDhcp(NwDhcp *m) { m_dhcp = m; }
    void attachDns(NwDns *m) { m_dns = m; }
    void attachMot(NwMot *m) { m_mot = m; }
    void attachLcp(NwLcp *m) { m_lcp = m; }

    // 16, 17
    quint8 interfaceCount() const { return m_ifaceCount; }
    quint32 loopbackInterfaces() const;

    // 18..23: driven by the host.
    void driverStatus();
    void loopStatus();
    void driverRead();
    void loopRead();
    void fastTick();
    void slowTick();

    // 24..27: RTP channel (message = u16 length in host order + data).
    void rtpOpen(quint8 iface, quint8 channel, bool open);
    void rtpLocal(quint8 iface, quint8 channel, quint8 *payloadType, quint32 *ssrc);
    void rtpRemote(quint8 iface, quint8 channel, quint32 peer, quint8 payloadType, quint32 ssrc);
    int rtpSend(quint8 iface, quint8 channel, const quint8 *message);
    // 28, 29
    int motSend(quint8 iface, quint8 channel, const quint8 *message);
    int lcpSend(quint8 iface, quint8 channel, quint8 kind, const quint8 *message);
    // 30..34: TCP sessions (message = u16 length in host order + data).
    quint32 tcpPeer(quint8 iface, quint8 session);
    int tcpWriteMessage(quint8 iface, quint8 session, const quint8 *message);
    int tcpWriteRaw(quint8 iface, quint8 session, const quint8 *buffer);
    // buffer must hold 2 + 1458 bytes.
    int tcpReadMessage(quint8 iface, quint8 session, quint8 *buffer);
    int tcpReadRaw(quint8 iface, quint8 session, quint8 *buffer);

    // 35..47: upcalls of the modules.
    void dhcpBound(quint32 ifaceMask, bool bound);
    quint8 motChannels() const { return 4; }
    void motEvent() {}
    void motReceived(const quint8 *message);
    quint8 rtpChannels() const { return 6; }
    void rtpReady(quint8 iface, quint8 channel, bool connected);
    void rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len);
    quint8 lcpChannels() const { return 1; }
    void lcpState(quint8 iface, quint8 channel) {}
    int lcpReceived(const quint8 *message);
    quint8 tcpSessionCount() const { return 3; }
    void tcpState(quint8 iface, quint8 session, bool connected);
    void tcpReceived(quint8 iface, quint8 session);

    // 48: one statistics request. buffer holds room bytes; for the per-channel
    // kinds (16..21) its first byte names the session or channel on the way
    // in and stays in front of the answer. *length receives the answer's size,
    // which never exceeds room (an answer that does not fit is refused).
    bool statistics(quint8 kind, quint8 index, quint8 *buffer, quint16 room, quint16 *length);

    // The root counters (statistics kind 1 order).
    quint32 counter(int i) const { return (i >= 0 && i < NwStackCounterCount) ? m_counters[i] : 0; }

    // The stack's memory: pools 0, 1 and 2; for i > 2 the one with the most room.
    NwPool *pool(int i);

    NwHost *host() const { return m_host; }
    NwDevice *driverDevice() const { return m_driver; }
    NwDevice *loopDevice() const { return m_loop; }
    bool driverLinkUp() const { return m_driverUp; }
    bool loopLinkUp() const { return m_loopUp; }

private:
    friend NwStack *nwCreate(NwHost *, NwDevice *, NwDevice *);
    friend void nwDestroy(NwStack *);
    NwStack() {}
    NwStack(const NwStack &) = delete;
    NwStack &operator=(const NwStack &) = delete;
    void pump(NwDevice *dev, bool up);
    void linkChanged(quint32 mask, bool up);

    NwPool *m_pools = nullptr; // three, owned by the stack's memory block
    NwHost *m_host = nullptr;
    NwDevice *m_driver = nullptr;
    NwDevice *m_loop = nullptr;
    NwEth *m_eth = nullptr;
    NwArp *m_arp = nullptr;
    NwIp *m_ip = nullptr;
    NwIcmp *m_icmp = nullptr;
    NwTransport *m_udp = nullptr;
    NwTransport *m_tcpTransport = nullptr;
    NwDhcp *m_dhcp = nullptr;
    NwDns *m_dns = nullptr;
    NwMot *m_mot = nullptr;
    NwRtp *m_rtp = nullptr;
    NwLcp *m_lcp = nullptr;
    NwTcp *m_tcp = nullptr;
    quint8 m_driverUp = 0;
    quint8 m_loopUp = 0;
    quint8 m_ifaceCount = 0;
    quint32 m_counters[NwStackCounterCount] = {};
};

// Makes a stack bound to its host and devices (driver may be null) with its
// own three memory pools; null when memory runs out. No module exists until
// start.
NwStack *nwCreate(NwHost *host, NwDevice *driver, NwDevice *loop);
// Releases every object of the stack at once. The stack must not be used
// afterwards. Null is ignored.
void nwDestroy(NwStack *stack);

#endif // NWSTACK_H
