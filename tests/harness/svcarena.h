#ifndef SVCARENA_H
#define SVCARENA_H

// A private memory pool for one service module under test.

#include "link/stack/nwpool.h"
#include "link/stack/nwstack.h"

#include <QByteArray>
#include <QList>
#include <vector>

class SvcArena
{
public:
    explicit SvcArena(quint32 size = 65536) : m_mem(size) { m_pool.setArena(m_mem.data(), size); }
    NwPool *pool() { return &m_pool; }

private:
    std::vector<quint8> m_mem;
    NwPool m_pool;
};

struct SvcSent
{
    quint8 iface = 0;
    quint32 dst = 0;
    quint16 port = 0;
    quint8 tos = 0;
    QByteArray data;
};

// A datagram as a service hands it to its port.
inline SvcSent svcSent(quint8 iface, quint32 dst, quint16 port, quint8 tos, const quint8 *data, quint16 len)
{
    SvcSent s;
    s.iface = iface;
    s.dst = dst;
    s.port = port;
    s.tos = tos;
    s.data = QByteArray(reinterpret_cast<const char *>(data), len);
    return s;
}

// A host that takes no notice of the stack's upcalls.
class SvcQuietHost : public NwHost
{
public:
    void tcpState(quint8, quint8) override {}
    void tcpReceived(quint8, quint8) override {}
    void rtpReady(quint8, quint8) override {}
    void rtpReceived(quint8, quint8, const quint8 *, quint16) override {}
};

inline const quint8 *bytes(const QByteArray &b) { return reinterpret_cast<const quint8 *>(b.constData()); }

inline quint32 ipv4(int a, int b, int c, int d) { return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d); }

inline quint32 le32(const QByteArray &b, int off)
{
    const quint8 *p = bytes(b) + off;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline quint16 le16(const QByteArray &b, int off)
{
    const quint8 *p = bytes(b) + off;
    return quint16(p[0] | (p[1] << 8));
}
inline quint32 be32(const QByteArray &b, int off)
{
    const quint8 *p = bytes(b) + off;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}
inline quint16 be16(const QByteArray &b, int off)
{
    const quint8 *p = bytes(b) + off;
    return quint16((p[0] << 8) | p[1]);
}
inline void appendBe16(QByteArray &b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v));
}
inline void appendBe32(QByteArray &b, quint32 v)
{
    appendBe16(b, quint16(v >> 16));
    appendBe16(b, quint16(v));
}

#endif // SVCARENA_H
