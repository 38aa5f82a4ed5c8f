// The RTP stream channel against a plain UDP peer on loopback: the sender
// report's layout and period, no data before the peer's report, what is
// ignored (wrong SSRC, version, payload type, sender, over-long datagrams),
// duplicate and gap counting, every frame delivered or counted lost once
// (also in a seeded bursty stream whose losses are known, and in one with
// copies and frames that come far behind), and the session's stop and
// renewal.

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QUdpSocket>

#include "link/tnetrtpthread.h"
#include "tests/harness/patience.h"
#include "rtpstreams.h"

namespace {

quint32 be32(const QByteArray &d, int at)
{
    return quint32(quint8(d[at])) << 24 | quint32(quint8(d[at + 1])) << 16 | quint32(quint8(d[at + 2])) << 8
           | quint32(quint8(d[at + 3]));
}

void putBe32(QByteArray &d, int at, quint32 v)
{
    d[at] = char(v >> 24);
    d[at + 1] = char(v >> 16);
    d[at + 2] = char(v >> 8);
    d[at + 3] = char(v);
}

// The peer's time of day when it sent the packet numbered `seq`, sending one
// a millisecond: a packet that comes late carries the time of its number.
quint32 sentAt(int seq)
{
    static const quint32 start = rtpTimeOfDay();
    return start + quint32(qint64(seq) * 65536 / 1000);
}

QByteArray rtp(quint16 seq, quint32 ssrc, const QByteArray &payload, quint8 pt = 101, quint8 first = 0x80)
{
    QByteArray p(12, 0);
    p[0] = char(first);
    p[1] = char(pt);
    p[2] = char(seq >> 8);
    p[3] = char(seq);
    putBe32(p, 4, sentAt(seq));
    putBe32(p, 8, ssrc);
    return p + payload;
}

QByteArray rtcp(quint8 type, quint32 ssrc, quint8 first = 0x80)
{
    QByteArray r(8, 0);
    r[0] = char(first);
    r[1] = char(type);
    r[3] = 1;
    putBe32(r, 4, ssrc);
    return r;
}

// The peer's socket: collects the terminal's reports.
struct Peer
{
    QUdpSocket sock;
    QList<QByteArray> reports;
    QHostAddress from;
    quint16 fromPort = 0;
    void collect()
    {
        while (sock.hasPendingDatagrams()) {
            QByteArray d(int(sock.pendingDatagramSize()), 0);
            sock.readDatagram(d.data(), d.size(), &from, &fromPort);
            reports.append(d);
        }
    }
    bool waitReports(int n, int ms)
    {
        return QTest::qWaitFor([&] { collect(); return reports.size() >= n; }, ms);
    }
    void send(const QByteArray &d) { sock.writeDatagram(d, QHostAddress::LocalHost, fromPort); }
};

QList<QByteArray> readAll(TNetRtpThread &t)
{
    QList<QByteArray> out;
    QByteArray buf(1536, 0);
    for (;;) {
        const int n = t.read(5, buf.data(), buf.size());
        if (n <= 0)
            break;
        out.append(buf.left(n));
    }
    return out;
}

// A running channel thread with channel 5 connected to a peer on loopback;
// the thread ends with it.
struct Connected
{
    TNetRtpThread t{QStringLiteral("127.0.0.1"), 0};
    Peer peer;
    quint32 own = 0;

    bool connect(quint32 peerSsrc)
    {
        t.start();
        if (!QTest::qWaitFor([&] { return t.boundPort() != 0; }, StateWaitMs) || !t.addChannel(5, 101))
            return false;
        t.localParams(5, nullptr, &own);
        if (!peer.sock.bind(QHostAddress(QHostAddress::LocalHost), 0)
            || !t.startChannel(5, QStringLiteral("127.0.0.1"), peerSsrc, peer.sock.localPort(), 96)
            || !peer.waitReports(1, StateWaitMs)) // tells the peer where to send
            return false;
        peer.send(rtcp(201, own));
        return QTest::qWaitFor([&] { return t.isConnected(5); }, StateWaitMs);
    }
    ~Connected()
    {
        t.quit();
        t.wait(5000);
    }
};

// What the kernel holds for the channel thread's socket on loopback: the
// bytes not read yet and the datagrams dropped for want of room (from
// /proc/net/udp); -1 each where the socket is not listed.
struct SocketQueue
{
    qint64 queued = -1;
    qint64 drops = -1;
};

SocketQueue socketQueue(quint16 port)
{
    QFile file(QStringLiteral("/proc/net/udp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray ending = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 13 || !f.at(1).endsWith(ending))
            continue;
        const QList<QByteArray> queues = f.at(4).split(':');
        if (queues.size() == 2)
            return {queues.at(1).toLongLong(nullptr, 16), f.at(12).toLongLong()};
    }
    return {};
}

// Sends a stream's datagrams to the channel thread in bursts of 16, each once
// the thread has read the one before: however busy the machine, the socket's
// buffer never overflows (a datagram dropped there is a number the thread
// can never know of, neither taken nor counted).
void sendPaced(Connected &c, const QList<QByteArray> &datagrams)
{
    const quint16 port = c.t.boundPort();
    for (int i = 0; i < datagrams.size(); ++i) {
        if (i % 16 == 0 && i > 0) {
            if (socketQueue(port).queued < 0)
                QThread::usleep(2000); // not listed: a pause the thread keeps up with
            else
                QTest::qWaitFor([&] { return socketQueue(port).queued == 0; }, StateWaitMs);
        }
        c.peer.send(datagrams.at(i));
    }
}

QStringList messages(TNetRtpThread &t)
{
    QStringList l;
    QString s;
    while (t.readMessage(5, s))
        l.append(s);
    return l;
}

} // namespace

class TstRtpChannel : public QObject
{
    Q_OBJECT

private slots:
    void session();
    void freshSessionEachAdd();
    void refusedStarts();
    void sequenceFromZeroReordered();
    void lossesCountedOnce();
    void restartAndOutage();
    void generatedBurstyStream();
    void farBehindDeliveredOnce();
    void gapsCountedAtStop();
    void framesQueuedAtStopKept();
};

void TstRtpChannel::session()
{
    TNetRtpThread t(QStringLiteral("127.0.0.1"), 0);
    t.start(QThread::HighPriority);
    QVERIFY(QTest::qWaitFor([&] { return t.boundPort() != 0; }, StateWaitMs));
    QVERIFY(t.addChannel(5, 101));
    quint8 pt = 0;
    quint32 own = 0;
    t.localParams(5, &pt, &own);
    QCOMPARE(int(pt), 101);
    QVERIFY(own != 0);

    Peer peer;
    QVERIFY(peer.sock.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint32 peerSsrc = 0xC0FFEE01;
    QVERIFY(t.startChannel(5, QStringLiteral("127.0.0.1"), peerSsrc, peer.sock.localPort(), 96));

    // A report at once, then about every second.
    QVERIFY(peer.waitReports(1, StateWaitMs));
    QElapsedTimer clock;
    clock.start();
    const QByteArray sr = peer.reports.first();
    QCOMPARE(sr.size(), 52);
    QCOMPARE(quint8(sr[0]), quint8(0x81));
    QCOMPARE(quint8(sr[1]), quint8(200));
    QCOMPARE(int(quint8(sr[2]) << 8 | quint8(sr[3])), 12);
    QCOMPARE(be32(sr, 4), peerSsrc);
    QCOMPARE(be32(sr, 28), own);
    QCOMPARE(be32(sr, 32), 0u); // fraction and cumulative lost
    QCOMPARE(be32(sr, 36), 0u); // extended highest sequence
    QCOMPARE(be32(sr, 44), 0u); // LSR
    QCOMPARE(be32(sr, 48), 0u); // DLSR
    QCOMPARE(peer.fromPort, t.boundPort());
    QVERIFY(peer.waitReports(3, StateWaitMs));
    QVERIFY(clock.elapsed() >= 1500); // not a burst: two more took two periods

    // No data before the peer's report.
    peer.send(rtp(1, own, "early"));
    QTest::qWait(150);
    QVERIFY(!t.isConnected(5));
    QCOMPARE(readAll(t).size(), 0);

    // Reports that do not count: wrong SSRC, wrong version, another sender.
    peer.send(rtcp(201, own + 1));
    peer.send(rtcp(201, own, 0x40));
    QUdpSocket stranger;
    QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
    stranger.writeDatagram(rtcp(201, own), QHostAddress::LocalHost, t.boundPort());
    QTest::qWait(200);
    QVERIFY(!t.isConnected(5));

    // The peer's receiver report connects the session.
    peer.send(rtcp(201, own));
    QVERIFY(QTest::qWaitFor([&] { return t.isConnected(5); }, StateWaitMs));
    QVERIFY(QTest::qWaitFor([&] { return messages(t).filter(QStringLiteral("RTP->Открыто соединение c контроллером")).size() == 1; }, StateWaitMs));

    // Delivery and what is ignored.
    peer.send(rtp(1, own, "hello"));
    peer.send(rtp(2, own, "bad type", 100));              // counted, not delivered
    peer.send(rtp(2, own, "duplicate"));                  // counted, not delivered
    peer.send(rtp(5, own, "after gap"));                  // two lost
    peer.send(rtp(6, own + 1, "wrong ssrc"));
    peer.send(rtp(6, own, "version 1", 101, 0x40));
    peer.send(rtp(6, own, "extension", 101, 0x90));
    peer.send(rtp(6, own, "csrc", 101, 0x81));
    peer.send(rtp(6, own, QByteArray()));                 // 12 bytes: nothing to deliver
    peer.send(rtp(7, own, QByteArray(600 - 12, 'L')));    // over-long: dropped whole
    stranger.writeDatagram(rtp(8, own, "stranger"), QHostAddress::LocalHost, t.boundPort());
    peer.send(rtp(9, own, "x"));                          // 13 bytes: one delivered
    QList<QByteArray> got;
    QVERIFY(QTest::qWaitFor([&] { got += readAll(t); return got.size() >= 3; }, StateWaitMs));
    QTest::qWait(200);
    got += readAll(t);
    QCOMPARE(got, (QList<QByteArray>{"hello", "after gap", "x"}));

    // The counts show in the next report: highest 9 (the empty packet with
    // 6 counted, the dropped ones not); 3, 4, 7 and 8 missing, the repeat
    // of 2 making up for one of them: expected 9, received 6, lost 3.
    peer.reports.clear();
    QVERIFY(QTest::qWaitFor([&] { peer.collect(); return !peer.reports.isEmpty() && be32(peer.reports.last(), 36) == 9; }, StateWaitMs));
    const QByteArray counted = peer.reports.last();
    QCOMPARE(be32(counted, 32) & 0x7FFFFF, 3u);

    // The peer's sender report is echoed in LSR, DLSR follows.
    QByteArray psr(28, 0);
    psr[0] = char(0x80);
    psr[1] = char(200);
    psr[3] = 6;
    putBe32(psr, 4, own);
    putBe32(psr, 8, 0x11223344);
    putBe32(psr, 12, 0x55667788);
    peer.send(psr);
    peer.reports.clear();
    QVERIFY(QTest::qWaitFor([&] { peer.collect(); return !peer.reports.isEmpty() && be32(peer.reports.last(), 44) != 0; }, StateWaitMs));
    QCOMPARE(be32(peer.reports.last(), 44), 0x33445566u);

    // Stop: disconnected, reports end, a new start needs its values again.
    t.stopChannel(5);
    QVERIFY(!t.isConnected(5));
    QVERIFY(messages(t).filter(QStringLiteral("RTP->Закрыто соединение с контроллером")).size() == 1);
    QTest::qWait(100);
    peer.collect();
    peer.reports.clear();
    QTest::qWait(1500);
    peer.collect();
    QCOMPARE(peer.reports.size(), 0);
    peer.send(rtp(10, own, "after stop"));
    QTest::qWait(100);
    QCOMPARE(readAll(t).size(), 0);

    t.deleteChannel(5);
    t.localParams(5, &pt, &own);
    QCOMPARE(own, 0u);
    t.quit();
    QVERIFY(t.wait(5000));
}

void TstRtpChannel::sequenceFromZeroReordered()
{
    // The peer's numbering starts at 0 and two packets swap places on the
    // way: all are delivered, nothing counts as lost.
    Connected c;
    QVERIFY(c.connect(0xC0FFEE02));
    TNetRtpThread &t = c.t;
    Peer &peer = c.peer;
    const quint32 own = c.own;

    peer.send(rtp(0, own, "zero"));
    peer.send(rtp(2, own, "two"));
    peer.send(rtp(1, own, "one"));
    peer.send(rtp(3, own, "three"));
    QList<QByteArray> got;
    QVERIFY(QTest::qWaitFor([&] { got += readAll(t); return got.size() >= 4; }, StateWaitMs));
    QCOMPARE(got, (QList<QByteArray>{"zero", "two", "one", "three"}));

    peer.reports.clear();
    QVERIFY(QTest::qWaitFor([&] { peer.collect(); return !peer.reports.isEmpty() && be32(peer.reports.last(), 36) == 3; }, StateWaitMs));
    QCOMPARE(be32(peer.reports.last(), 32), 0u); // fraction and cumulative lost
    QCOMPARE(be32(peer.reports.last(), 36), 3u); // no cycle counted for the late 1
    QCOMPARE(t.takeLosses(5).size(), 0);
    t.stopChannel(5);
    t.deleteChannel(5);
}

void TstRtpChannel::lossesCountedOnce()
{
    // Trace frames: a late one, a repeat, two that never come, and three the
    // terminal refuses (an extension, a CSRC list, a wrong payload type).
    // Each frame sent is delivered or in exactly one loss, named by its
    // module; the lost ones by the frames around them.
    Connected c;
    QVERIFY(c.connect(0xC0FFEE03));
    const QByteArray frame("\x19\x00trace frame", 13); // module 25, little-endian
    QList<int> seqs{1, 2, 4, 3, 5, 7, 8, 8, 10};
    for (int n = 11; n <= 40; ++n)
        seqs << n;
    for (int n : seqs) {
        const quint8 first = n == 31 ? 0x90 : n == 32 ? 0x81 : 0x80;
        QByteArray payload = frame;
        if (n == 31) // an extension header of one word in front of the payload
            payload = QByteArray("\xBE\xDE\x00\x01\x00\x00\x00\x00", 8) + frame;
        else if (n == 32) // one CSRC
            payload = QByteArray("\x00\x00\x00\x07", 4) + frame;
        c.peer.send(rtp(quint16(n), c.own, payload, n == 33 ? 100 : 101, first));
    }
    QMap<int, quint32> lost; // reason << 16 | head -> count
    int got = 0;
    const auto collect = [&] {
        got += readAll(c.t).size();
        for (const TRtpLoss &l : c.t.takeLosses(5))
            lost[l.reason << 16 | l.head] += l.count;
    };
    const QMap<int, quint32> expected{{TRtpLoss::Missing << 16 | 25, 2}, {TRtpLoss::Refused << 16 | 25, 3}};
    QVERIFY(QTest::qWaitFor([&] { collect(); return got == 35 && lost == expected; }, StateWaitMs));
    // Nothing more comes of them.
    QTest::qWait(3 * TRtpLossTracker::ReorderMs);
    collect();
    QCOMPARE(got, 35);
    QCOMPARE(lost, expected);
}

namespace {
// Trace frames numbered `from` to `to`, stamped with the time `at` + (n -
// from) ms, as the peer sends them.
void sendFrames(Connected &c, int from, int to, int at)
{
    QList<QByteArray> datagrams;
    for (int n = from; n <= to; ++n) {
        QByteArray p = rtp(quint16(n), c.own, QByteArray("\x19\x00", 2) + QByteArray::number(n));
        putBe32(p, 4, sentAt(at + n - from));
        datagrams << p;
    }
    sendPaced(c, datagrams);
}
} // namespace

void TstRtpChannel::restartAndOutage()
{
    // The peer restarts its numbering 19,700 ahead and later 250 behind with
    // its time going on, then its packets stop coming for 5,000 numbers (the
    // time moves with them) and the first two after that swap places. The
    // first packet of each jump waits for the next to confirm it, then both
    // are delivered: every frame is delivered, in the order it came, only
    // the 5,000 are lost.
    Connected c;
    QVERIFY(c.connect(0xC0FFEE04));
    QList<QByteArray> got;
    const auto delivered = [&](int n) {
        return QTest::qWaitFor([&] { got += readAll(c.t); return got.size() >= n; }, StateWaitMs);
    };
    sendFrames(c, 1, 100, 0);
    QVERIFY(delivered(100));
    sendFrames(c, 19800, 19900, 100); // restart far ahead
    QVERIFY(delivered(201));
    sendFrames(c, 19650, 19750, 201); // restart below, beyond reordering
    QVERIFY(delivered(302));
    // 19751 to 24750 are never sent; 24751 and 24752 swap places.
    QByteArray a = rtp(24751, c.own, QByteArray("\x19\x00", 2) + "24751");
    QByteArray b = rtp(24752, c.own, QByteArray("\x19\x00", 2) + "24752");
    putBe32(a, 4, sentAt(302 + 5000));
    putBe32(b, 4, sentAt(302 + 5001));
    c.peer.send(b);
    c.peer.send(a);
    sendFrames(c, 24753, 24800, 302 + 5002);
    QVERIFY(delivered(352));
    QMap<int, quint32> lost; // reason << 16 | head -> count
    const QMap<int, quint32> expected{{TRtpLoss::Missing << 16 | 25, 5000}};
    QVERIFY(QTest::qWaitFor([&] {
        for (const TRtpLoss &l : c.t.takeLosses(5))
            lost[l.reason << 16 | l.head] += l.count;
        return lost == expected;
    }, StateWaitMs));
    QTest::qWait(3 * TRtpLossTracker::ReorderMs);
    got += readAll(c.t);
    for (const TRtpLoss &l : c.t.takeLosses(5))
        lost[l.reason << 16 | l.head] += l.count;
    QCOMPARE(lost, expected);
    QCOMPARE(got.size(), 352);
    QCOMPARE(got.at(100), QByteArray("\x19\x00" "19800", 7));
    QCOMPARE(got.at(201), QByteArray("\x19\x00" "19650", 7));
    QCOMPARE(got.at(302), QByteArray("\x19\x00" "24752", 7));
    QCOMPARE(got.at(303), QByteArray("\x19\x00" "24751", 7));
}

void TstRtpChannel::generatedBurstyStream()
{
    // A seeded stream of trace frames with its truth known: bursts sent back
    // to back with their tails lost, changes of pace, single losses and
    // runs, late frames and repeats, a restarted numbering and outages.
    // Every number is delivered once or counted missing once, the frames
    // lost among them. A gap waits ReorderMs by the arrival clock, so a frame
    // that this machine sends or takes later than that is counted rather
    // than delivered: how many depends on how busy the machine is, and the
    // exact count for such a stream is the tracker test's, on a clock of its
    // own.
    rtpstreams::Profile profile;
    profile.bursts = profile.paceChanges = profile.restarts = profile.outages = true;
    const rtpstreams::Stream s = rtpstreams::generate(profile, 17);
    QVERIFY(s.lost > 0);
    Connected c;
    QVERIFY(c.connect(0xC0FFEE07));
    QList<QByteArray> datagrams;
    for (const rtpstreams::Arrival &a : s.arrivals) {
        QByteArray p = rtp(a.seq, c.own, QByteArray("\x19\x00", 2) + QByteArray::number(datagrams.size()));
        putBe32(p, 4, a.ts);
        datagrams << p;
    }
    sendPaced(c, datagrams);
    int got = 0;
    QMap<int, quint32> lost; // reason << 16 | head -> count
    const auto collect = [&] {
        got += readAll(c.t).size();
        for (const TRtpLoss &l : c.t.takeLosses(5))
            lost[l.reason << 16 | l.head] += l.count;
    };
    const int key = TRtpLoss::Missing << 16 | 25;
    QVERIFY2(QTest::qWaitFor([&] { collect(); return got + int(lost.value(key)) >= s.distinct + s.lost; },
                             StateWaitMs),
             qPrintable(QStringLiteral("%1 delivered, %2 missing of %3 and %4 lost; %5 dropped by the socket")
                            .arg(got).arg(lost.value(key)).arg(s.distinct).arg(s.lost)
                            .arg(socketQueue(c.t.boundPort()).drops)));
    QTest::qWait(3 * TRtpLossTracker::ReorderMs);
    collect();
    QCOMPARE(lost.keys(), QList<int>{key});
    QVERIFY2(int(lost.value(key)) >= s.lost, qPrintable(QStringLiteral("%1 missing, %2 lost").arg(lost.value(key)).arg(s.lost)));
    QCOMPARE(got + int(lost.value(key)), s.distinct + s.lost);
}

void TstRtpChannel::farBehindDeliveredOnce()
{
    // A seeded stream of trace frames, one a millisecond, with losses, late
    // frames and repeats, copies of frames that come again 101 to 1,000
    // numbers late and frames held up that long. No frame is delivered
    // twice; every frame is delivered, or (when it came that late) counted
    // missing, as are the frames lost. Frames this machine sends or takes
    // more than ReorderMs late are counted too (see generatedBurstyStream):
    // the tracker test holds the count to the frames that came far late.
    rtpstreams::Profile profile;
    profile.paceUs = 1000;
    profile.staleCopiesPerMille = 30;
    profile.heldUpPerMille = 30;
    const rtpstreams::Stream s = rtpstreams::generate(profile, 39);
    QSet<int> seen;
    int top = -1;
    int copies = 0;
    for (const rtpstreams::Arrival &a : s.arrivals) {
        copies += seen.contains(a.id) && a.id < top - 100;
        seen.insert(a.id);
        top = qMax(top, a.id);
    }
    QVERIFY(copies >= 3 && s.farLate >= 3);
    Connected c;
    QVERIFY(c.connect(0xC0FFEE08));
    QList<QByteArray> datagrams;
    for (const rtpstreams::Arrival &a : s.arrivals) {
        QByteArray p = rtp(a.seq, c.own, QByteArray("\x19\x00", 2) + QByteArray::number(a.id));
        putBe32(p, 4, a.ts);
        datagrams << p;
    }
    sendPaced(c, datagrams);
    QList<QByteArray> got;
    int missing = 0;
    int other = 0;
    const auto collect = [&] {
        got += readAll(c.t);
        for (const TRtpLoss &l : c.t.takeLosses(5))
            (l.reason == TRtpLoss::Missing && l.head == 25 ? missing : other) += int(l.count);
    };
    // Every number sent is delivered or counted (more only when one is
    // delivered twice, or counted too).
    QVERIFY2(QTest::qWaitFor([&] { collect(); return got.size() + missing >= s.distinct + s.lost; }, StateWaitMs),
             qPrintable(QStringLiteral("%1 delivered, %2 missing of %3 and %4 lost; %5 dropped by the socket")
                            .arg(got.size()).arg(missing).arg(s.distinct).arg(s.lost)
                            .arg(socketQueue(c.t.boundPort()).drops)));
    QTest::qWait(3 * TRtpLossTracker::ReorderMs);
    collect();
    QCOMPARE(QSet<QByteArray>(got.begin(), got.end()).size(), got.size());
    QCOMPARE(other, 0);
    QVERIFY2(missing >= s.lost,
             qPrintable(QStringLiteral("%1 missing, %2 lost, %3 held up").arg(missing).arg(s.lost).arg(s.farLate)));
    QCOMPARE(got.size() + missing, s.distinct + s.lost);
}

void TstRtpChannel::gapsCountedAtStop()
{
    // Frames 3 and 5 are missing when the session stops: no later packet
    // and no timer will count them, the stop does, once.
    Connected c;
    QVERIFY(c.connect(0xC0FFEE05));
    const QByteArray frame("\x19\x00trace frame", 13);
    for (int n : {1, 2, 4, 6})
        c.peer.send(rtp(quint16(n), c.own, frame));
    QList<QByteArray> got;
    QVERIFY(QTest::qWaitFor([&] { got += readAll(c.t); return got.size() >= 4; }, StateWaitMs));
    c.t.stopChannel(5);
    QVERIFY(!c.t.isConnected(5));
    const QList<TRtpLoss> losses = c.t.takeLosses(5);
    QCOMPARE(losses.size(), 1);
    QCOMPARE(int(losses.first().reason), int(TRtpLoss::Missing));
    QCOMPARE(int(losses.first().head), 25);
    QCOMPARE(losses.first().count, 2u);
    QTest::qWait(2 * TRtpLossTracker::ReorderMs);
    QCOMPARE(c.t.takeLosses(5).size(), 0);
    c.t.deleteChannel(5);
}

void TstRtpChannel::framesQueuedAtStopKept()
{
    // Frames received but not yet read when the session stops are still
    // there for the reader: each frame that arrived is passed on.
    Connected c;
    QVERIFY(c.connect(0xC0FFEE06));
    int queued = 0;
    QObject counter;
    QObject::connect(&c.t, &TNetRtpThread::sgReceive, &counter, [&] { ++queued; }, Qt::QueuedConnection);
    const QByteArray frame("\x19\x00trace frame", 13);
    for (int n : {1, 2, 3})
        c.peer.send(rtp(quint16(n), c.own, frame));
    QTRY_VERIFY(queued >= 3);
    c.t.stopChannel(5);
    QVERIFY(!c.t.isConnected(5));
    QCOMPARE(readAll(c.t).size(), 3);
    QCOMPARE(c.t.takeLosses(5).size(), 0);
    c.t.deleteChannel(5);
}

void TstRtpChannel::freshSessionEachAdd()
{
    TNetRtpThread t(QStringLiteral("127.0.0.1"), 0);
    t.start();
    quint32 seen[5];
    for (quint32 &s : seen) {
        QVERIFY(t.addChannel(5, 101));
        t.localParams(5, nullptr, &s);
        QVERIFY(s != 0);
    }
    for (int i = 1; i < 5; ++i)
        QVERIFY(seen[i] != seen[i - 1]);
    t.quit();
    QVERIFY(t.wait(5000));
}

void TstRtpChannel::refusedStarts()
{
    TNetRtpThread t(QStringLiteral("127.0.0.1"), 0);
    t.start();
    QVERIFY(!t.startChannel(5, QStringLiteral("127.0.0.1"), 1, 4000, 96)); // no session
    QVERIFY(t.addChannel(5, 101));
    QVERIFY(!t.startChannel(5, QStringLiteral("127.0.0.1"), 0, 4000, 96));
    QVERIFY(!t.startChannel(5, QString(), 1, 4000, 96));
    QVERIFY(!t.startChannel(5, QStringLiteral("not an address"), 1, 4000, 96));
    QVERIFY(!t.isConnected(5));
    // A stop of a session that was never started returns at once.
    t.stopChannel(5);
    t.deleteChannel(5);
    t.quit();
    QVERIFY(t.wait(5000));
    // Polls of a thread that no longer runs end by their time limit.
    QVERIFY(!t.addChannel(5, 101));
}

QTEST_GUILESS_MAIN(TstRtpChannel)
#include "tst_rtpchannel.moc"
