// The emulator's control and stream channels, driven over loopback the way a
// terminal drives them.

#include "tests/harness/emutest.h"

#include <QTest>
#include <QtEndian>

// Runs the emulator as a separate process and plays the terminal against it, over TCP for control
// messages and over UDP for RTP and its reports. Most tests start an EmuProcess, connect an
// EmuClient, log in, send a request and compare the reply's header and payload; options at start
// or commands on the control input make the emulator misbehave on purpose. Silence is mostly
// proved by order: a request that must stay unanswered is followed by one that is answered, and
// the first reply has to belong to the second. The tests share no emulator, since each process and
// client lives in one test function.
class TstEmulatorLink : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and data row, so an emulator that ended badly
    // fails the row that started it.
    void cleanup()
    {
        QCOMPARE(EmuProcess::takeBadExits(), 0);
    }

    // Takes the login step by step, where other tests leave it to login(). The 64-byte block
    // brings a 16-byte challenge, and the challenge sent back enciphered brings an empty reply,
    // which means accepted.
    void loginAccepted()
    {
        EmuProcess emu;
        QVERIFY(emu.start());
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        QVERIFY(emu.waitLine(QStringLiteral("connected 127.0.0.1")));
        c.send(3, 0, 0, c.loginBlock(settingsText(QStringLiteral("login/user")),
                                     settingsText(QStringLiteral("login/password"))));
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(3));
        QCOMPARE(m.kind, quint8(0));
        QCOMPARE(m.len, quint16(64));
        QCOMPARE(m.replyLen, quint16(16));
        QCOMPARE(m.payload.size(), 16);
        // The answer goes out as kind 1 of the same module; the reply checked below repeats its
        // length of 16 and carries nothing.
        c.send(3, 1, 0, c.encipher(m.payload));
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(3));
        QCOMPARE(m.kind, quint8(1));
        QCOMPARE(m.len, quint16(16));
        QCOMPARE(m.replyLen, quint16(0));
        QVERIFY(emu.waitLine(QStringLiteral("login accepted")));
    }

    void challengeRoundedUp()
    {
        // A 13-byte challenge is answered with 16 enciphered bytes.
        EmuProcess emu;
        // The usual 16-byte challenge would not need rounding, so an odd size is asked for.
        QVERIFY(emu.start({QStringLiteral("--challenge-size"), QStringLiteral("13")}));
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        QVERIFY(c.login());
    }

    void loginRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("knob");
        QTest::addColumn<int>("blockSize");
        const QString user = settingsText(QStringLiteral("login/user"));
        const QString password = settingsText(QStringLiteral("login/password"));
        // The first three rows fail on the credentials, the others send the right ones and must
        // fail for another reason: the knob, or a block that is not 64 bytes long.
        QTest::newRow("wrong password") << user << password + QStringLiteral("x") << false << 64;
        QTest::newRow("wrong user") << user.left(user.size() - 1) << password << false << 64;
        QTest::newRow("empty") << QString() << QString() << false << 64;
        QTest::newRow("refuse-login knob") << user << password << true << 64;
        QTest::newRow("short block") << user << password << false << 56;
        QTest::newRow("long block") << user << password << false << 72;
    }

    // A refusal is a reply of the same kind as the challenge but without a payload, and it leaves
    // the connection open for another try.
    void loginRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, knob);
        QFETCH(int, blockSize);
        EmuProcess emu;
        QVERIFY(emu.start(knob ? QStringList{QStringLiteral("--refuse-login")} : QStringList()));
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        QByteArray block = c.loginBlock(user, password);
        // 56 cuts the last 8 bytes off, 72 adds 8 zeros, and 64 adds none and leaves the block as
        // it was.
        block = blockSize < 64 ? block.left(blockSize) : block + QByteArray(blockSize - 64, '\0');
        c.send(3, 0, 0, block);
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(3));
        QCOMPARE(m.kind, quint8(0));
        // The reply repeats the length that was sent, even when that length is the reason for the
        // refusal.
        QCOMPARE(m.len, quint16(blockSize));
        QCOMPARE(m.replyLen, quint16(0));
        QVERIFY(m.payload.isEmpty());
        QVERIFY(emu.waitLine(QStringLiteral("login refused")));
        // Still not logged in: the descriptor request is not answered, the
        // next reply is the login's.
        c.send(2, 2, 0, QByteArray());
        // The knob would refuse the correct login below as well, so it has to be cleared first.
        if (knob)
            QVERIFY(emu.command(QStringLiteral("set refuse-login 0")));
        QVERIFY(c.login());
    }

    // A wrong answer to the challenge is met with silence, unlike a wrong login block, which gets
    // an empty reply.
    void wrongChallengeAnswer()
    {
        EmuProcess emu;
        QVERIFY(emu.start());
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        c.send(3, 0, 0, c.loginBlock(settingsText(QStringLiteral("login/user")),
                                     settingsText(QStringLiteral("login/password"))));
        EmuMsg m;
        QVERIFY(c.next(&m));
        QByteArray answer = c.encipher(m.payload);
        // Flips a single bit, so the emulator has to compare the answer exactly to notice.
        answer[3] = char(answer[3] ^ 0x40);
        c.send(3, 1, 0, answer);
        // No reply tells that the answer was handled, so the emulator's output is what the test
        // can wait for.
        QVERIFY(emu.waitLine(QStringLiteral("login failed")));
        c.send(2, 2, 0, QByteArray());
        // Neither the wrong answer nor the descriptor request was answered.
        QVERIFY(c.login());
    }

    void requestsBeforeLoginIgnored_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("replyLen");
        QTest::newRow("keep-alive") << 0 << 0 << QByteArray() << 0;
        QTest::newRow("descriptor") << 2 << 2 << QByteArray() << 0;
        QTest::newRow("rtp parameters") << 2 << 1 << QByteArray(8, '\1') << 8;
        QTest::newRow("reset") << 2 << 0 << QByteArray() << 0;
        QTest::newRow("challenge answer") << 3 << 1 << QByteArray(16, '\0') << 0;
        // Read and write share module 5 and kind 0; in these rows a read asks for 16 bytes back,
        // while a write asks for none and brings more payload.
        QTest::newRow("configuration read") << 5 << 0 << QByteArray(2, '\0') << 16;
        QTest::newRow("configuration write") << 5 << 0 << QByteArray(10, '\0') << 0;
        QTest::newRow("flash status") << 4 << 1 << QByteArray(1, '\x05') << 1;
        QTest::newRow("flash mode") << 4 << 0 << QByteArray(1, '\0') << 0;
    }

    // Sends the same request before and after the login. The second round shows that the first was
    // ignored for want of a login and not because the request was malformed.
    void requestsBeforeLoginIgnored()
    {
        QFETCH(int, module);
        QFETCH(int, kind);
        QFETCH(QByteArray, payload);
        QFETCH(int, replyLen);
        EmuProcess emu;
        QVERIFY(emu.start());
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        c.send(quint16(module), quint8(kind), 0, payload, quint16(replyLen));
        // The first reply on the connection is the login's own.
        QVERIFY(c.login());
        c.send(quint16(module), quint8(kind), 0, payload, quint16(replyLen));
        if (module == 3)
            return; // a challenge answer without a challenge stays unanswered
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(module));
        QCOMPARE(m.kind, quint8(kind));
    }

    void keepAlive()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // A keep-alive is a bare header of 8 zero bytes. It is sent and compared as a raw frame,
        // so a stray byte in the answer would show.
        c.sendRaw(EmuClient::frame(QByteArray(8, '\0')));
        QByteArray f;
        QVERIFY(c.nextFrame(&f));
        QCOMPARE(f, QByteArray(8, '\0'));
    }

    // Silences one kind of request by name, then lifts the silence on the open connection.
    void silentKeepAlive()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--silent"), QStringLiteral("keepalive")}));
        c.send(0, 0, 0, QByteArray());
        // The descriptor request serves as a marker: if its reply comes first, the keep-alive
        // before it was passed over.
        c.send(2, 2, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2)); // the keep-alive got no answer
        // And back on from the control input.
        QVERIFY(emu.command(QStringLiteral("set silent")));
        c.send(0, 0, 0, QByteArray());
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(0));
    }

    void descriptor_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("size");
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("version");
        // 109 bytes is the normal descriptor size. The explicit length of 3 keeps the version's
        // last byte, a zero, in the array.
        QTest::newRow("default") << QStringList() << 109 << QByteArray("Z-740") << QByteArray("\1\1\0", 3);
        QTest::newRow("other model") << QStringList{QStringLiteral("--model"), QStringLiteral("Z-741")} << 109
                                     << QByteArray("Z-741") << QByteArray("\1\1\0", 3);
        QTest::newRow("other version") << QStringList{QStringLiteral("--sw-version"), QStringLiteral("1.2.7")} << 109
                                       << QByteArray("Z-740") << QByteArray("\1\2\7", 3);
        // Shorter or longer descriptors must still have the model and the version in their usual
        // places.
        QTest::newRow("short") << QStringList{QStringLiteral("--descriptor-size"), QStringLiteral("108")} << 108
                               << QByteArray("Z-740") << QByteArray("\1\1\0", 3);
        QTest::newRow("long") << QStringList{QStringLiteral("--descriptor-size"), QStringLiteral("120")} << 120
                              << QByteArray("Z-740") << QByteArray("\1\1\0", 3);
    }

    void descriptor()
    {
        QFETCH(QStringList, args);
        QFETCH(int, size);
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, version);
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, args));
        c.send(2, 2, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2));
        QCOMPARE(m.kind, quint8(2));
        QCOMPARE(m.index, quint8(0));
        QCOMPARE(m.len, quint16(0));
        QCOMPARE(int(m.replyLen), size);
        QCOMPARE(m.payload.size(), size);
        // The model starts at byte 16 and must end with a zero, hence the extra byte compared; the
        // version's three bytes start at 32.
        QCOMPARE(m.payload.mid(16, model.size() + 1), model + QByteArray(1, '\0'));
        QCOMPARE(m.payload.mid(32, 3), version);
    }

    void descriptorFromControlInput()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // The change takes effect on a connection that is already logged in, and the lower-case
        // letter must come back as typed.
        QVERIFY(emu.command(QStringLiteral("set model z-740")));
        c.send(2, 2, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.payload.mid(16, 6), QByteArray("z-740\0", 6));
    }

    void replyEchoesHeader()
    {
        // Module, kind, index and len come back; replyLen is what the reply carries.
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // The arguments are module, kind, index, len, replyLen and payload. The request asks for
        // 500 bytes, but the reply states the 109 it really carries.
        c.sendWithLen(2, 2, 7, 3, 500, QByteArray("abc"));
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2));
        QCOMPARE(m.kind, quint8(2));
        QCOMPARE(m.index, quint8(7));
        QCOMPARE(m.len, quint16(3));
        QCOMPARE(m.replyLen, quint16(109));
    }

    // A message whose header promises more than the frame holds is dropped without a reply, and
    // the connection goes on working.
    void payloadShorterThanLenIgnored()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        c.sendWithLen(5, 0, 0, 2, 16, QByteArray(1, '\0')); // len 2, one byte
        c.send(0, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(0));
    }

    // By default a reset is answered and the connection stays. With reset-close the answer still
    // comes first and the connection is closed after it.
    void reset()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        c.send(2, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2));
        QCOMPARE(m.kind, quint8(0));
        QCOMPARE(m.replyLen, quint16(0));
        QVERIFY(emu.waitLine(QStringLiteral("reset")));
        QVERIFY(emu.command(QStringLiteral("set reset-close")));
        c.send(2, 0, 0, QByteArray());
        QVERIFY(c.next(&m));
        QVERIFY(c.waitClosed());
    }

    // The login belongs to a connection, not to the emulator: b has to log in although a already
    // has, and a is not disturbed by it.
    void connectionsLogInSeparately()
    {
        EmuProcess emu;
        EmuClient a;
        QVERIFY(startLoggedIn(emu, a));
        EmuClient b;
        QVERIFY(b.connectTo(emu.port));
        b.send(2, 2, 0, QByteArray());
        QVERIFY(b.login()); // the descriptor request of b was not answered
        a.send(0, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(a.next(&m));
        QCOMPARE(m.module, quint16(0));
    }

    // Covers the RTP path in the order it needs: parameters over TCP, a matching report over UDP
    // that makes the sender the peer, then stream data to that peer.
    void rtpParametersAndStream()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        QUdpSocket udp;
        QVERIFY(udp.bind(QHostAddress(QHostAddress::LocalHost)));

        // Each side chooses the SSRC the other one sends with. mySsrc therefore turns up in the
        // emulator's packets, and theirSsrc from the reply has to be the sender in ours.
        const quint32 mySsrc = 0x12345678;
        QByteArray params(8, '\0');
        // The control message carries the SSRC little-endian, while the RTP and RTCP packets below
        // carry it big-endian.
        qToLittleEndian<quint32>(mySsrc, reinterpret_cast<uchar *>(params.data()));
        // Byte 4 is the payload type; the reply repeats it, and the stream packets carry it in
        // their second byte.
        params[4] = char(101);
        c.send(2, 1, 0, params, 8);
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2));
        QCOMPARE(m.kind, quint8(1));
        QCOMPARE(m.len, quint16(8));
        QCOMPARE(m.replyLen, quint16(8));
        QCOMPARE(m.payload.size(), 8);
        const quint32 theirSsrc = qFromLittleEndian<quint32>(m.payload.constData());
        QVERIFY(theirSsrc != 0);
        QCOMPARE(int(quint8(m.payload[4])), 101);
        QCOMPARE(m.payload.mid(5), QByteArray(3, '\0'));

        // No peer yet: stream data cannot go out.
        QVERIFY(!emu.command(QStringLiteral("stream 25 1 2 0102")));

        // A report with another SSRC does not make us the peer.
        udp.writeDatagram(senderReport(theirSsrc ^ 1, mySsrc), QHostAddress::LocalHost, emu.port);
        // Nothing is printed for a report that is ignored, so the test can only allow some time
        // before it asks again.
        QTest::qWait(100);
        QVERIFY(!emu.command(QStringLiteral("stream 25 1 2 0102")));

        udp.writeDatagram(senderReport(theirSsrc, mySsrc), QHostAddress::LocalHost, emu.port);
        // The peer's address is taken from where the report came from, so the port must be that of
        // this socket.
        QVERIFY(emu.waitLine(QStringLiteral("rtp-peer 127.0.0.1 ") + QString::number(udp.localPort())));
        QByteArray d = nextDatagram(udp);
        QCOMPARE(d.size(), 52);
        // 0x81 is RTP version 2 with one report block, and 200 marks a sender report.
        QCOMPARE(quint8(d[0]), quint8(0x81));
        QCOMPARE(quint8(d[1]), quint8(200));
        // RTCP counts its length in 32-bit words less one: 52 / 4 - 1 = 12.
        QCOMPARE(qFromBigEndian<quint16>(d.constData() + 2), quint16(12));
        QCOMPARE(qFromBigEndian<quint32>(d.constData() + 4), mySsrc);
        // The report block follows 4 bytes of header, 4 of SSRC and 20 of sender information, so
        // it starts at 28 with the SSRC it reports on.
        QCOMPARE(qFromBigEndian<quint32>(d.constData() + 28), theirSsrc);

        // The arguments are module, kind, index and data in hex; the second command leaves the
        // data out.
        QVERIFY(emu.command(QStringLiteral("stream 25 1 2 0102")));
        QVERIFY(emu.command(QStringLiteral("stream 26 2 3")));
        QByteArray s1, s2;
        // Reports share the socket with the stream. Their second byte is 200, that of the stream
        // packets is 101, so the loop can skip them; a timeout gives an empty datagram and ends
        // the test.
        while (s2.isEmpty()) {
            d = nextDatagram(udp);
            QVERIFY(!d.isEmpty());
            if (quint8(d[1]) == 200)
                continue; // a periodic report
            (s1.isEmpty() ? s1 : s2) = d;
        }
        // 12 bytes of RTP header, 8 of message header and 2 of data.
        QCOMPARE(s1.size(), 12 + 8 + 2);
        QCOMPARE(quint8(s1[0]), quint8(0x80));
        QCOMPARE(quint8(s1[1]), quint8(101));
        // The sequence numbers start at 1 and go up by one for each stream packet; the reports do
        // not use them up.
        QCOMPARE(qFromBigEndian<quint16>(s1.constData() + 2), quint16(1));
        QCOMPARE(qFromBigEndian<quint32>(s1.constData() + 8), mySsrc);
        // Little-endian header: module 25, index 2, kind 1, len 2, replyLen 2; then the data.
        QCOMPARE(s1.mid(12), QByteArray::fromHex("1900020102000200" "0102"));
        QCOMPARE(qFromBigEndian<quint16>(s2.constData() + 2), quint16(2));
        // Module 26 is 0x1a, and the index 3 comes before the kind 2, the other way round from the
        // command. Both lengths are 0 without data.
        QCOMPARE(s2.mid(12), QByteArray::fromHex("1a00030200000000"));
    }

    // Zero is a valid SSRC when asked for, and a peer is accepted even with the reports switched
    // off.
    void rtpKnobs()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--rtp-ssrc"), QStringLiteral("0"), QStringLiteral("--no-rtcp")}));
        QUdpSocket udp;
        QVERIFY(udp.bind(QHostAddress(QHostAddress::LocalHost)));
        // SSRC 1, little-endian, and payload type 0x65 = 101. The report below matches with sender
        // 0 and reported SSRC 1.
        c.send(2, 1, 0, QByteArray("\1\0\0\0\x65\0\0\0", 8), 8);
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.payload.left(4), QByteArray(4, '\0'));
        udp.writeDatagram(senderReport(0, 1), QHostAddress::LocalHost, emu.port);
        QVERIFY(emu.waitLine(QStringLiteral("rtp-peer")));
        // No report within more than one report period.
        QVERIFY(nextDatagram(udp, 1500).isEmpty());
        // A value of 0 switches the knob off again, and the reports start for the peer already
        // known.
        QVERIFY(emu.command(QStringLiteral("set no-rtcp 0")));
        QVERIFY(!nextDatagram(udp).isEmpty());
    }

    void closeAfterMessages()
    {
        EmuProcess emu;
        EmuClient c;
        // The login uses up two messages, the block and the challenge answer, so the descriptor
        // request is the third.
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--close-after"), QStringLiteral("3")}));
        c.send(2, 2, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m)); // the third message is still answered
        QCOMPARE(m.module, quint16(2));
        QVERIFY(c.waitClosed());
        QVERIFY(emu.waitLine(QStringLiteral("disconnected")));
    }

    // Unlike close-after, which answers the last message, close-at drops the connection in place
    // of the reply.
    void closeAtStep()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--close-at"), QStringLiteral("descriptor")}));
        // Shows that messages other than the named one are still answered.
        c.send(0, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        c.send(2, 2, 0, QByteArray());
        QVERIFY(!c.next(&m, 3000));
        QVERIFY(c.waitClosed());
    }

    // Closing one connection leaves the emulator running, ready for the next.
    void closeCommand()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        QVERIFY(emu.command(QStringLiteral("close")));
        QVERIFY(c.waitClosed());
        // The next connection starts without a login.
        EmuClient d;
        QVERIFY(d.connectTo(emu.port));
        d.send(2, 2, 0, QByteArray());
        QVERIFY(d.login());
    }

    void replyFaults_data()
    {
        QTest::addColumn<QString>("knob");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("count");
        // The columns after the knob are the module, kind and len the faulty reply must show, and
        // how many times it must come. An honest reply has module 2, kind 2, len 0, once.
        QTest::newRow("wrong module") << QStringLiteral("wrong-module descriptor") << 3 << 2 << 0 << 1;
        QTest::newRow("wrong kind") << QStringLiteral("wrong-kind descriptor") << 2 << 3 << 0 << 1;
        QTest::newRow("wrong len echo") << QStringLiteral("len-echo 5") << 2 << 2 << 5 << 1;
        QTest::newRow("duplicate") << QStringLiteral("duplicate descriptor") << 2 << 2 << 0 << 2;
        QTest::newRow("late") << QStringLiteral("delay 200") << 2 << 2 << 0 << 1;
    }

    void replyFaults()
    {
        QFETCH(QString, knob);
        QFETCH(int, module);
        QFETCH(int, kind);
        QFETCH(int, len);
        QFETCH(int, count);
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // Set after the login, so the fault does not touch the login's own replies.
        QVERIFY(emu.command(QStringLiteral("set ") + knob));
        c.send(2, 2, 0, QByteArray());
        // The keep-alive marks the end of the descriptor replies: a missing or surplus copy would
        // break the order checked below. Under a delay for every reply it still comes second.
        c.sendWithLen(0, 0, 0, 0, 0, QByteArray());
        EmuMsg m;
        for (int i = 0; i < count; ++i) {
            QVERIFY(c.next(&m));
            QCOMPARE(int(m.module), module);
            QCOMPARE(int(m.kind), kind);
            QCOMPARE(int(m.len), len);
            QCOMPARE(m.payload.size(), 109);
        }
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(0)); // the keep-alive's answer follows
    }

    // With delay-on the delay holds for the named request alone, so other replies may overtake it.
    void lateReplyKeepsOrderOfOthers()
    {
        // Only the descriptor is late: the keep-alive sent after it is answered first.
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("--delay-on"),
                               QStringLiteral("descriptor")}));
        c.send(2, 2, 0, QByteArray());
        c.send(0, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(0));
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(2));
    }

    void injectedFrames_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("size");
        QTest::newRow("zero") << QStringLiteral("zero") << 0;
        // 1458 is the largest frame, 8 bytes of header and 1450 of payload; the next row goes one
        // byte beyond.
        QTest::newRow("max") << QStringLiteral("max") << 1458;
        QTest::newRow("over") << QStringLiteral("over") << 1459;
    }

    // The injected frame comes before the real reply, which must then arrive unharmed.
    void injectedFrames()
    {
        QFETCH(QString, mode);
        QFETCH(int, size);
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--inject"), mode, QStringLiteral("--inject-on"),
                               QStringLiteral("keepalive")}));
        c.send(0, 0, 0, QByteArray());
        QByteArray f;
        QVERIFY(c.nextFrame(&f));
        QCOMPARE(f.size(), size);
        QVERIFY(c.nextFrame(&f));
        QCOMPARE(f, QByteArray(8, '\0'));
    }

    // TCP keeps no record of how the bytes were written, so the test checks that split replies
    // still arrive whole and in order.
    void splitFrames()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c, {QStringLiteral("--split"), QStringLiteral("3")}));
        c.send(2, 2, 0, QByteArray());
        c.send(0, 0, 0, QByteArray());
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.payload.size(), 109);
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(0));
    }

    void rawAndFrameCommands()
    {
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        // raw sends the bytes as they are, without a length in front. The two commands together
        // make one frame: the big-endian length 00 03, then ABC.
        QVERIFY(emu.command(QStringLiteral("raw 00 03 41")));
        QVERIFY(emu.command(QStringLiteral("raw 42 43")));
        // frame puts the length in front by itself but does not care that 6 bytes are too few for
        // a message header.
        QVERIFY(emu.command(QStringLiteral("frame 000000000000")));
        // send builds a whole message, header included, from module, kind, index and data, without
        // a request from the terminal.
        QVERIFY(emu.command(QStringLiteral("send 25 1 2 aabb")));
        QByteArray f;
        QVERIFY(c.nextFrame(&f));
        QCOMPARE(f, QByteArray("ABC"));
        QVERIFY(c.nextFrame(&f));
        QCOMPARE(f, QByteArray(6, '\0'));
        EmuMsg m;
        QVERIFY(c.next(&m));
        QCOMPARE(m.module, quint16(25));
        QCOMPARE(m.kind, quint8(1));
        QCOMPARE(m.index, quint8(2));
        QCOMPARE(m.payload, QByteArray("\xaa\xbb"));
        QVERIFY(!emu.command(QStringLiteral("raw 0g")));
    }

    void deframing_data()
    {
        // What the terminal may send: frames split anywhere, empty frames, the
        // largest frame, and an over-long one that is thrown away whole.
        QTest::addColumn<QByteArray>("before");
        // A size of 0 sends the bytes in a single call.
        QTest::addColumn<int>("pieceSize");
        // A keep-alive with 1450 bytes of payload, 1458 with its header: the most a frame may
        // hold.
        const QByteArray largest = EmuClient::frame(EmuClient::wire(0, 0, 0, 1450, 0, QByteArray(1450, '\0')));
        QTest::newRow("byte by byte") << QByteArray() << 1;
        QTest::newRow("empty frame") << QByteArray(2, '\0') << 0;
        QTest::newRow("largest frame") << largest << 0;
        QTest::newRow("over-long frame") << EmuClient::frame(QByteArray(1459, '\x07')) << 0;
        QTest::newRow("over-long frame in pieces") << EmuClient::frame(QByteArray(1459, '\x07')) << 100;
    }

    // The descriptor request follows the awkward bytes directly, so it is answered only if the
    // emulator found the right place to go on reading.
    void deframing()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, pieceSize);
        EmuProcess emu;
        EmuClient c;
        QVERIFY(startLoggedIn(emu, c));
        const QByteArray bytes = before + EmuClient::frame(EmuClient::wire(2, 2, 0, 0, 0, QByteArray()));
        if (pieceSize == 0) {
            c.sendRaw(bytes);
        } else {
            for (int i = 0; i < bytes.size(); i += pieceSize) {
                c.sendRaw(bytes.mid(i, pieceSize));
                // Lets a piece go out before the next is written; without the pause they could be
                // joined into one segment.
                QTest::qWait(2);
            }
        }
        EmuMsg m;
        QVERIFY(c.next(&m));
        // Picks the largest-frame row by its size of 1460. The over-long rows are 1461 bytes and
        // get no reply of their own.
        if (before.size() == 2 + 1458) {
            // The largest frame is a keep-alive and gets its answer first.
            QCOMPARE(m.module, quint16(0));
            QVERIFY(c.next(&m));
        }
        QCOMPARE(m.module, quint16(2));
        QCOMPARE(m.payload.size(), 109);
    }

    // A bad command on the control input is reported and the emulator carries on, while a bad
    // option at start ends it with exit code 2.
    void knobErrors()
    {
        EmuProcess emu;
        QVERIFY(emu.start());
        QString answer;
        QVERIFY(!emu.command(QStringLiteral("set no-such-knob 1"), &answer));
        QVERIFY(answer.startsWith(QLatin1String("error set:")));
        QVERIFY(!emu.command(QStringLiteral("set delay -5")));
        // The names in the list are checked against the known steps, and a version needs three
        // parts.
        QVERIFY(!emu.command(QStringLiteral("set silent nothing")));
        QVERIFY(!emu.command(QStringLiteral("set sw-version 1.1")));
        QVERIFY(!emu.command(QStringLiteral("nonsense")));
        QVERIFY(emu.command(QStringLiteral("set silent login,cfg")));
        QVERIFY(emu.command(QStringLiteral("clear")));

        QProcess bad;
        // EMULATOR_PATH has to be a string literal supplied by the build, as QStringLiteral
        // accepts nothing else.
        bad.start(QStringLiteral(EMULATOR_PATH), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--settings"),
                                                  settingsPath(), QStringLiteral("--delay"), QStringLiteral("x")});
        QVERIFY(bad.waitForFinished(StateWaitMs));
        QCOMPARE(bad.exitCode(), 2);
    }

    // The second emulator gets the port the first one holds. It must end with code 1, not the 2 of
    // bad options, and must not claim to be listening.
    void portInUse()
    {
        EmuProcess emu;
        QVERIFY(emu.start());
        QProcess second;
        second.start(QStringLiteral(EMULATOR_PATH), {QStringLiteral("--port"), QString::number(emu.port),
                                                     QStringLiteral("--settings"), settingsPath()});
        QVERIFY(second.waitForFinished(StateWaitMs));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(!second.readAllStandardOutput().contains("listening"));
        QVERIFY(second.readAllStandardError().contains("z740-emulator:"));
    }

    // Settings that cannot be read are an error at start, with the same exit code as a bad option.
    void missingSettingsRefused()
    {
        QProcess p;
        p.start(QStringLiteral(EMULATOR_PATH), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--settings"),
                                                QStringLiteral("/nonexistent/z740-terminal.ini")});
        QVERIFY(p.waitForFinished(StateWaitMs));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty()); // never listened
    }

    // Runs a good and a refused login with the trace on, then searches the log for the
    // credentials, the challenge and the exchanged bytes.
    void secretsNeverLogged()
    {
        EmuProcess emu;
        QVERIFY(emu.start(QStringList(), true));
        EmuClient c;
        QVERIFY(c.connectTo(emu.port));
        const QString user = settingsText(QStringLiteral("login/user"));
        const QString password = settingsText(QStringLiteral("login/password"));
        // Kept in a variable because the search below needs the very bytes that were sent.
        const QByteArray block = c.loginBlock(user, password);
        c.send(3, 0, 0, block);
        EmuMsg m;
        QVERIFY(c.next(&m));
        const QByteArray challenge = m.payload;
        const QByteArray answer = c.encipher(challenge);
        c.send(3, 1, 0, answer);
        QVERIFY(c.next(&m));
        // The refused password begins with the real one, so the search for the real one covers
        // both.
        c.send(3, 0, 0, c.loginBlock(user, password + QStringLiteral("x"))); // a refused one too
        QVERIFY(c.next(&m));
        // Stopped before the log is read, so that late output is included.
        emu.stop();
        const QByteArray log = emu.stderrText();
        // An empty log would pass the search below without proving anything.
        QVERIFY(log.contains("module=3")); // the trace did run
        // The credentials are looked for as plain text, the challenge as hex with and without
        // spaces. The first four bytes alone are tried too, to catch a dump that was cut short.
        for (const QByteArray &secret : {user.toUtf8(), password.toUtf8(), challenge.toHex(), challenge.toHex(' '),
                                         challenge.left(4).toHex(' '), block.left(4).toHex(' '),
                                         answer.left(4).toHex(' ')})
            QVERIFY2(!log.contains(secret), secret.constData());
    }

private:
    // Builds the smallest sender report the tests need: 28 bytes of header and sender information
    // and one 24-byte report block. ssrc is the sender, reported the source the block is about;
    // the fields not set stay 0.
    static QByteArray senderReport(quint32 ssrc, quint32 reported)
    {
        uchar p[52] = {};
        p[0] = 0x81;
        p[1] = 200;
        // The length in 32-bit words less one, as in the emulator's own report: 13 - 1.
        qToBigEndian<quint16>(12, p + 2);
        qToBigEndian<quint32>(ssrc, p + 4);
        qToBigEndian<quint32>(0xE0000000u, p + 8);
        qToBigEndian<quint32>(reported, p + 28);
        return QByteArray(reinterpret_cast<const char *>(p), sizeof(p));
    }

    // Returns the next datagram whole, or an empty array when none comes within ms.
    static QByteArray nextDatagram(QUdpSocket &udp, int ms = StateWaitMs)
    {
        // A datagram already waiting has to be looked for first, since waitForReadyRead waits for
        // new arrivals and could time out with data in the queue.
        if (!udp.hasPendingDatagrams() && !udp.waitForReadyRead(ms))
            return QByteArray();
        QByteArray d(int(udp.pendingDatagramSize()), '\0');
        udp.readDatagram(d.data(), d.size());
        return d;
    }
};

// Supplies the application object that the sockets and processes need, without a GUI.
QTEST_GUILESS_MAIN(TstEmulatorLink)
#include "tst_emulator_link.moc"
