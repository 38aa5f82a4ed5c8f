#ifndef NWTRANSPORT_H
#define NWTRANSPORT_H

// UDP and TCP port layer of the in-program stack.

#include <QtGlobal>

class NwStack;
class NwIp;
class NwList;

class NwTransport
{
public:
    enum Kind { Udp = 0, Tcp = 1 };
    enum { UdpRows = 13, TcpRows = 3, MaxRows = 13, Counters = 6 };
    enum Counter { Sent, BytesSent, Received, BytesReceived, Errors, Undeliverable };
    // UDP rows.
    enum { RowDhcp = 0, RowDns = 1, RowLcp = 2, RowRtp0 = 3, RowMot0 = 9 };

    static NwTransport *create(NwStack *root, int kind);
    // ports: row-count ports of the interface.
    void configure(quint8 iface, const quint16 *ports);
    void init();
    void resetCounters();
    quint16 readCounters(quint8 *buffer) const;
    quint32 portMask(quint8 row) const;
    quint16 port(quint8 iface, quint8 row) const;
    // UDP: frame holds the payload at byte 42 (behind the 8-byte header at 34),
    // length = payload bytes. TCP: the segment (header, options, data) is at
    // byte 34 with sequence, acknowledgement, offset, flags and window already
    // in wire order, length = segment bytes.
    int send(quint8 iface, quint8 row, quint32 dst, quint16 dstPort, quint8 tos, quint8 *frame, quint16 length);
    int receive(quint32 ifaceMask, quint32 src, quint32 dst, quint8 tos, const quint8 *data, quint16 length);
    void receiveBroadcast(quint32 src, quint8 tos, const quint8 *data, quint16 length);
    int kind() const { return m_kind; }
    quint8 rowCount() const { return m_rows; }
    quint32 counter(int i) const { return (i >= 0 && i < Counters) ? m_counters[i] : 0; }

private:
    struct Table;
    Table *table(quint8 iface) const;
    void rowMasks(quint32 ifaceMask, quint16 dstPort, quint32 *masks) const;
    int offer(const quint32 *masks, quint32 src, quint16 srcPort, quint8 tos, const quint8 *payload, quint16 n, bool broadcast);

    NwStack *m_root = nullptr;
    NwIp *m_ip = nullptr;
    NwList *m_tables = nullptr;
    quint32 m_counters[Counters] = {};
    quint8 m_kind = 0;
    quint8 m_rows = 0;
};

#endif // NWTRANSPORT_H
