/*
 * Carries control messages between TCP sockets and one TEmuController per connection, and passes
 * UDP datagrams to and from the stream channel. Bytes read from a socket are cut into frames for
 * the controller; its replies come back through the Io callbacks, get a length prefix and go to
 * the socket, either directly or through a queue that sends them in pieces. The connections share
 * the device, whose split knob is read again at each send and whose rtp pointer is valid only
 * while the server lives.
 */
#include "emulator/temuserver.h"

#include "emulator/temucontroller.h"
#include "emulator/temudevice.h"
#include "emulator/temulog.h"
#include "emulator/temumsg.h"
#include "emulator/temurtp.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

TEmuConnection::TEmuConnection(QTcpSocket *s, TEmuDevice *d, QObject *parent)
    : QObject(parent), socket(s), device(d)
{
    // The connection takes over the socket from the TCP server, so deleting the connection deletes
    // the socket too.
    socket->setParent(this);
    TEmuController::Io io;
    io.send = [this](const QByteArray &msg) { sendFrame(msg); };
    io.close = [this] { close(); };
    io.peer = socket->peerAddress();
    controller = new TEmuController(device, io, this);
    splitTimer.setInterval(5);
    connect(&splitTimer, &QTimer::timeout, this, &TEmuConnection::slSplit);
    connect(socket, &QTcpSocket::readyRead, this, &TEmuConnection::slRead);
    connect(socket, &QTcpSocket::disconnected, this, &TEmuConnection::slGone);
    EmuLog::event(QStringLiteral("connected %1 %2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
}

void TEmuConnection::slRead()
{
    inBuffer.append(socket->readAll());
    for (;;) {
        // An over-long frame is skipped across as many reads as it needs, without being stored
        // whole. The byte after it is then read as the start of a length prefix, which keeps the
        // stream in step.
        if (discarding > 0) {
            const int n = qMin(discarding, inBuffer.size());
            inBuffer.remove(0, n);
            discarding -= n;
            if (discarding > 0)
                return;
        }
        // frameLen outlives the call: if the prefix 00 05 arrives with three payload bytes, it
        // stays 5 and the next read waits for the other two instead of taking them for a prefix.
        if (frameLen < 0) {
            if (inBuffer.size() < 2)
                return;
            frameLen = qFromBigEndian<quint16>(inBuffer.constData());
            inBuffer.remove(0, 2);
            if (frameLen > EmuMsg::MaxFrame) {
                EmuLog::trace(QStringLiteral("<- TCP frame of %1 bytes: too long, discarded").arg(frameLen));
                discarding = frameLen;
                frameLen = -1;
                continue;
            }
        }
        if (inBuffer.size() < frameLen)
            return;
        const QByteArray msg = inBuffer.left(frameLen);
        inBuffer.remove(0, frameLen);
        const int len = frameLen;
        // Reset before the message is handled, so the parser is already at the next prefix
        // whatever the controller does.
        frameLen = -1;
        if (len == 0) {
            EmuLog::trace(QStringLiteral("<- TCP empty frame ignored"));
            continue;
        }
        // Handling an earlier frame in this loop can end the connection; frames still buffered are
        // then dropped.
        if (gone)
            return;
        emit frameIn(msg);
        controller->receive(msg);
    }
}

void TEmuConnection::sendFrame(const QByteArray &msg)
{
    QByteArray frame(2, '\0');
    // A 16-bit prefix can announce 65535 bytes at most, so a longer message is cut to that size to
    // keep prefix and body in agreement.
    qToBigEndian<quint16>(quint16(qMin(msg.size(), 0xFFFF)), reinterpret_cast<uchar *>(frame.data()));
    frame.append(msg.left(0xFFFF));
    if (!gone)
        emit messageOut(msg);
    sendBytes(frame);
}

void TEmuConnection::sendBytes(const QByteArray &bytes)
{
    if (gone || bytes.isEmpty())
        return;
    const int split = int(device->knobs.number("split"));
    // While older bytes are queued, new ones must join them even if the knob has just gone to 0,
    // or they would overtake. With split 3, an 8-byte frame goes out as 3 bytes at once, then 3
    // and 2 on the following timer ticks.
    if (split > 0 || !outQueue.isEmpty()) {
        outQueue.append(bytes);
        if (!splitTimer.isActive()) {
            slSplit();
            if (!outQueue.isEmpty())
                splitTimer.start();
        }
        return;
    }
    socket->write(bytes);
}

void TEmuConnection::slSplit()
{
    if (gone) {
        splitTimer.stop();
        return;
    }
    int split = int(device->knobs.number("split"));
    // The knob was turned off with bytes still waiting, so the rest goes out in one piece.
    if (split <= 0)
        split = outQueue.size();
    socket->write(outQueue.left(split));
    // Without the flush, successive pieces could gather in the socket's write buffer and leave
    // together.
    socket->flush();
    outQueue.remove(0, qMin(split, outQueue.size()));
    if (outQueue.isEmpty()) {
        splitTimer.stop();
        drained();
    }
}

void TEmuConnection::close()
{
    // With bytes still queued this only sets the flag; slSplit calls drained() once the queue is
    // empty.
    closing = true;
    if (outQueue.isEmpty())
        drained();
}

void TEmuConnection::drained()
{
    if (closing && !gone)
        socket->disconnectFromHost();
}

void TEmuConnection::slGone()
{
    if (gone)
        return;
    gone = true;
    splitTimer.stop();
    EmuLog::event(QStringLiteral("disconnected"));
    emit finished(this);
}

TEmuServer::TEmuServer(TEmuDevice *d, QObject *parent)
    : QObject(parent), device(d), server(new QTcpServer(this)), udp(new QUdpSocket(this))
{
    stream = new TEmuRtp(
        &device->knobs,
        [this](const QByteArray &datagram, const QHostAddress &to, quint16 port) {
            udp->writeDatagram(datagram, to, port);
        },
        this);
    device->rtp = stream;
    connect(server, &QTcpServer::newConnection, this, &TEmuServer::slAccept);
    connect(udp, &QUdpSocket::readyRead, this, &TEmuServer::slDatagram);
}

TEmuServer::~TEmuServer()
{
    // The loop works on a copy, and cutting the signals first keeps the finished handler from
    // touching a connection that is being deleted here.
    const QList<TEmuConnection *> conns = open;
    open.clear();
    for (TEmuConnection *c : conns) {
        disconnect(c, nullptr, this, nullptr);
        delete c;
    }
    // The device is not owned by the server, so its pointer is cleared before the object behind it
    // goes.
    device->rtp = nullptr;
    delete stream;
}

bool TEmuServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // With port 0 the system picks a TCP port whose number may be taken for UDP, so up to 50 picks
    // are tried. A fixed port gets one try, as repeating it would ask for the same number.
    const int attempts = port == 0 ? 50 : 1;
    for (int i = 0; i < attempts; ++i) {
        if (!server->listen(address, port)) {
            *error = QStringLiteral("TCP %1 port %2: %3").arg(address.toString()).arg(port).arg(server->errorString());
            return false;
        }
        const quint16 chosen = server->serverPort();
        if (udp->bind(address, chosen)) {
            listenAddress = address;
            listenPort = chosen;
            return true;
        }
        *error = QStringLiteral("UDP %1 port %2: %3").arg(address.toString()).arg(chosen).arg(udp->errorString());
        // The TCP server must stop listening before the next round can call listen() again.
        server->close();
    }
    return false;
}

void TEmuServer::slAccept()
{
    while (QTcpSocket *s = server->nextPendingConnection()) {
        auto *c = new TEmuConnection(s, device, this);
        open.append(c);
        connect(c, &TEmuConnection::frameIn, this, &TEmuServer::frameIn);
        connect(c, &TEmuConnection::messageOut, this, &TEmuServer::messageOut);
        emit connectionOpened(c);
        connect(c, &TEmuConnection::finished, this, [this](TEmuConnection *gone) {
            open.removeAll(gone);
            // The signal comes from inside the connection's own slot, so deletion waits for the
            // event loop.
            gone->deleteLater();
        });
    }
}

void TEmuServer::slDatagram()
{
    while (udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = udp->receiveDatagram(2048);
        if (!d.isValid())
            continue;
        emit datagramIn(d.data());
        stream->receive(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}
