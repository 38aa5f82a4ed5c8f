#ifndef NWMOT_H
#define NWMOT_H

// MOT datagram service of the in-program stack: 4 channels per interface on
// the UDP rows 9 to 12, each exchanging whole datagrams with one configured
// remote port. The host sends and receives them as small messages with the
// peer's address in front.

#include <QtGlobal>

#include "link/stack/nwservices.h"

class NwPool;
class NwStack;

enum {
    NwMotFirstRow = 9,
    NwMotChannels = 4,
    NwMotConfigSize = 4,
    NwMotHeaderSize = 8,     // u16 length, u32 address, byte tos, byte 0
    NwMotMaxData = 1472      // largest UDP payload of an Ethernet frame
};

// Message handed to send: u16 length L (6 + data length, host order), u32
// destination address (big-endian), byte type of service, byte unused, data.
// Message handed up: u16 length (6 + payload length), u32 source address
// (big-endian), byte type of service, byte 0, payload.
// Builds the upward message into out (room bytes); returns its size, 0 when
// it does not fit.
quint16 nwMotBuildUp(quint8 *out, quint16 room, quint32 src, quint8 tos, const quint8 *payload, quint16 len);

class NwMotService : public NwMot
{
public:
    class Port
    {
    public:
        virtual ~Port() {}
        // UDP datagram from row 9 + channel of iface.
        virtual bool udpSend(quint8 iface, quint8 channel, quint32 dst, quint16 dstPort, quint8 tos,
                             const quint8 *data, quint16 len) = 0;
        virtual void event(quint8 iface, quint8 channel, bool up) = 0;
        virtual void received(quint8 iface, quint8 channel, const quint8 *message) = 0;
    };

    // A service for ifaceCount interfaces of channels channels (at most 4)
    // each; objects from pool. Null when out of memory.
    static NwMotService *create(NwPool *pool, Port *port, quint8 ifaceCount, quint8 channels);
    // A service of a stack: UDP rows 9 to 12 of the stack's transport,
    // events and messages through NwStack::motEvent and NwStack::motReceived;
    // ifaceCount interfaces of NwStack::motChannels channels. Objects from the
    // stack's pools. Attach it with NwStack::attachMot.
    static NwMotService *create(NwStack *root, quint8 ifaceCount = 1);

    // 4 bytes: u16 remote port, u16 unused (little-endian).
    bool configure(quint8 iface, quint8 channel, const quint8 *cfg);
    void init() {}
    void setLink(quint8 iface, bool up);
    int send(quint8 iface, quint8 channel, const quint8 *message) override;
    // rowMasks: the interface masks of rows 9 to 12.
    int receive(const quint32 *rowMasks, quint32 src, quint16 srcPort, quint8 tos,
                 const quint8 *payload, quint16 len) override;

    bool isUp(quint8 iface) const { return iface < m_ifaces && m_up[iface]; }

private:
    struct Channel
    {
        quint8 iface;
        quint8 channel;
        quint16 remotePort;
    };
    NwMotService() {}
    Port *m_port = nullptr;
    NwPool *m_pool = nullptr;
    quint8 m_ifaces = 0;
    quint8 m_channels = 0;
    quint8 *m_up = nullptr;
    Channel **m_table = nullptr;
};

#endif // NWMOT_H
