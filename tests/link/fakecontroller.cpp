/*
 * Plays the controller's end of the link on the local host: framed messages over TCP, RTP and RTCP
 * over UDP on the same port number. Incoming bytes gather in inbox, are cut into frames, recorded,
 * and answered by handle(). Login takes two steps, the credentials block and then the challenge
 * answer, and until it succeeds other requests except keep-alives get no reply. The UDP side
 * learns the terminal's address from its RTCP reports, so one must arrive before sendRtp() or
 * sendRtcp() has a destination. Public switches and counters let a test provoke silence or refusal
 * and see what was asked.
 */
#include "fakecontroller.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cstring>

#include "device/tdevdsc.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

namespace {

// The casts to quint8 keep a signed char from extending its sign: 01 2C gives 300, and FF stays
// 255.
quint16 be16(const char *p)
{
    return quint16(quint8(p[0]) << 8 | quint8(p[1]));
}

void putBe32(char *p, quint32 v)
{
    p[0] = char(v >> 24);
    p[1] = char(v >> 16);
    p[2] = char(v >> 8);
    p[3] = char(v);
}

// Takes key, delta and rounds from the global terminal settings, where handle() also looks up the
// expected user and password.
TXtea loginCipher()
{
    TCipherParams c;
    std::memset(&c, 0, sizeof(c));
    TTermSettings::global().cipher(TTermSettings::UseLogin, &c);
    TXtea x(c.key, c.delta, c.rounds);
    x.setKey(c.key, c.delta, c.rounds);
    return x;
}

} // namespace

FakeController::FakeController(QObject *parent)
    : QObject(parent), started(QDateTime::currentMSecsSinceEpoch())
{
    descriptorPayload = descriptor("Z-740", 1, 1, 3);
    connect(&server, SIGNAL(newConnection()), this, SLOT(onNewConnection()));
    connect(&udp, SIGNAL(readyRead()), this, SLOT(onUdpRead()));
}

FakeController::~FakeController()
{
    // Closes at once, without waiting for unsent data.
    if (conn)
        conn->abort();
}

// With p 0 the system picks a free TCP port and UDP must then get the same number; if it is taken,
// the server closes and another port is tried, up to 20 times. A fixed port gets one try.
bool FakeController::listen(quint16 p)
{
    // The same port number for TCP and UDP.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!server.listen(QHostAddress::LocalHost, p))
            return false;
        tcpPort = server.serverPort();
        // stopListening() leaves UDP bound, so listening again on the same port finds it ready and
        // keeps it.
        if (udp.state() == QAbstractSocket::BoundState && udp.localPort() == tcpPort)
            return true;
        udp.close();
        if (udp.bind(QHostAddress::LocalHost, tcpPort))
            return true;
        server.close();
        if (p != 0)
            return false;
    }
    return false;
}

// Only new connections stop; the current one and the UDP socket carry on.
void FakeController::stopListening()
{
    server.close();
}

// Unlike abort(), this lets data already written go out first.
void FakeController::dropConnection()
{
    if (conn)
        conn->disconnectFromHost();
}

// Numbers go high byte first: module 2, kind 1, index 0, len 8 and replyLen 8 give 00 02 01 00 00
// 08 00 08.
QByteArray FakeController::wireHeader(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen)
{
    QByteArray h(8, 0);
    h[0] = char(module >> 8);
    h[1] = char(module);
    h[2] = char(kind);
    h[3] = char(index);
    h[4] = char(len >> 8);
    h[5] = char(len);
    h[6] = char(replyLen >> 8);
    h[7] = char(replyLen);
    return h;
}

// The two-byte length counts the payload without itself, so a payload may have at most 65535
// bytes.
QByteArray FakeController::frame(const QByteArray &payload)
{
    QByteArray f(2, 0);
    f[0] = char(payload.size() >> 8);
    f[1] = char(payload.size());
    return f + payload;
}

QByteArray FakeController::descriptor(const char *model, quint8 major, quint8 minor, quint8 patch)
{
    char d[DevDscSize] = {};
    TDevDscHw hw = TDevDsc::defaultHw();
    TDevDscSw sw = TDevDsc::defaultSw();
    TDevDscUid uid = TDevDsc::defaultUid();
    std::memset(hw.modelName, 0, sizeof(hw.modelName));
    // A longer name is cut to the field, and one that fills it has no closing zero. The field is
    // cleared first so that no tail of the default name remains.
    std::memcpy(hw.modelName, model, qMin(std::strlen(model), sizeof(hw.modelName)));
    sw.swVersion[0] = major;
    sw.swVersion[1] = minor;
    sw.swVersion[2] = patch;
    std::memcpy(d + DevDscHwOffset, &hw, sizeof(hw));
    std::memcpy(d + DevDscSwOffset, &sw, sizeof(sw));
    std::memcpy(d + DevDscUidOffset, &uid, sizeof(uid));
    return QByteArray(d, DevDscSize);
}

// Sends the bytes unframed, so a test can split or malform a frame. Without a connection they are
// dropped.
void FakeController::sendRaw(const QByteArray &bytes)
{
    if (conn) {
        conn->write(bytes);
        conn->flush();
    }
}

void FakeController::sendMessage(quint16 module, quint8 kind, quint8 index, const QByteArray &payload,
                                 quint16 replyLen)
{
    sendRaw(frame(wireHeader(module, kind, index, quint16(payload.size()), replyLen) + payload));
}

// Puts a 12-byte RTP header with timestamp 0 before the payload. An ssrc of 0 selects the one the
// terminal gave in its RTP request; pt fills the whole second byte, marker bit included.
void FakeController::sendRtp(const QByteArray &payload, quint16 seq, quint8 pt, quint32 ssrc, quint8 firstByte)
{
    QByteArray p(12, 0);
    p[0] = char(firstByte);
    p[1] = char(pt);
    p[2] = char(seq >> 8);
    p[3] = char(seq);
    putBe32(p.data() + 4, 0);
    putBe32(p.data() + 8, ssrc ? ssrc : terminalSsrc);
    p += payload;
    udp.writeDatagram(p, terminalRtpAddr, terminalRtpPort);
}

void FakeController::sendRtcp(quint8 type, quint32 ssrc)
{
    QByteArray r(8, 0);
    // RTCP version 2, no padding, and a count of zero report blocks.
    r[0] = char(0x80);
    r[1] = char(type);
    r[2] = 0;
    // RTCP gives the length in 32-bit words less one, so two words make 1.
    r[3] = 1; // 8 bytes
    putBe32(r.data() + 4, ssrc);
    udp.writeDatagram(r, terminalRtpAddr, terminalRtpPort);
}

// Counts over everything recorded since construction, answered or not, across reconnects.
int FakeController::count(quint16 module, quint8 kind) const
{
    int n = 0;
    for (const FakeMsg &m : received)
        if (m.module == module && m.kind == kind)
            ++n;
    return n;
}

void FakeController::onNewConnection()
{
    while (QTcpSocket *s = server.nextPendingConnection()) {
        if (conn) {
            // Must come before abort(), which emits disconnected: onDisconnected() would then set
            // conn to null and the deleteLater() below would be called on a null pointer.
            conn->disconnect(this);
            conn->abort();
            conn->deleteLater();
        }
        conn = s;
        // A partial frame left from the old connection would shift the framing of the new one, and
        // a login does not carry over.
        inbox.clear();
        loginOk = false;
        ++connections;
        connect(conn, SIGNAL(readyRead()), this, SLOT(onReadyRead()));
        connect(conn, SIGNAL(disconnected()), this, SLOT(onDisconnected()));
    }
}

void FakeController::onDisconnected()
{
    QTcpSocket *s = qobject_cast<QTcpSocket *>(sender());
    // A signal from a socket that is no longer current must not clear the new connection.
    if (s == conn) {
        conn->deleteLater();
        conn = nullptr;
    }
}

void FakeController::onReadyRead()
{
    if (!conn)
        return;
    // TCP keeps no message borders: one read may bring half a frame or several. The loop takes out
    // each complete frame and leaves the rest in inbox for the next read.
    inbox += conn->readAll();
    for (;;) {
        if (inbox.size() < 2)
            return;
        const int n = be16(inbox.constData());
        if (inbox.size() < 2 + n)
            return;
        const QByteArray payload = inbox.mid(2, n);
        inbox.remove(0, 2 + n);
        rawFrames.append(payload);
        // Too short for a header, so it stays in rawFrames only and gets no answer.
        if (payload.size() < 8)
            continue;
        FakeMsg m;
        m.module = be16(payload.constData());
        m.kind = quint8(payload[2]);
        m.index = quint8(payload[3]);
        m.len = be16(payload.constData() + 4);
        m.replyLen = be16(payload.constData() + 6);
        m.payload = payload.mid(8);
        // Recorded before handling, so ignored messages count too. The signal follows handle(),
        // when any reply has already been written.
        received.append(m);
        handle(m);
        emit messageReceived();
    }
}

void FakeController::reply(const FakeMsg &m, const QByteArray &payload)
{
    sendMessage(m.module, m.kind, m.index, payload, quint16(payload.size()));
}

// The order of the checks matters: keep-alives are counted even when silent, and both login steps
// come before the loginOk gate, which they could otherwise never pass.
void FakeController::handle(const FakeMsg &m)
{
    if (m.module == 0)
        ++keepAlives;
    if (silent)
        return;
    if (m.module == 0) {
        if (answerKeepAlive)
            reply(m, QByteArray());
        return;
    }
    if (m.module == 3 && m.kind == 0) {
        ++loginBlocks;
        // silentLoginCount ignores that many blocks: with 2, the first two get no reply and the
        // third is handled. The challenge and RTP counters below run down the same way.
        if (silentLogin || silentLoginCount > 0) {
            if (silentLoginCount > 0)
                --silentLoginCount;
            return;
        }
        // The block is two 32-byte fields, user and then password. An empty reply means refusal.
        if (refuseLogin || m.payload.size() != 64) {
            reply(m, QByteArray());
            return;
        }
        QByteArray block = m.payload;
        TXtea x = loginCipher();
        x.decrypt(block.constData(), block.data(), 64);
        QString user, password;
        TTermSettings::global().text(QStringLiteral("login/user"), &user);
        TTermSettings::global().text(QStringLiteral("login/password"), &password);
        credentialsMatched = strFromField(block.constData(), 32) == user
                             && strFromField(block.constData() + 32, 32) == password;
        if (!credentialsMatched) {
            reply(m, QByteArray());
            return;
        }
        challenge = QByteArray(13, 0);
        for (char &c : challenge)
            c = char(QRandomGenerator::global()->bounded(256));
        reply(m, challenge);
        return;
    }
    if (m.module == 3 && m.kind == 1) {
        ++challengeAnswers;
        if (silentChallenge || silentChallengeCount > 0) {
            if (silentChallengeCount > 0)
                --silentChallengeCount;
            return;
        }
        // XTEA works in 8-byte blocks, so the 13 challenge bytes take 16 once encrypted.
        QByteArray expect(16, 0);
        TXtea x = loginCipher();
        x.encrypt(challenge.constData(), expect.data(), unsigned(challenge.size()));
        // The empty reply is the same for a right and a wrong answer; the outcome shows only in
        // whether later requests are answered.
        loginOk = m.payload == expect;
        reply(m, QByteArray());
        return;
    }
    if (!loginOk)
        return; // nothing before a login
    if (m.module == 2 && m.kind == 1) {
        ++rtpRequests;
        if (m.payload.size() >= 8) {
            // Taken before the failure switches are looked at, so a refused request still updates
            // the terminal's SSRC and its history.
            std::memcpy(&terminalSsrc, m.payload.constData(), 4);
            terminalPt = quint8(m.payload[4]);
            terminalSsrcs.append(terminalSsrc);
        }
        if (failRtpParams || failRtpCount > 0) {
            if (failRtpCount > 0)
                --failRtpCount;
            reply(m, QByteArray());
            return;
        }
        QByteArray own(8, 0);
        std::memcpy(own.data(), &rtpSsrc, 4);
        // The same position in which the terminal's payload type arrives.
        own[4] = char(101);
        reply(m, own);
        return;
    }
    if (m.module == 2 && m.kind == 2) {
        ++descriptorRequests;
        reply(m, descriptorPayload);
        return;
    }
    if (m.module == 2 && m.kind == 0)
        return; // reset: no answer
    // Everything else: echo the request's payload, as many bytes as asked.
    QByteArray answer = m.payload;
    // A nonzero replyLen replaces the echo with that many copies of the kind byte: kind 5 and
    // replyLen 3 give 05 05 05.
    if (m.replyLen > 0)
        answer = QByteArray(m.replyLen, char(m.kind));
    sendMessage(m.module, m.kind, m.index, answer, quint16(answer.size()));
}

void FakeController::onUdpRead()
{
    while (udp.hasPendingDatagrams()) {
        QByteArray d(int(udp.pendingDatagramSize()), 0);
        QHostAddress from;
        quint16 fromPort = 0;
        udp.readDatagram(d.data(), d.size(), &from, &fromPort);
        // RTCP types 200 and 201 are sender and receiver reports; other datagrams are read and
        // dropped.
        if (d.size() >= 2 && (quint8(d[1]) == 200 || quint8(d[1]) == 201)) {
            terminalRtpAddr = from;
            terminalRtpPort = fromPort;
            reports.append(d);
            reportTimes.append(QDateTime::currentMSecsSinceEpoch() - started);
            // A sender report has 28 fixed bytes, 8 of header and 20 of sender information, so 32
            // bytes are needed to read the four that follow.
            if (d.size() >= 32) {
                const quint32 own = quint32(quint8(d[28])) << 24 | quint32(quint8(d[29])) << 16
                                    | quint32(quint8(d[30])) << 8 | quint32(quint8(d[31]));
                // Answers once for each change of this value, not for each report. It is
                // remembered only when an answer goes out, so switching sendRtcpReport on later
                // still gets one sent.
                if (own != acknowledgedSsrc && sendRtcpReport) {
                    sendRtcp(201, own);
                    acknowledgedSsrc = own;
                }
            }
            emit reportReceived();
        }
    }
}
