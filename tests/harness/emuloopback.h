#ifndef HARNESS_EMULOOPBACK_H
#define HARNESS_EMULOOPBACK_H

// The emulated controller on loopback, in the test's own process: the
// emulator's network front end (TCP control connection and UDP stream channel
// on one port number) over its controller core, with what the terminal sent
// recorded and ways to send it what a controller would not.

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class TEmuDevice;
class TEmuServer;

namespace harness {

class EmuLoopback : public QObject
{
    Q_OBJECT
public:
    explicit EmuLoopback(QObject *parent = nullptr);
    ~EmuLoopback() override;

    // 127.0.0.1; port 0 picks one free for TCP and UDP.
    bool listen(quint16 port = 0);
    quint16 port() const;

    // The emulated device; include emulator/temudevice.h to reach into it.
    TEmuDevice &device() { return *dev; }
    bool setKnob(const QString &name, const QString &value);

    // Closes the current control connection from the controller's side.
    void dropConnection();
    // A control message of the controller's own, header in wire order.
    void sendMessage(quint16 module, quint8 kind, quint8 index, const QByteArray &payload, quint16 replyLen);
    // An RTP packet to the terminal's stream port with the given header
    // fields; SSRC 0 stands for the terminal's own.
    void sendRtp(const QByteArray &payload, quint16 seq, quint8 pt = 101, quint32 ssrc = 0,
                 quint8 firstByte = 0x80);
    // The terminal's stream port is known (its first report came).
    bool hasStreamPeer() const;

    // What came from the terminal.
    QList<QByteArray> rawFrames;     // every control frame, wire order, no prefix
    QList<QByteArray> reports;       // RTCP datagrams
    int connections = 0;
    int count(quint16 module, quint8 kind) const;
    int loginBlocks() const { return count(3, 0); }
    int challengeAnswers() const { return count(3, 1); }
    int rtpRequests() const { return count(2, 1); }
    int descriptorRequests() const { return count(2, 2); }
    int keepAlives() const { return count(0, 0); }
    // The RTP parameter requests' payloads, oldest first.
    QList<QByteArray> rtpParams() const;
    QList<quint32> terminalSsrcs() const; // of every RTP parameter request
    quint32 terminalSsrc() const;         // ... of the last
    quint8 terminalPt() const;
    // What the controller answered on the current connection.
    bool credentialsMatched = false; // the login block was taken
    bool loginOk = false;            // the challenge answer was taken
    quint32 ownSsrc = 0;             // sent in the last RTP parameters

signals:
    void messageReceived();

private:
    void onFrameIn(const QByteArray &msg);
    void onMessageOut(const QByteArray &msg);

    std::unique_ptr<TEmuDevice> dev;
    TEmuServer *server;
};

} // namespace harness

#endif // HARNESS_EMULOOPBACK_H
