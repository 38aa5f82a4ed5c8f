// Memory pools, list, byte FIFO, checksums, clocks and the root object.
#include "tests/harness/stackharness.h"

#include "link/stack/nwlist.h"
#include "link/stack/nwpool.h"

#include <QtTest>

using namespace harness;

// Checks the building blocks of the stack one by one, without a network: some tests call a pool or
// a function directly, others build a Rig, whose stack has fake devices and a fake host. Each test
// makes its own objects, so the order does not matter. The two clock tests do touch shared state,
// the installed clock, and put it back before they compare. The expected numbers are mostly worked
// out by hand, so they fix formats and rounding as well as behaviour.
class TstStackCore : public QObject
{
    Q_OBJECT
private slots:
    void poolAllocation()
    {
        static quint8 arena[256];
        NwPool p;
        p.setArena(arena, sizeof arena);
        QVERIFY(p.ok());
        // A request for 0 bytes moves nothing and returns the current top, which in an empty pool
        // is its base.
        void *top = p.alloc(0);
        QVERIFY(top == p.base());
        QCOMPARE(p.usedBytes(), 0u);
        void *a = p.alloc(10);
        QVERIFY(a);
        quint32 used = p.usedBytes();
        // Sizes are rounded up to a multiple of 4, so the 10 bytes asked for take at least 12.
        QVERIFY(used >= 10 && used % 4 == 0);
        void *b = p.alloc(16);
        QVERIFY(b);
        // Exactly the bytes left: refused, the last byte is never handed out.
        quint32 left = p.freeBytes();
        QVERIFY(!p.alloc(left));
        // A refusal leaves a lasting mark in ok(), which reset() clears further down. It does not
        // block the pool: the smaller request that follows still succeeds.
        QVERIFY(!p.ok());
        QVERIFY(p.alloc(left - 8));
        // Releasing an older block releases every newer one.
        p.release(a);
        QCOMPARE(p.usedBytes(), 0u);
        p.reset();
        QVERIFY(p.ok());
        // Fills a block with a pattern, gives it back and takes the same bytes again. They must
        // read as zero, so callers can rely on cleared memory even when it is reused.
        memset(p.alloc(32), 0xAB, 32);
        p.release(p.base());
        quint8 *z = static_cast<quint8 *>(p.alloc(32));
        for (int i = 0; i < 32; ++i)
            QCOMPARE(z[i], quint8(0));
    }

    void poolChoice()
    {
        Rig r;
        NwPool *p0 = r.stack->pool(0), *p1 = r.stack->pool(1), *p2 = r.stack->pool(2);
        QVERIFY(p0 != p1 && p1 != p2);
        QCOMPARE(p0->size(), 32768u);
        QCOMPARE(p2->size(), 16384u);
        // No module takes from pool 2.
        QCOMPARE(p2->usedBytes(), 0u);
        // An index past 2 means the pool with the most free bytes. The expression repeats that
        // rule, with >= so that a tie goes to the lower index.
        QVERIFY(r.stack->pool(3) == (p0->freeBytes() >= p1->freeBytes() && p0->freeBytes() >= p2->freeBytes() ? p0
                                     : p1->freeBytes() >= p2->freeBytes() ? p1 : p2));
        // Equal room: the lower index wins.
        quint32 target = qMin(qMin(p0->freeBytes(), p1->freeBytes()), p2->freeBytes()) - 64;
        for (NwPool *p : {p0, p1, p2})
            QVERIFY(p->alloc(p->freeBytes() - target));
        QCOMPARE(p0->freeBytes(), p1->freeBytes());
        QCOMPARE(p1->freeBytes(), p2->freeBytes());
        QVERIFY(r.stack->pool(3) == p0);
        // Taking 8 bytes from the chosen pool drops it behind the other two, so the choice moves
        // on to pool 1 and then to pool 2.
        p0->alloc(8);
        QVERIFY(r.stack->pool(3) == p1);
        p1->alloc(8);
        QVERIFY(r.stack->pool(7) == p2);
    }

    void twoStacksKeepTheirMemory()
    {
        Rig a;
        Rig b;
        QVERIFY(a.stack->pool(0) != b.stack->pool(0));
        QVERIFY(a.connect());
        nwDestroy(b.stack);
        // The Rig's pointer and the host's back pointer both named the destroyed stack, so both
        // are set again before the new one starts.
        b.stack = nwCreate(&b.host, &b.driver, &b.loop);
        b.host.stack = b.stack;
        b.stack->start();
        // The first stack's session survives the other's release.
        QVERIFY(a.stack->tcpSessions()->isConnected(0, 2));
        QCOMPARE(a.stack->tcpWriteMessage(0, 2, reinterpret_cast<const quint8 *>(hostMessage("abc").constData())), 1);
        QList<Parsed> out = a.takeSent();
        QCOMPARE(out.size(), 1);
        // On the wire the text is preceded by its length.
        QCOMPARE(out[0].payload, lengthPrefixed("abc"));
    }

    void list()
    {
        Rig r;
        NwList *l = NwList::create(r.stack->pool(1));
        QVERIFY(l);
        QVERIFY(l->isEmpty());
        // The nodes belong to the caller and the list merely links them, so they have to outlive
        // their membership. An unlinked node points to itself, which is what the check after
        // unlink() relies on.
        NwNode n[3];
        for (NwNode &x : n)
            NwList::initNode(&x);
        l->pushBack(&n[0]);
        l->pushBack(&n[1]);
        l->pushFront(&n[2]);
        // The order is now 2, 0, 1. Rotating forward gives 0, 1, 2 and rotating back restores 2,
        // 0, 1; both calls return the node they moved.
        QVERIFY(l->first() == &n[2] && l->last() == &n[1]);
        QVERIFY(l->rotateFirstToBack() == &n[2]);
        QVERIFY(l->first() == &n[0] && l->last() == &n[2]);
        QVERIFY(l->rotateLastToFront() == &n[2]);
        QVERIFY(l->first() == &n[2]);
        NwList::unlink(&n[0]);
        QVERIFY(n[0].next == &n[0]);
        QVERIFY(l->first()->next == &n[1]);
        // The first argument is the node to insert and the second its predecessor: 2, 1 becomes 2,
        // 1, 0.
        l->insertAfter(&n[0], &n[1]);
        QVERIFY(l->last() == &n[0]);
        l->clear();
        QVERIFY(l->isEmpty());
    }

    void fifo()
    {
        Rig r;
        NwFifo *f = NwFifo::create(r.stack->pool(1), r.stack->pool(0), 64, true);
        QVERIFY(f);
        QByteArray data(64, 'x');
        QVERIFY(f->write(data.constData(), 60));
        // A write is taken whole or not at all: 60 + 5 exceeds 64, and the fill level stays at 60.
        // The next 4 bytes fit exactly.
        QVERIFY(!f->write(data.constData(), 5));
        QCOMPARE(f->used(), quint16(60));
        QVERIFY(f->write(data.constData(), 4));
        QCOMPARE(f->free(), quint16(0));
        quint16 n = 100;
        // The count goes in and out: 100 are asked for, 64 were there, and 64 comes back.
        QVERIFY(f->discard(n));
        QCOMPARE(n, quint16(64));
        // Wrap-around with the send index.
        for (int round = 0; round < 50; ++round) {
            QByteArray in;
            for (int i = 0; i < 40; ++i)
                in.append(char(round * 7 + i));
            QVERIFY(f->write(in.constData(), 40));
            quint8 out[40];
            quint16 k = 25;
            f->readNext(out, k);
            QCOMPARE(k, quint16(25));
            QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 25), in.left(25));
            // Of the 25 bytes peeked, 10 are discarded and 15 remain taken. unpeek(100) asks for
            // more than that and stops at the read index, so the next peek starts at byte 10 of
            // the input.
            quint16 d = 10;
            f->discard(d);
            f->unpeek(100);
            QCOMPARE(f->taken(), quint16(0));
            k = 30;
            f->readNext(out, k);
            QCOMPARE(QByteArray(reinterpret_cast<char *>(out), 30), in.mid(10, 30));
            quint16 rest = 40;
            // read() starts at the read index, not the send index: the 30 bytes already peeked are
            // still delivered, and 40 is cut to 30.
            f->read(out, rest);
            QCOMPARE(rest, quint16(30));
            QCOMPARE(f->used(), quint16(0));
        }
        QVERIFY(f->write("\x01\x02\x03", 3));
        // The first byte is the high one. After clear() there are no two bytes to combine and the
        // result is 0.
        QCOMPARE(f->peekU16(), quint16(0x0102));
        f->clear();
        QCOMPARE(f->peekU16(), quint16(0));
    }

    void fifoUnpeekStopsAtReadIndex()
    {
        Rig r;
        NwFifo *f = NwFifo::create(r.stack->pool(1), r.stack->pool(0), 256, false);
        QByteArray d(200, 'a');
        QVERIFY(f->write(d.constData(), 200));
        quint8 buf[200];
        quint16 n = 100;
        f->readNext(buf, n);
        quint16 k = 60;
        f->discard(k);
        // 100 peeked less 60 discarded leaves 40 to give back. Going back the full 100 would reach
        // into discarded bytes; the 140 bytes readable afterwards (200 - 60) show that it did not.
        f->unpeek(100);
        QCOMPARE(f->taken(), quint16(0));
        n = 200;
        f->readNext(buf, n);
        QCOMPARE(n, quint16(140));
    }

    void checksums()
    {
        const QByteArray check("123456789");
        const quint8 *b = reinterpret_cast<const quint8 *>(check.constData());
        // CRC-16/USB is 0xB4C8; the stack keeps it with its bytes exchanged.
        QCOMPARE(nwCrc16Ffff(b, 9), quint16(0xC8B4));
        QCOMPARE(nwCrc16Xmodem(b, 9), quint16(0x31C3));
        QByteArray h = ipPacket(OwnIp, PeerIp, 17, QByteArray("odd"));
        // Summing a header together with its own correct checksum gives 0, so the same function
        // serves for making and for verifying it.
        QCOMPARE(nwChecksum(0, reinterpret_cast<const quint8 *>(h.constData()), 20), quint16(0));
        const quint8 odd[3] = {0x01, 0x02, 0x03};
        // An odd last byte counts as the high half of a word padded with zero: 0x0102 + 0x0300 =
        // 0x0402, complemented 0xFBFD.
        QCOMPARE(nwChecksum(0, odd, 3), quint16(~quint16(0x0102 + 0x0300)));
    }

    void srtt()
    {
        qint32 m = 0, d = 0;
        // Both state values are updated in place. From a start at zero a sample of 80 makes each
        // of them 80, and the result is 80 / 8 + 80 = 90.
        QCOMPARE(nwSrtt(80, m, d), quint32(10 + 80));
        QCOMPARE(m, 80);
        QCOMPARE(d, 80);
    }

    void timeOfDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<quint32>("high");
        QTest::addColumn<quint32>("low");
        // The high half is the second of the day modulo 65536. The low half is milliseconds times
        // 65.6, cut to a whole number: 999 gives 65534 and 500 gives 32800, not the 32768 of an
        // exact binary fraction.
        QTest::newRow("00:00:01.999") << QTime(0, 0, 1, 999) << 1u << 65534u;
        QTest::newRow("12:00:00.000") << QTime(12, 0, 0, 0) << 43200u << 0u;
        QTest::newRow("18:12:15.500") << QTime(18, 12, 15, 500) << 65535u << 32800u;
        QTest::newRow("18:12:16.000 wraps") << QTime(18, 12, 16, 0) << 0u << 0u;
        QTest::newRow("23:59:59.999") << QTime(23, 59, 59, 999) << quint32((86399) & 0xFFFF) << 65534u;
    }
    void timeOfDay()
    {
        QFETCH(QTime, time);
        QFETCH(quint32, high);
        QFETCH(quint32, low);
        QDateTime keep = clockNow();
        installClock(QDateTime(QDate(2026, 1, 2), time));
        quint32 t = nwTimeOfDay();
        // Restored before the comparisons, since a failing QCOMPARE leaves the function at once
        // and the fake time would stay for the tests after it.
        clockNow() = keep;
        QCOMPARE(t >> 16, high);
        QCOMPARE(t & 0xFFFF, low);
    }

    void ntpTime()
    {
        QDateTime keep = clockNow();
        installClock(QDateTime(QDate(2000, 3, 4), QTime(5, 6, 7, 500)));
        quint32 s, f;
        nwNtpTime(s, f);
        clockNow() = keep;
        // The seconds are built from fixed lengths, 2629743 for a month and 31556926 for a year
        // since 1900, with day 4 and month 3 used as they stand. Half a second is half of 2^32 in
        // the fraction.
        QCOMPARE(s, quint32(7 + 6 * 60 + 5 * 3600 + 4 * 86400u + 3 * 2629743u + 100u * 31556926u));
        QCOMPARE(f, 0x80000000u);
    }

    void statisticsKinds()
    {
        Rig r;
        quint8 buf[512] = {};
        // Starts at a value no call should leave, so that a length which was not written would
        // show.
        quint16 len = 99;
        QVERIFY(!r.stack->statistics(22, 0, buf, sizeof buf, &len));
        QCOMPARE(len, quint16(0));
        QVERIFY(r.stack->statistics(4, 0, buf, sizeof buf, &len));
        QCOMPARE(len, quint16(0));
        // Modules that do not exist answer true and nothing.
        QVERIFY(r.stack->statistics(13, 0, buf, sizeof buf, &len));
        QCOMPARE(len, quint16(0));
        QVERIFY(r.stack->statistics(15, 0, buf, sizeof buf, &len));
        QCOMPARE(len, quint16(0));
        QVERIFY(r.stack->statistics(17, 0, buf, sizeof buf, &len));
        QCOMPARE(len, quint16(0));
        // Never more than the room.
        QVERIFY(!r.stack->statistics(1, 0, buf, 31, &len));
        QCOMPARE(len, quint16(0));
        buf[0] = 2;
        // 60 bytes are refused and 61 accepted: a record that does not fit is not delivered in
        // part.
        QVERIFY(!r.stack->statistics(19, 0, buf, 60, &len));
        QVERIFY(r.stack->statistics(19, 0, buf, 61, &len));
        QCOMPARE(len, quint16(61));
        QCOMPARE(buf[0], quint8(2));
    }

    void noDriverStillStarts()
    {
        Rig r(false);
        r.stack->loopStatus();
        r.stack->driverStatus();
        QVERIFY(r.stack->eth() && r.stack->tcpSessions());
        QCOMPARE(int(r.stack->driverLinkUp()), 0);
        // Ping of the own address goes through the loop device and back.
        QByteArray echo = QByteArray::fromHex("0800000012340001") + QByteArray("ping");
        QByteArray f = ethFrame(QByteArray::fromHex("021a7c440000"), PeerMac, 0x0800, ipPacket(PeerIp, OwnIp, 1, echo));
        r.loop.rx << f;
        r.stack->loopRead();
        // The fixed MAC without a driver; the answer goes to the driver (absent) and fails.
        QCOMPARE(r.stack->eth()->counter(NwEth::FramesReceived), 1u);
        QCOMPARE(r.stack->eth()->counter(NwEth::SendFailures), 1u);
        // Messages are counted even when nothing can be written.
        QCOMPARE(r.stack->tcpWriteMessage(0, 2, reinterpret_cast<const quint8 *>(hostMessage("x").constData())), 0);
        QCOMPARE(r.stack->counter(NwSessionMsgSent), 1u);
        QCOMPARE(r.stack->counter(NwSessionBytesSent), 1u);
    }

    void ticksIdleWhileDown()
    {
        // connect() is not called on this Rig, so both ticks must pass without putting a frame on
        // the driver.
        Rig r;
        r.stack->slowTick();
        r.stack->fastTick();
        QVERIFY(r.driver.written.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstStackCore)
#include "tst_stackcore.moc"
