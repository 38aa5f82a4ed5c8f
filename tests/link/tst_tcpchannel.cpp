// The TCP control channel against a plain server on loopback: framing in both
// directions (split lengths and payloads, several frames in one segment,
// lengths 0, 1458 and 1459), writes while down, a refused attempt and a
// connection lost in the middle of a frame.

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "tests/harness/deadport.h"
#include "tests/harness/patience.h"
#include "link/tnettcpthread.h"

namespace {

QByteArray frame(const QByteArray &payload, int announce = -1)
{
    const int n = announce < 0 ? payload.size() : announce;
    QByteArray f(2, 0);
    f[0] = char(n >> 8);
    f[1] = char(n);
    return f + payload;
}

QByteArray pattern(int n, int seed)
{
    QByteArray p(n, 0);
    for (int i = 0; i < n; ++i)
        p[i] = char(seed + i * 7);
    return p;
}

// Reads the messages the channel delivers: the `expected` ones, each
// waited for as long as a busy machine may take, then whatever more comes
// while it stays quiet for a while.
QList<QByteArray> drain(TNetTcpThread &t, int expected)
{
    QList<QByteArray> out;
    QByteArray buf(1536, 0);
    for (;;) {
        const int n = t.read(buf.data(), 1536, out.size() < expected ? StateWaitMs : 300);
        if (n == 0)
            break;
        out.append(buf.left(n));
    }
    return out;
}

// Starts the channel towards `server` and waits until both ends are
// connected; returns the server's end (null when they are not).
QTcpSocket *connectTo(QTcpServer &server, TNetTcpThread &t)
{
    t.start();
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections() && t.isConnected(); }, StateWaitMs))
        return nullptr;
    return server.nextPendingConnection();
}

QStringList messages(TNetTcpThread &t)
{
    QStringList l;
    QString s;
    while (t.readMessage(s))
        l.append(s);
    return l;
}

} // namespace

class TstTcpChannel : public QObject
{
    Q_OBJECT

private slots:
    void deframing_data();
    void deframing();
    void sending();
    void refusedAttempt();
    void lostMidFrame();
};

void TstTcpChannel::deframing_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("frames");
    const QByteArray a = pattern(10, 1), b = pattern(20, 2), c = pattern(1458, 3), d = pattern(1459, 4);
    QTest::newRow("two in one write") << QList<QByteArray>{frame(a) + frame(b)} << QList<QByteArray>{a, b};
    QTest::newRow("split length") << QList<QByteArray>{frame(a).left(1), frame(a).mid(1)} << QList<QByteArray>{a};
    QTest::newRow("split payload") << QList<QByteArray>{frame(b).left(7), frame(b).mid(7, 5), frame(b).mid(12)}
                                   << QList<QByteArray>{b};
    QTest::newRow("length then payload") << QList<QByteArray>{frame(a).left(2), frame(a).mid(2)}
                                         << QList<QByteArray>{a};
    QTest::newRow("zero length") << QList<QByteArray>{frame(QByteArray()) + frame(a)} << QList<QByteArray>{a};
    QTest::newRow("1458 delivered") << QList<QByteArray>{frame(c)} << QList<QByteArray>{c};
    QTest::newRow("1459 discarded") << QList<QByteArray>{frame(d) + frame(a)} << QList<QByteArray>{a};
    QTest::newRow("1459 in pieces") << QList<QByteArray>{frame(d).left(100), frame(d).mid(100, 900),
                                                        frame(d).mid(1000) + frame(b).left(3), frame(b).mid(3)}
                                    << QList<QByteArray>{b};
    QTest::newRow("65535 discarded") << QList<QByteArray>{frame(pattern(65535, 5)), frame(a)}
                                     << QList<QByteArray>{a};
    QTest::newRow("frame then split") << QList<QByteArray>{frame(a) + frame(b).left(1), frame(b).mid(1)}
                                      << QList<QByteArray>{a, b};
}

void TstTcpChannel::deframing()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, frames);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TNetTcpThread t(QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1"), server.serverPort());
    QTcpSocket *peer = connectTo(server, t);
    QVERIFY(peer);
    for (const QByteArray &chunk : chunks) {
        peer->write(chunk);
        peer->flush();
        QVERIFY(QTest::qWaitFor([&] { return peer->bytesToWrite() == 0; }, StateWaitMs));
        QThread::msleep(40); // separate segments
    }
    QCOMPARE(drain(t, frames.size()), frames);
    t.setRunning(false);
    QVERIFY(QTest::qWaitFor([&] { return !t.isConnected(); }, StateWaitMs));
    t.quit();
    QVERIFY(t.wait(StateWaitMs));
    delete peer;
}

void TstTcpChannel::sending()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TNetTcpThread t(QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1"), server.serverPort());
    const QByteArray msg = pattern(12, 9);
    QCOMPARE(int(t.write(msg.constData(), quint16(msg.size()))), 0); // not connected yet
    QTcpSocket *peer = connectTo(server, t);
    QVERIFY(peer);
    const QByteArray big = pattern(1458, 1), tooBig = pattern(1459, 2);
    QCOMPARE(int(t.write(msg.constData(), quint16(msg.size()))), msg.size());
    QCOMPARE(int(t.write(tooBig.constData(), quint16(tooBig.size()))), 0); // never fits a frame
    QCOMPARE(int(t.write(big.constData(), quint16(big.size()))), big.size());
    QCOMPARE(int(t.write(msg.constData(), 0)), 0);
    const QByteArray expect = frame(msg) + frame(big);
    QByteArray got;
    QVERIFY(QTest::qWaitFor([&] { got += peer->readAll(); return got.size() >= expect.size(); }, StateWaitMs));
    QCOMPARE(got, expect);
    QCOMPARE(quint8(got[2 + 12]), quint8(0x05)); // 1458 = 05 B2
    QCOMPARE(quint8(got[2 + 12 + 1]), quint8(0xB2));
    // Peer address for the RTP session.
    QCOMPARE(t.peerAddress(), QStringLiteral("127.0.0.1"));
    const QStringList log = messages(t);
    QVERIFY(log.value(0).startsWith(QStringLiteral("TCP->Устанавливается соединение с контроллером 127.0.0.1[")));
    QVERIFY(log.value(1).startsWith(QStringLiteral("TCP->Открыто соединение c контроллером 127.0.0.1[")));
    QVERIFY(log.value(1).contains(QStringLiteral("] <=> 127.0.0.1[") + QString::number(server.serverPort()) + "]"));
    t.quit();
    QVERIFY(t.wait(StateWaitMs));
    QVERIFY(!t.isConnected());
    delete peer;
}

void TstTcpChannel::refusedAttempt()
{
    const quint16 port = deadPort();
    QVERIFY(port != 0);
    TNetTcpThread t(QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1"), port);
    t.start();
    QStringList log;
    QVERIFY(QTest::qWaitFor([&] { log += messages(t); return log.size() >= 2; }, StateWaitMs));
    QVERIFY(log[0].startsWith(QStringLiteral("TCP->Устанавливается")));
    QVERIFY(log[1].startsWith(QStringLiteral("TCP->Ошибка: ")));
    QVERIFY(!t.isConnected());
    // A new start request makes a new attempt.
    t.setRunning(true);
    QVERIFY(QTest::qWaitFor([&] { log += messages(t); return log.size() >= 4; }, StateWaitMs));
    QVERIFY(log[2].startsWith(QStringLiteral("TCP->Устанавливается")));
    for (const QString &l : log)
        QVERIFY(!l.contains(QStringLiteral("Открыто")));
    t.quit();
    QVERIFY(t.wait(StateWaitMs));
}

void TstTcpChannel::lostMidFrame()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    TNetTcpThread t(QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1"), server.serverPort());
    QTcpSocket *peer = connectTo(server, t);
    QVERIFY(peer);
    peer->write(frame(pattern(40, 1)).left(20));
    peer->flush();
    QThread::msleep(50);
    peer->disconnectFromHost();
    QVERIFY(QTest::qWaitFor([&] { return !t.isConnected(); }, StateWaitMs));
    delete peer;
    // The peer closed: the channel stopped, and a start request reconnects.
    t.setRunning(true);
    QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections() && t.isConnected(); }, StateWaitMs));
    peer = server.nextPendingConnection();
    const QByteArray fresh = pattern(5, 3);
    peer->write(frame(fresh));
    peer->flush();
    QCOMPARE(drain(t, 1), QList<QByteArray>{fresh});
    const QStringList log = messages(t);
    QCOMPARE(log.filter(QStringLiteral("Закрыто соединение c контроллером")).size(), 1);
    t.quit();
    QVERIFY(t.wait(StateWaitMs));
    delete peer;
}

QTEST_GUILESS_MAIN(TstTcpChannel)
#include "tst_tcpchannel.moc"
