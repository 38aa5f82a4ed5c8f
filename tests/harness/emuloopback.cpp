#include "tests/harness/emuloopback.h"

#include "emulator/temumsg.h"
#include "emulator/temurtp.h"
#include "emulator/temuserver.h"
#include "tests/harness/emuport.h"

#include <QtEndian>

namespace harness {

EmuLoopback::EmuLoopback(QObject *parent) : QObject(parent), server(new TEmuServer(&dev, this))
{
    loadEmuLogin(dev);
    connect(server, &TEmuServer::connectionOpened, this, [this] {
        ++connections;
        credentialsMatched = false;
        loginOk = false;
    });
    connect(server, &TEmuServer::frameIn, this, &EmuLoopback::onFrameIn);
    connect(server, &TEmuServer::messageOut, this, &EmuLoopback::onMessageOut);
    connect(server, &TEmuServer::datagramIn, this, [this](const QByteArray &d) {
        if (d.size() >= 2 && (quint8(d[1]) == 200 || quint8(d[1]) == 201))
            reports.append(d);
    });
}

EmuLoopback::~EmuLoopback()
{
    delete server; // its connections before the device they use
}

bool EmuLoopback::listen(quint16 port)
{
    QString error;
    if (server->listen(QHostAddress::LocalHost, port, &error))
        return true;
    qWarning("emulated controller: %s", qPrintable(error));
    return false;
}

quint16 EmuLoopback::port() const
{
    return server->port();
}

bool EmuLoopback::setKnob(const QString &name, const QString &value)
{
    return setEmuKnob(dev, name, value);
}

void EmuLoopback::dropConnection()
{
    if (!server->connections().isEmpty())
        server->connections().last()->close();
}

void EmuLoopback::sendMessage(quint16 module, quint8 kind, quint8 index, const QByteArray &payload,
                              quint16 replyLen)
{
    if (server->connections().isEmpty())
        return;
    TEmuHeader h;
    h.module = module;
    h.kind = kind;
    h.index = index;
    h.len = quint16(payload.size());
    h.replyLen = replyLen;
    server->connections().last()->sendFrame(EmuMsg::toWire(h, payload));
}

void EmuLoopback::sendRtp(const QByteArray &payload, quint16 seq, quint8 pt, quint32 ssrc, quint8 firstByte)
{
    QByteArray p(12, '\0');
    p[0] = char(firstByte);
    p[1] = char(pt);
    qToBigEndian<quint16>(seq, reinterpret_cast<uchar *>(p.data() + 2));
    qToBigEndian<quint32>(ssrc ? ssrc : terminalSsrc(), reinterpret_cast<uchar *>(p.data() + 8));
    QString error;
    if (!server->rtp()->sendRaw(p + payload, &error))
        qWarning("emulated controller: %s", qPrintable(error));
}

bool EmuLoopback::hasStreamPeer() const
{
    return server->rtp()->hasPeer();
}

int EmuLoopback::count(quint16 module, quint8 kind) const
{
    int n = 0;
    for (const WireMsg &m : received)
        if (m.header.module == module && m.header.kind == kind)
            ++n;
    return n;
}

QList<quint32> EmuLoopback::terminalSsrcs() const
{
    QList<quint32> out;
    for (const WireMsg &m : received)
        if (m.header.module == 2 && m.header.kind == 1 && m.payload.size() >= 8)
            out.append(qFromLittleEndian<quint32>(m.payload.constData()));
    return out;
}

quint32 EmuLoopback::terminalSsrc() const
{
    const QList<quint32> all = terminalSsrcs();
    return all.isEmpty() ? 0 : all.last();
}

quint8 EmuLoopback::terminalPt() const
{
    for (int i = received.size() - 1; i >= 0; --i)
        if (received[i].header.module == 2 && received[i].header.kind == 1 && received[i].payload.size() >= 8)
            return quint8(received[i].payload[4]);
    return 0;
}

void EmuLoopback::onFrameIn(const QByteArray &msg)
{
    rawFrames.append(msg);
    WireMsg m;
    if (!EmuMsg::fromWire(msg, &m.header))
        return;
    m.payload = msg.mid(EmuMsg::HeaderSize);
    received.append(m);
    emit messageReceived();
}

void EmuLoopback::onMessageOut(const QByteArray &msg)
{
    TEmuHeader h;
    if (!EmuMsg::fromWire(msg, &h))
        return;
    const QByteArray payload = msg.mid(EmuMsg::HeaderSize);
    if (h.module == 3 && h.kind == 0)
        credentialsMatched = !payload.isEmpty();
    else if (h.module == 3 && h.kind == 1)
        loginOk = true;
    else if (h.module == 2 && h.kind == 1 && payload.size() >= 8)
        ownSsrc = qFromLittleEndian<quint32>(payload.constData());
}

} // namespace harness
