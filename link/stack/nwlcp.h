#ifndef NWLCP_H
#define NWLCP_H

// LCP session service of the in-program stack: the controller's light
// connection protocol over UDP. One channel per interface and channel number:
// a handshake, numbered data packets in a sliding window of at most 8, delayed
// acknowledgements, retransmission with back-off, keep-alive, an inactivity
// time-out and unnumbered datagrams. Every packet carries a CRC-16.

#include <QtGlobal>

#include "link/stack/nwservices.h"

class NwPool;
class NwStack;

// ---- Wire format -----------------------------------------------------------

enum {
    NwLcpHeaderSize = 6,
    NwLcpMaxData = 528,
    NwLcpMaxPacket = NwLcpHeaderSize + NwLcpMaxData, // 534
    NwLcpMaxInput = 2048,       // longest datagram looked at
    NwLcpConfigSize = 48,
    // Status record: u32 local address, u32 peer address, u16 local port,
    // u16 peer port, u16 state, u16 window, u16 window use, 13 x u32
    // statistics: 70 bytes, laid out as the fields say.
    NwLcpStatusSize = 70,
    NwLcpWindowMax = 8,
    NwLcpBlockMax = 32,
    NwLcpVersion = 100,
    NwLcpUdpRow = 2
};

enum NwLcpType { NwLcpDatagram = 0, NwLcpConnect = 1, NwLcpAck = 2, NwLcpData = 3 };
enum NwLcpKind { NwLcpProbe = 0, NwLcpEvent = 1, NwLcpPayload = 2 };

enum NwLcpFlag {
    NwLcpAckEvery = 0x01,
    NwLcpMeasuredRto = 0x02,
    NwLcpPassive = 0x10,
    NwLcpByName = 0x20
};

// The CRC-16 of a packet as it is stored in bytes 4 and 5 (low byte first):
// CRC-16/USB of the packet with those two bytes taken as zero.
quint16 nwLcpCrc(const quint8 *packet, quint16 len);
// Writes the CRC into bytes 4 and 5 of a packet of at least 6 bytes.
void nwLcpSeal(quint8 *packet, quint16 len);
// True when the packet is at least 6 bytes long and its CRC holds.
bool nwLcpCheck(const quint8 *packet, quint16 len);

// Distance from a to b in the 8-bit sequence space.
inline quint8 nwLcpSeqDiff(quint8 a, quint8 b) { return quint8(b - a); }

// One channel's configuration, read from its 48-byte little-endian record.
struct NwLcpConfig
{
    quint32 peerAddress = 0;
    char peerName[17] = {};
    quint16 peerPort = 0;
    quint16 tos = 0;
    quint16 connectAttempts = 0;
    quint16 block = 0;          // units of 16 bytes
    quint16 retransmissions = 0;
    quint16 window = 0;
    quint16 connectInterval = 0; // 20-ms ticks
    quint16 rtoLimit = 0;
    quint16 ackDelay = 0;
    quint16 keepAlive = 0;
    quint16 inactivity = 0;
    quint16 flags = 0;

    static NwLcpConfig read(const quint8 *cfg);
    void write(quint8 *cfg) const;
};

// ---- The service module ----------------------------------------------------

class NwLcpService : public NwLcp
{
public:
    // Sends from the LCP row of iface.
    class Port : public NwUdpRowPort
    {
    public:
        virtual quint32 localAddress(quint8 iface) = 0;
        virtual quint16 localPort(quint8 iface) = 0;
        // The address of a peer name (0 while unknown).
        virtual quint32 resolve(quint8 iface, const quint8 *name) = 0;
        virtual void state(quint8 iface, quint8 channel, bool connected) = 0;
        // A datagram (kind 0), event (1) or data (2) as u16 length + data;
        // false when the host refuses it.
        virtual bool received(quint8 iface, quint8 channel, quint8 kind, const quint8 *message) = 0;
        // The time of day in 1/65536 s steps (seconds in the high half).
        virtual quint32 timeOfDay() = 0;
    };

    enum State { Closed = 0, Connecting = 1, Connected = 2 };
    enum Stat {
        StConnections = 0, StRtoEstimate, StSent, StSentBytes, StRetransmissions, StRto,
        StReceived, StReceivedBytes, StDgSent, StDgSentBytes, StDgReceived, StDgReceivedBytes,
        StDgGaps, StatCount
    };

    // A service for ifaceCount interfaces of channels channels each, talking
    // through port; objects from pool. Null when out of memory.
    static NwLcpService *create(NwPool *pool, Port *port, quint8 ifaceCount, quint8 channels);
    // A service of a stack: UDP row 2 of the stack's transport, names looked
    // up through the stack's DNS resolver, state and data reported through
    // NwStack::lcpState and NwStack::lcpReceived; ifaceCount interfaces (at
    // least the stack's count) of NwStack::lcpChannels channels. Objects from
    // the stack's pools. Attach it with NwStack::attachLcp.
    static NwLcpService *create(NwStack *root, quint8 ifaceCount = 1);

    // 48 bytes; the window is clamped to 8 and the block size to 32, then
    // the channel resets. False when out of memory or out of range.
    bool configure(quint8 iface, quint8 channel, const quint8 *cfg);
    void init() {}
    void setLinkAll(bool up);
    void setLink(quint32 ifaceMask, bool up) override;
    void fastTick() override;
    // message = u16 length + data. Kind 0 datagram, 1 event, 2 data. 1 if sent.
    int send(quint8 iface, quint8 channel, quint8 kind, const quint8 *message) override;
    void resetCounters(quint8 iface, quint8 channel) override;
    // The status record; returns its length (0 for an unknown channel).
    quint16 readStatus(quint8 iface, quint8 channel, quint8 *buffer, quint16 room) override;
    int receive(quint32 rowMask, quint32 src, quint16 srcPort, const quint8 *payload, quint16 len) override;

    // For tests.
    int state(quint8 iface, quint8 channel) const;
    quint32 stat(quint8 iface, quint8 channel, int which) const;
    quint32 dropped(quint8 iface, quint8 channel) const;
    int sendCredit(quint8 iface, quint8 channel) const;

private:
    struct Slot
    {
        quint32 time;
        quint16 len;
        quint8 packet[NwLcpMaxPacket];
    };
    struct Channel
    {
        quint8 iface;
        quint8 channel;
        NwLcpConfig cfg;
        quint32 st[StatCount];
        Slot slots[NwLcpWindowMax];
        quint8 linkUp;
        quint8 state;
        quint16 sndNext, sndUna, rtxCursor, sndCredit, peerBase, rcvNext, rcvCredit, rcvCreditAck,
            rtxPending, block, attemptsLeft, rtxLeft, window, version, dgRcvNext, dgSndSeq, slotNext,
            slotOldest;
        qint32 rttMean8, rttDev4, useMean8, useDev4;
        quint32 windowUse;
        quint16 rtoBase;
        quint16 tConnect, tRtx, tAck, tKeep, tIdle, tProbe;
        quint32 dropped;
    };

    NwLcpService() {}
    Channel *find(quint8 iface, quint8 channel) const;
    void reset(Channel *c);
    void connect(Channel *c);
    void enterConnected(Channel *c, const quint8 *accept);
    bool sendConnect(Channel *c);
    void sendAck(Channel *c);
    bool sendPacket(Channel *c, const quint8 *p, quint16 len);
    bool sendData(Channel *c, quint8 kind, const quint8 *data, quint16 len);
    void retransmit(Channel *c);
    quint16 rto(const Channel *c) const;
    quint16 backedOffRto(const Channel *c) const;
    quint16 dataLimit(const Channel *c) const;
    quint8 inFlight(const Channel *c) const { return quint8(c->sndNext - c->sndUna); }
    void onAck(Channel *c, const quint8 *p);
    void onData(Channel *c, const quint8 *p, quint16 len);
    void tickChannel(Channel *c);

    Port *m_port = nullptr;
    NwPool *m_pool = nullptr;
    quint8 m_ifaces = 0;
    quint8 m_channels = 0;
    Channel **m_table = nullptr;
};

#endif // NWLCP_H
