#ifndef NWTCP_H
#define NWTCP_H

// TCP sessions of the in-program stack: one fixed peer per session, a byte
// stream through two FIFOs, control messages framed by a 16-bit big-endian
// length.

#include <QtGlobal>

class NwStack;
class NwTransport;
class NwFifo;

class NwTcp
{
public:
    enum State { Closed = 0, SynSent = 1, SynReceived = 3, Connected = 4, FinWait1 = 5, FinWait2 = 6, LastAck = 8, Close = 9 };
    enum Flag { Fin = 0x01, Syn = 0x02, Rst = 0x04, Psh = 0x08, Ack = 0x10 };
    enum { ConfigRecord = 44, StatusRecord = 60, FifoSize = 2048, OwnMss = 1460, MaxMessage = 1458, Counters = 8 };
    enum Counter { Established, BytesSent, SegmentsSent, BytesReceived, SegmentsReceived, SegmentsDropped, BadAcks, RetransmitRounds };
    enum ConfigFlag { Listening = 1, ByName = 2, MeasuredRto = 4 };

    static NwTcp *create(NwStack *root);
    // 44-byte session record (little-endian).
    void configure(quint8 iface, quint8 session, const quint8 *record);
    void init();
    void setLinkAll(bool up);
    void setLink(quint32 ifaceMask, bool up);
    void fastTick();
    void slowTick();
    void closeAll();
    quint32 peerAddress(quint8 iface, quint8 session) const;
    void setPeer(quint8 iface, quint8 session, quint32 address);
    // message: u16 length (host order) + data.
    int writeMessage(quint8 iface, quint8 session, const quint8 *message);
    int writeRaw(quint8 iface, quint8 session, const quint8 *buffer);
    // buffer: room for 2 + 1458 bytes; receives u16 length (host order) + data.
    int readMessage(quint8 iface, quint8 session, quint8 *buffer);
    int readRaw(quint8, quint8, quint8 *) { return 0; }
    bool isConnected(quint8 iface, quint8 session) const;
    void resetCounters(quint8 iface, quint8 session);
    // 60-byte status record; 0 for an unknown session.
    quint16 readStatus(quint8 iface, quint8 session, quint8 *buffer) const;
    // Holding back the acknowledgement of pushed data: with it on, a pushed
    // segment is not acknowledged at once but by the host's next data
    // segment, by sendHeldAcks() or at the next fast tick, whichever comes
    // first. Off (the default), it is acknowledged at once.
    void setAckHold(bool on) { m_ackHold = on; }
    bool holdsAck() const;
    void sendHeldAcks();
    // masks: per TCP port row, the interfaces whose port is the destination.
    int receive(const quint32 *masks, quint32 src, quint16 srcPort, const quint8 *segment, quint16 length);

    // For tests and statistics.
    int state(quint8 iface, quint8 session) const;
    quint32 counter(quint8 iface, quint8 session, int i) const;
    quint16 sendMss(quint8 iface, quint8 session) const;
    quint16 currentRto(quint8 iface, quint8 session) const;

    struct Session;

private:
    Session *session(quint8 iface, quint8 index) const;
    void reset(Session *s);
    void connect(Session *s);
    void enterConnected(Session *s);
    void parseOptions(Session *s, const quint8 *seg, quint16 h);
    int sendSegment(Session *s, quint8 flags, quint32 seq, quint32 ack, const quint8 *data, quint16 n, bool mss);
    int sendAck(Session *s);
    void ackOrHold(Session *s, bool hold);
    int sendData(Session *s);
    void retransmit(Session *s);
    void store(Session *s, const quint8 *data, quint16 n);
    quint16 rto(const Session *s) const;
    quint16 rtoFromNow(const Session *s) const;
    void process(Session *s, const quint8 *seg, quint16 length);

    NwStack *m_root = nullptr;
    quint8 m_ifaceCount = 0;
    bool m_ackHold = false;
    struct Iface;
    Iface **m_ifaces = nullptr;
};

#endif // NWTCP_H
