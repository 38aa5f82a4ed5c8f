#ifndef STACKHARNESS_H
#define STACKHARNESS_H

// A scripted peer for the in-program stack: frame devices that record what
// the stack writes, a host that records the upcalls and drains the control
// session like the network thread does, an injected clock, and builders and
// parsers for the frames of the controller at 192.168.1.3.

#include "link/stack/nweth.h"
#include "link/stack/nwip.h"
#include "link/stack/nwrtp.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtcp.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVector>

namespace harness {

inline quint32 ip(int a, int b, int c, int d) { return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d); }
const quint32 OwnIp = ip(192, 168, 1, 2);
const quint32 PeerIp = ip(192, 168, 1, 3);
const quint32 GatewayIp = ip(192, 168, 1, 1);
const quint16 Port = 30100;
const QByteArray DriverMac = QByteArray::fromHex("021a7c330001");
const QByteArray PeerMac = QByteArray::fromHex("020000000003");
const QByteArray Broadcast = QByteArray::fromHex("ffffffffffff");

// ---------------------------------------------------------------- clock
QDateTime &clockNow();
QDateTime testClock();
void installClock(const QDateTime &start);
void advanceMs(int ms);

// ---------------------------------------------------------------- devices
class FakeDevice : public NwDevice
{
public:
    explicit FakeDevice(const QByteArray &mac) : m_mac(mac) {}
    bool isUp() const override { return up; }
    const quint8 *mac() const override { return reinterpret_cast<const quint8 *>(m_mac.constData()); }
    int available() override
    {
        int n = 0;
        for (const QByteArray &f : rx)
            n += f.size();
        return rx.isEmpty() ? 0 : qMax(1, n);
    }
    int read(void *buf, quint16 max, int) override
    {
        if (rx.isEmpty())
            return 0;
        QByteArray f = rx.takeFirst();
        if (f.size() > max)
            return 0;
        memcpy(buf, f.constData(), size_t(f.size()));
        return f.size();
    }
    int write(const void *frame, quint16 len, int) override
    {
        if (refuse)
            return 0;
        QByteArray f(static_cast<const char *>(frame), len);
        written << f;
        if (loopBack)
            rx << f;
        return len;
    }
    bool up = false;
    bool refuse = false;
    bool loopBack = false;
    QList<QByteArray> rx;
    QList<QByteArray> written;

private:
    QByteArray m_mac;
};

// ---------------------------------------------------------------- host
class FakeHost : public NwHost
{
public:
    void tcpState(quint8 iface, quint8 session) override
    {
        stateCalls << qMakePair(iface, session);
        if (stack && stack->tcpSessions())
            connectedLog << stack->tcpSessions()->isConnected(iface, session);
    }
    void tcpReceived(quint8 iface, quint8 session) override
    {
        ++receivedCalls;
        if (!drain || !stack)
            return;
        quint8 buf[2 + 1458];
        while (stack->tcpReadMessage(iface, session, buf)) {
            quint16 len;
            memcpy(&len, buf, 2);
            messages << QByteArray(reinterpret_cast<const char *>(buf) + 2, len);
        }
    }
    void rtpReady(quint8 iface, quint8 channel) override { rtpReadyCalls << qMakePair(iface, channel); }
    void rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len) override
    {
        rtpData << QByteArray(reinterpret_cast<const char *>(data), len);
        rtpChannels << channel;
    }
    NwStack *stack = nullptr;
    bool drain = true;
    QList<QPair<quint8, quint8>> stateCalls;
    QList<bool> connectedLog;
    int receivedCalls = 0;
    QList<QByteArray> messages;
    QList<QPair<quint8, quint8>> rtpReadyCalls;
    QList<QByteArray> rtpData;
    QList<quint8> rtpChannels;
};

// ---------------------------------------------------------------- frames
QByteArray ethFrame(const QByteArray &dst, const QByteArray &src, quint16 type, const QByteArray &payload);
QByteArray ipPacket(quint32 src, quint32 dst, quint8 proto, const QByteArray &payload, quint16 frag = 0);
QByteArray tcpSegment(quint32 src, quint32 dst, quint16 sport, quint16 dport, quint32 seq, quint32 ack, quint8 flags,
                      quint16 window, const QByteArray &options = QByteArray(), const QByteArray &data = QByteArray());
QByteArray udpDatagram(quint32 src, quint32 dst, quint16 sport, quint16 dport, const QByteArray &data, bool checksum = true);
QByteArray arpPacket(quint16 op, const QByteArray &senderMac, quint32 senderIp, const QByteArray &targetMac, quint32 targetIp);
// A whole frame from the peer to the stack.
QByteArray peerIpFrame(quint8 proto, const QByteArray &transport, quint32 src = PeerIp, quint32 dst = OwnIp);
QByteArray lengthPrefixed(const QByteArray &msg);
// u16 length in host order + data, as the host hands messages to the stack.
QByteArray hostMessage(const QByteArray &msg);

struct Parsed
{
    bool ok = false;
    QByteArray dstMac, srcMac;
    quint16 type = 0;
    // ARP
    quint16 arpOp = 0;
    quint32 arpSender = 0, arpTarget = 0;
    // IPv4
    quint32 src = 0, dst = 0;
    quint8 proto = 0;
    quint8 ttl = 0;
    quint16 ipId = 0;
    bool ipChecksumOk = false;
    // TCP / UDP
    quint16 sport = 0, dport = 0;
    quint32 seq = 0, ack = 0;
    quint8 flags = 0;
    quint16 window = 0;
    quint16 mss = 0;
    bool checksumOk = false;
    QByteArray payload;
};
Parsed parse(const QByteArray &frame);

// ---------------------------------------------------------------- a stack with its peer
class Rig
{
public:
    explicit Rig(bool withDriver = true);
    ~Rig();
    NwStack *stack = nullptr;
    FakeDevice driver{DriverMac};
    FakeDevice loop{DriverMac};
    FakeHost host;
    bool hasDriver = true;

    // Frames the stack wrote to the driver since the last call.
    QList<Parsed> takeSent();
    void deliver(const QByteArray &frame);
    void fastTicks(int n);
    void slowTick();
    void linkUp();
    // ARP answered, SYN seen, SYN+ACK sent; returns true when connected.
    bool connect(quint32 peerIsn = 1000, quint16 peerMss = 1460, quint16 window = 8192);
    // From the peer (after connect): sequence state of the peer's side.
    quint32 peerSeq = 0;   // next sequence the peer sends
    quint32 stackSeq = 0;  // next sequence the stack sends (what the peer acks)
    quint32 lastAck = 0;   // acknowledgement the peer puts on its data
    void peerSend(const QByteArray &data, quint8 flags = 0x18, quint16 window = 8192);
    void peerAck(quint32 ack, quint16 window = 8192, quint8 flags = 0x10);
    bool session(int state) const { return stack->tcpSessions()->state(0, 2) == state; }
};

} // namespace harness

#endif // STACKHARNESS_H
