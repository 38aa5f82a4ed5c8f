// Network thread and local link thread without a controller: link requests
// of the serial counters (module 2 kinds 6, 7) and of the stack's statistics
// (module 18), the log lines, the stack's first frames on the serial line,
// and the upcall filtering of the network thread.
#include <QtTest>

#include "link/cloopthread.h"
#include "link/cnwthread.h"
#include "link/tfifo.h"
#include "link/tlinkmsg.h"
#include "link/tlinkthreadlocal.h"
#include "link/tuartframe.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "tests/harness/patience.h"
#include "tests/harness/ptyhelper.h"

namespace {

QByteArray request(quint16 module, quint8 kind, quint8 index, const QByteArray &payload = QByteArray())
{
    TLinkHeader h{module, index, kind, quint16(payload.size()), 0};
    QByteArray out(reinterpret_cast<const char *>(&h), sizeof h);
    return out + payload;
}

TLinkHeader headerOf(const QByteArray &reply)
{
    TLinkHeader h{};
    if (reply.size() >= 9)
        std::memcpy(&h, reply.constData() + 1, sizeof h);
    return h;
}

// A local link thread running for the scope of a test.
struct LocalLink
{
    explicit LocalLink(const QString &port)
    {
        char field[32];
        strToField(port, field, sizeof field);
        t = new TLinkThreadLocal(1, field);
        t->start();
    }
    ~LocalLink()
    {
        t->quit();
        t->waitFinished();
        delete t;
    }
    // Sends a link request and waits for its one reply.
    QByteArray ask(int winId, const QByteArray &req)
    {
        if (!t->putLinkRequest(winId, reinterpret_cast<const TLinkHeader *>(req.constData())))
            return QByteArray("not queued");
        QDeadlineTimer dl(StateWaitMs);
        while (!dl.hasExpired()) {
            int id = -1;
            QByteArray msg;
            if (t->readReply(id, msg)) {
                if (id != winId)
                    return QByteArray("wrong window");
                return msg;
            }
            QTest::qWait(5);
        }
        return QByteArray("no reply");
    }
    // The serial driver's counters (link request 2/6); false when there are
    // none or the reply is not a whole record.
    bool counters(TUartCounters *c)
    {
        const QByteArray reply = ask(30, request(2, 6, 0));
        return reply.size() == 9 + 36 && c->load(reply.constData() + 9, 36);
    }
    // Every log text so far.
    QStringList messages()
    {
        QString text;
        while (t->getMessage(text))
            log << text;
        return log;
    }
    TLinkThreadLocal *t;
    QStringList log;
};

// Deframes what the terminal sends on the line.
struct LineReader
{
    TUartDeframer d;
    QList<QByteArray> frames;
    LineReader() { d.setSink(&LineReader::take, this); }
    static bool take(void *ctx, const quint8 *data, int len)
    {
        static_cast<LineReader *>(ctx)->frames.append(QByteArray(reinterpret_cast<const char *>(data), len));
        return true;
    }
};

// Ends the network and loop threads when a test leaves, also on failure.
struct NwRig
{
    CLoopThread loop{8192, 8192};
    CNwThread nw{nullptr, &loop};
    NwRig() { loop.start(); }
    ~NwRig()
    {
        nw.quit();
        nw.waitFinished();
        loop.quit();
        loop.waitFinished();
    }
};

class Recorder : public QObject
{
    Q_OBJECT
public:
    int count = 0;
public slots:
    void hit() { ++count; }
};

} // namespace

class TstLinkLocal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noPortStatistics_data();
    void noPortStatistics();
    void noPortHasNoCounters();
    void channelRecordNeedsItsByte();
    void serialCounters();
    void stackSpeaksOnTheLine();
    void nwUpcallFilter();
    void nwWithoutDriver();
};

void TstLinkLocal::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(SHIPPED_SETTINGS));
}

void TstLinkLocal::noPortStatistics_data()
{
    QTest::addColumn<QByteArray>("req");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("replyLen");

    QTest::newRow("18/0 application") << request(18, 0, 0) << 1 << 32;
    QTest::newRow("18/1 reset") << request(18, 1, 0) << 1 << 0;
    QTest::newRow("18/2 MAC") << request(18, 2, 0) << 1 << 28;
    QTest::newRow("18/4 IP") << request(18, 4, 0) << 1 << 24;
    QTest::newRow("18/5 UDP") << request(18, 5, 0) << 1 << 24;
    QTest::newRow("18/6 TCP") << request(18, 6, 0) << 1 << 24;
    QTest::newRow("18/7 DHCP not started") << request(18, 7, 0) << 1 << 0;
    QTest::newRow("18/8 DNS not started") << request(18, 8, 0) << 1 << 0;
    QTest::newRow("18/11 session 2") << request(18, 11, 0, QByteArray(1, 2)) << 1 << 61;
    QTest::newRow("18/12 session 2 reset") << request(18, 12, 0, QByteArray(1, 2)) << 1 << 0;
    QTest::newRow("18/13 channel 5") << request(18, 13, 0, QByteArray(1, 5)) << 1 << 105;
    QTest::newRow("18/15 unknown") << request(18, 15, 0) << 0 << 0;
    QTest::newRow("18/200 unknown") << request(18, 200, 0) << 0 << 0;
    QTest::newRow("module 5") << request(5, 0, 0, QByteArray(4, 7)) << 1 << 0;
    QTest::newRow("module 2 kind 3") << request(2, 3, 0) << 1 << 0;
}

void TstLinkLocal::noPortStatistics()
{
    QFETCH(QByteArray, req);
    QFETCH(int, status);
    QFETCH(int, replyLen);
    LocalLink link{QString()};
    const QByteArray reply = link.ask(31, req);
    QVERIFY2(!reply.isEmpty() && reply.size() < 2000, reply.constData());
    QCOMPARE(int(quint8(reply.at(0))), status);
    if (status == 0) {
        QCOMPARE(reply.size(), 1);
        return;
    }
    const TLinkHeader h = headerOf(reply);
    QCOMPARE(int(h.replyLen), replyLen);
    QCOMPARE(int(h.len), 0);
    QCOMPARE(reply.size(), 9 + replyLen);
    const TLinkHeader asked = headerOf(QByteArray(1, 0) + req);
    QCOMPARE(h.module, asked.module);
    QCOMPARE(h.kind, asked.kind);
    QCOMPARE(h.index, asked.index);
    if (asked.module == 18 && (asked.kind == 11 || asked.kind == 13))
        QCOMPARE(reply.at(9), req.at(8)); // the channel byte leads the record
}

void TstLinkLocal::noPortHasNoCounters()
{
    // Without a serial driver there are no counters: both requests fail.
    LocalLink link{QString()};
    QCOMPARE(link.ask(30, request(2, 6, 0)), QByteArray(1, 0));
    QCOMPARE(link.ask(30, request(2, 7, 0)), QByteArray(1, 0));
    QTest::qWait(300);
    QVERIFY(!link.t->isLinkUp());
}

void TstLinkLocal::channelRecordNeedsItsByte()
{
    LocalLink link{QString()};
    QCOMPARE(link.ask(31, request(18, 11, 0)), QByteArray(1, 0));
    QCOMPARE(link.ask(31, request(18, 13, 0)), QByteArray(1, 0));
}

void TstLinkLocal::serialCounters()
{
    TestPty pty;
    LocalLink link(pty.slavePath);
    QTRY_VERIFY_WITH_TIMEOUT(link.messages().contains(QStringLiteral("HDLC->") + QString::fromUtf8("Устанавливается соединение c контроллером")), StateWaitMs);
    // The driver flushes the line when it opens the port: nothing is written
    // to it before the driver holds it open, which shows when the stack's
    // first frames have gone out on it (the open zeroes the count).
    TUartCounters c;
    QTRY_VERIFY_WITH_TIMEOUT(link.counters(&c) && c.bytesSent > 0, StateWaitMs);
    // The line carries some garbage and a frame with a bad CRC.
    const QByteArray junk = QByteArray::fromHex("99 16 10 02 01 02 10 03 00 00");
    QVERIFY(pty.write(junk));

    QTRY_VERIFY_WITH_TIMEOUT(link.counters(&c) && c.receiveErrors == 1, StateWaitMs);
    const QByteArray reply = link.ask(30, request(2, 6, 0));
    QCOMPARE(reply.size(), 45);
    QCOMPARE(int(reply.at(0)), 1);
    QCOMPARE(int(headerOf(reply).replyLen), 36);
    QCOMPARE(int(headerOf(reply).len), 0);
    QVERIFY(c.load(reply.constData() + 9, 36));
    QCOMPARE(c.bytesReceived, quint32(junk.size()));
    QCOMPARE(c.rxSize, quint32(6144));
    QCOMPARE(c.txSize, quint32(6144));
    QVERIFY(c.bytesSent > 0); // the stack has been asking for the controller

    const QByteArray reset = link.ask(30, request(2, 7, 0));
    QCOMPARE(reset.size(), 9);
    QCOMPARE(int(reset.at(0)), 1);
    QCOMPARE(int(headerOf(reset).replyLen), 0);
    QVERIFY(link.counters(&c));
    QCOMPARE(c.bytesReceived, quint32(0));
    QCOMPARE(c.receiveErrors, quint32(0));
    QCOMPARE(c.rxSize, quint32(6144));

    // A reset with a payload answers that payload.
    const QByteArray echo = link.ask(30, request(2, 7, 0, QByteArray("abc")));
    QCOMPARE(echo.mid(9), QByteArray("abc"));
    QCOMPARE(int(headerOf(echo).replyLen), 3);
}

void TstLinkLocal::stackSpeaksOnTheLine()
{
    // With the line up and nobody answering, the stack asks for the
    // controller's hardware address: an ARP request from 192.168.1.2 for
    // 192.168.1.3, from the terminal's own MAC address.
    TestPty pty;
    LocalLink link(pty.slavePath);
    LineReader r;
    QDeadlineTimer dl(StateWaitMs);
    QByteArray arp;
    while (arp.isEmpty() && !dl.hasExpired()) {
        const QByteArray chunk = pty.read(1, 100);
        r.d.feed(chunk.constData(), chunk.size());
        for (const QByteArray &f : r.frames)
            if (f.size() >= 42 && f.mid(12, 2) == QByteArray::fromHex("0806"))
                arp = f;
    }
    QVERIFY(!arp.isEmpty());
    QCOMPARE(arp.left(6), QByteArray::fromHex("ffffffffffff"));
    QCOMPARE(arp.mid(6, 6), QByteArray::fromHex("021a7c330001"));
    QCOMPARE(arp.mid(20, 2), QByteArray::fromHex("0001"));     // request
    QCOMPARE(arp.mid(28, 4), QByteArray::fromHex("c0a80102")); // sender 192.168.1.2
    QCOMPARE(arp.mid(38, 4), QByteArray::fromHex("c0a80103")); // target 192.168.1.3
    QCOMPARE(r.d.badFrames(), quint32(0));
    QVERIFY(!link.t->isLinkUp());
}

void TstLinkLocal::nwUpcallFilter()
{
    NwRig rig;
    CNwThread &nw = rig.nw;
    Recorder rx, tcp, rtp;
    connect(&nw, &CNwThread::sgRtpReceive, &rx, &Recorder::hit, Qt::QueuedConnection);
    connect(&nw, &CNwThread::sgTcpConnect, &tcp, &Recorder::hit, Qt::QueuedConnection);
    connect(&nw, &CNwThread::sgRtpConnect, &rtp, &Recorder::hit, Qt::QueuedConnection);
    nw.start();

    // Upcalls for another session or channel have no effect.
    const QByteArray payload("stream");
    nw.tcpState(0, 1);
    nw.rtpReady(0, 4);
    nw.rtpReceived(0, 4, reinterpret_cast<const quint8 *>(payload.constData()), quint16(payload.size()));
    nw.rtpReceived(1, 5, reinterpret_cast<const quint8 *>(payload.constData()), quint16(payload.size()));
    QTest::qWait(100);
    char buf[64];
    QCOMPARE(nw.rtpRead(buf, sizeof buf), 0);
    QCOMPARE(rx.count + tcp.count + rtp.count, 0);

    // Channel 5 reaches the queue and is announced.
    nw.rtpReceived(0, 5, reinterpret_cast<const quint8 *>(payload.constData()), quint16(payload.size()));
    QTRY_COMPARE_WITH_TIMEOUT(rx.count, 1, StateWaitMs);
    QCOMPARE(nw.rtpRead(buf, sizeof buf), payload.size());
    QCOMPARE(QByteArray(buf, payload.size()), payload);

    // A state upcall for session 2 that changes nothing stays quiet.
    nw.tcpState(0, 2);
    nw.rtpReady(0, 5);
    QTest::qWait(100);
    QCOMPARE(tcp.count, 0);
    QCOMPARE(rtp.count, 0);
}

void TstLinkLocal::nwWithoutDriver()
{
    NwRig rig;
    CNwThread &nw = rig.nw;
    nw.start();
    QTest::qWait(200);
    QVERIFY(!nw.isTcpConnected());
    const QByteArray msg(16, 1);
    QCOMPARE(nw.tcpWrite(msg.constData(), quint16(msg.size())), 0);
    char buf[64];
    QCOMPARE(nw.tcpRead(buf, sizeof buf, 10), 0);
    QCOMPARE(nw.startRtp(0, 98, 1234), false);
    QCOMPARE(nw.startRtp(0xC0A80103, 98, 0), false);
    quint8 pt = 0;
    quint32 ssrc = 0;
    nw.openRtp(true);
    nw.rtpParams(&pt, &ssrc);
    QVERIFY(pt != 0);
    QVERIFY(ssrc != 0);
    QString text;
    QVERIFY(!nw.readMessage(text)); // no driver: nothing to report
}

QTEST_GUILESS_MAIN(TstLinkLocal)
#include "tst_linklocal.moc"
