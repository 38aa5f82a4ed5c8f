#ifndef FAKECONTROLLER_H
#define FAKECONTROLLER_H

// A small stand-in for the controller on loopback, written from the wire
// formats: TCP frames of a big-endian length, the header's four big-endian
// words, the login exchange, the RTP parameter exchange, the descriptor, and
// an RTP peer on the same port number. Knobs make it misbehave on purpose.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

struct FakeMsg
{
    quint16 module = 0;
    quint8 kind = 0;
    quint8 index = 0;
    quint16 len = 0;
    quint16 replyLen = 0;
    QByteArray payload;
};

class FakeController : public QObject
{
    Q_OBJECT

public:
    explicit FakeController(QObject *parent = nullptr);
    ~FakeController() override;

    bool listen(quint16 port = 0);
    void stopListening();
    quint16 port() const { return tcpPort; }
    // Drop the current connection (clean close by the controller).
    void dropConnection();

    // Raw bytes onto the control connection.
    void sendRaw(const QByteArray &bytes);
    // A control message (header converted to the wire order).
    void sendMessage(quint16 module, quint8 kind, quint8 index, const QByteArray &payload,
                     quint16 replyLen);
    // A stream message on the RTP channel, with the given RTP header fields.
    void sendRtp(const QByteArray &payload, quint16 seq, quint8 pt = 101, quint32 ssrc = 0,
                 quint8 firstByte = 0x80);
    void sendRtcp(quint8 type, quint32 ssrc);

    static QByteArray frame(const QByteArray &payload);
    static QByteArray wireHeader(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen);
    static QByteArray descriptor(const char *model, quint8 major, quint8 minor, quint8 patch);

    // Knobs.
    bool refuseLogin = false;
    bool silentLogin = false;       // no answer to the login block
    int silentLoginCount = 0;       // ... for this many login blocks
    bool silentChallenge = false;   // no answer to the challenge answer
    int silentChallengeCount = 0;
    bool failRtpParams = false;     // answer module 2 kind 1 without payload
    int failRtpCount = 0;
    quint32 rtpSsrc = 0x5A5A1234;   // own SSRC sent in the RTP parameters
    bool answerKeepAlive = true;
    bool silent = false;            // answer nothing at all
    bool sendRtcpReport = true;     // answer the terminal's first SR with an RR
    QByteArray descriptorPayload;   // reply of module 2 kind 2

    // What happened.
    QList<FakeMsg> received;
    QList<QByteArray> rawFrames;    // every frame payload as it came (wire order)
    int connections = 0;
    int loginBlocks = 0;
    int challengeAnswers = 0;
    int rtpRequests = 0;
    int descriptorRequests = 0;
    int keepAlives = 0;
    bool loginOk = false;
    bool credentialsMatched = false;
    quint32 terminalSsrc = 0;       // from the last RTP parameters
    quint8 terminalPt = 0;
    QList<quint32> terminalSsrcs;   // every SSRC sent
    QList<QByteArray> reports;      // RTCP datagrams from the terminal
    QList<qint64> reportTimes;      // ms since the fake was made
    QHostAddress terminalRtpAddr;
    quint16 terminalRtpPort = 0;
    QByteArray challenge;
    quint32 acknowledgedSsrc = 0;   // last terminal SSRC answered with an RR

    int count(quint16 module, quint8 kind) const;

signals:
    void messageReceived();
    void reportReceived();

private slots:
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();
    void onUdpRead();

private:
    void handle(const FakeMsg &m);
    void reply(const FakeMsg &m, const QByteArray &payload);

    QTcpServer server;
    QUdpSocket udp;
    QTcpSocket *conn = nullptr;
    QByteArray inbox;
    quint16 tcpPort = 0;
    qint64 started;
};

#endif // FAKECONTROLLER_H
