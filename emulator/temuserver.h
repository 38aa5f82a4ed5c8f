#ifndef TEMUSERVER_H
#define TEMUSERVER_H

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class TEmuController;
class TEmuDevice;
class TEmuRtp;

// One control connection of the network front end: the 2-byte big-endian
// length framing in both directions, a controller behind it, and the
// split-sending knob.
class TEmuConnection : public QObject
{
    Q_OBJECT
public:
    TEmuConnection(QTcpSocket *socket, TEmuDevice *device, QObject *parent = nullptr);

    // One message with its length prefix.
    void sendFrame(const QByteArray &msg);
    // Bytes straight into the stream, no prefix.
    void sendBytes(const QByteArray &bytes);
    // Ends the connection once everything queued has gone out.
    void close();

signals:
    void finished(TEmuConnection *self);
    // Every whole frame taken in (before it is handled) and every message
    // sent, without the length prefix: for observers in tests and tools.
    void frameIn(const QByteArray &msg);
    void messageOut(const QByteArray &msg);

private slots:
    void slRead();
    void slSplit();
    void slGone();

private:
    void drained();

    QTcpSocket *socket;
    TEmuDevice *device;
    TEmuController *controller;
    QByteArray inBuffer;
    int frameLen = -1;    // payload length pending; -1: a length prefix comes next
    int discarding = 0;   // bytes of an over-long frame still to throw away
    QByteArray outQueue;  // bytes waiting for the split sender
    QTimer splitTimer;
    bool closing = false;
    bool gone = false;
};

// The network front end: the TCP control server and the UDP socket of the
// stream channel on the same port number.
class TEmuServer : public QObject
{
    Q_OBJECT
public:
    TEmuServer(TEmuDevice *device, QObject *parent = nullptr);
    // Closes the connections before the stream channel they may hold goes.
    ~TEmuServer() override;

    // Port 0 picks a port free for both TCP and UDP.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    QHostAddress address() const { return listenAddress; }
    quint16 port() const { return listenPort; }

    const QList<TEmuConnection *> &connections() const { return open; }
    TEmuRtp *rtp() const { return stream; }

signals:
    // What the connections and the stream channel see, for observers.
    void connectionOpened(TEmuConnection *c);
    void frameIn(const QByteArray &msg);
    void messageOut(const QByteArray &msg);
    void datagramIn(const QByteArray &datagram);

private slots:
    void slAccept();
    void slDatagram();

private:
    TEmuDevice *device;
    QTcpServer *server;
    QUdpSocket *udp;
    TEmuRtp *stream;
    QHostAddress listenAddress;
    quint16 listenPort = 0;
    QList<TEmuConnection *> open;
};

#endif // TEMUSERVER_H
