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

// The pool and the port double of one module under test, made new for each
// test function: a test class calls renew() from init() and release() from
// cleanup().
template <class Port>
class SvcRig
{
public:
    void renew()
    {
        release();
        arena = new SvcArena;
        port = new Port;
    }
    void release()
    {
        delete port;
        delete arena;
        port = nullptr;
        arena = nullptr;
    }

    SvcArena *arena = nullptr;
    Port *port = nullptr;
};

// A stack owner for tests whose sockets are not under test: it ignores what
// the stack reports.
class SvcQuietHost : public NwHost
{
public:
    void tcpState(quint8, quint8) override {}
    void tcpReceived(quint8, quint8) override {}
    void rtpReady(quint8, quint8) override {}
    void rtpReceived(quint8, quint8, const quint8 *, quint16) override {}
};

struct SvcSent
{
    quint8 iface = 0;
    quint32 dst = 0;
    quint16 port = 0;
    quint8 tos = 0;
    QByteArray data;

    SvcSent() = default;
    // A datagram as the module hands it to its port.
    SvcSent(quint8 i, quint32 d, quint16 p, quint8 t, const quint8 *payload, quint16 len)
        : iface(i), dst(d), port(p), tos(t), data(reinterpret_cast<const char *>(payload), len)
    {
    }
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

// A datagram handed down to the MOT service: the length (of all that
// follows it and itself, little-endian), the destination (big-endian), the
// type of service, a reserved byte, then the data.
inline QByteArray motDown(quint32 dst, quint8 tos, const QByteArray &data)
{
    QByteArray m;
    const quint16 l = quint16(6 + data.size());
    m.append(char(l)).append(char(l >> 8));
    appendBe32(m, dst);
    m.append(char(tos)).append(char(0));
    return m + data;
}

#endif // SVCARENA_H
