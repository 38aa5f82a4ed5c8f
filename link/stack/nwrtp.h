#ifndef NWRTP_H
#define NWRTP_H

// RTP and RTCP channels of the in-program stack.

#include <QtGlobal>

class NwStack;
class NwTransport;

class NwRtp
{
public:
    enum { Channels = 6, ConfigRecord = 10, StatusRecord = 104, SenderReport = 52 };
    enum ConfigFlag { ServerMode = 1 };

    static NwRtp *create(NwStack *root);
    // 10-byte record: flags, destination port, payload type, RTCP interval, tos.
    void configure(quint8 iface, quint8 channel, const quint8 *record);
    void init();
    void open(quint8 iface, quint8 channel, bool open);
    void rtcpTick();
    void localParams(quint8 iface, quint8 channel, quint8 *payloadType, quint32 *ssrc) const;
    void setRemote(quint8 iface, quint8 channel, quint32 peer, quint8 payloadType, quint32 ssrc);
    // message: u16 length (host order) + data (channel 0: + kind and time stamp).
    int send(quint8 iface, quint8 channel, const quint8 *message);
    bool isConnected(quint8 iface, quint8 channel) const;
    quint16 readStatus(quint8 iface, quint8 channel, quint8 *buffer) const;
    void resetCounters(quint8, quint8) {}
    // masks: the six masks of UDP rows 3 to 8.
    int receive(const quint32 *masks, quint32 src, quint16 srcPort, const quint8 *data, quint16 length);

    struct Channel;

private:
    Channel *channel(quint8 iface, quint8 ch) const;
    void sendReport(Channel *c);
    void setPeerPort(Channel *c, quint16 port);
    bool ssrcInUse(quint32 ssrc) const;
    void storeBlock(Channel *c, const quint8 *block);
    // Sequence bookkeeping, loss and jitter of a received packet; false when
    // it is not passed on (a repeat, or a jump not yet confirmed).
    bool receiveSequence(Channel *c, const quint8 *d);

    NwStack *m_root = nullptr;
    quint8 m_ifaceCount = 0;
    struct Iface;
    Iface **m_ifaces = nullptr;
};

#endif // NWRTP_H
