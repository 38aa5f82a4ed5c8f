#include "tests/harness/emuloopback.h"

#include "emulator/temudevice.h"
#include "emulator/temumsg.h"
#include "emulator/temurtp.h"
#include "emulator/temuserver.h"
#include "tests/harness/emuport.h"

#include <QtEndian>

namespace harness {

EmuLoopback::EmuLoopback(QObject *parent)
    : QObject(parent), dev(new TEmuDevice), server(new TEmuServer(dev.get(), this))
{
    loadEmuLogin(*dev);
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
    return setEmuKnob(*dev, name, value);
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
    TEmuHeader h;
    for (const QByteArray &f : rawFrames)
        if (EmuMsg::fromWire(f, &h) && h.module == module && h.kind == kind)
            ++n;
    return n;
}

QList<QByteArray> EmuLoopback::rtpParams() const
{
    QList<QByteArray> out;
    TEmuHeader h;
    for (const QByteArray &f : rawFrames)
        if (EmuMsg::fromWire(f, &h) && h.module == 2 && h.kind == 1 && f.size() >= EmuMsg::HeaderSize + 8)
            out.append(f.mid(EmuMsg::HeaderSize));
    return out;
}

QList<quint32> EmuLoopback::terminalSsrcs() const
{
    QList<quint32> out;
    for (const QByteArray &p : rtpParams())
        out.append(qFromLittleEndian<quint32>(p.constData()));
    return out;
}

quint32 EmuLoopback::terminalSsrc() const
{
    const QList<quint32> all = terminalSsrcs();
    return all.isEmpty() ? 0 : all.last();
}

quint8 EmuLoopback::terminalPt() const
{
    const QList<QByteArray> all = rtpParams();
    return all.isEmpty() ? 0 : quint8(all.last()[4]);
}

void EmuLoopback::onFrameIn(const QByteArray &msg)
{
    rawFrames.append(msg);
    if (msg.size() >= EmuMsg::HeaderSize)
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
