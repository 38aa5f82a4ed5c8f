// Which RTP packets never arrived: sequences as they come off the wire, each
// packet with its number and the sender's time of day, with the packets taken
// and the exact number of losses each must report: late packets within the
// reorder window, repeats, the 16-bit wrap, an outage and a restarted
// numbering told apart by the time, midnight, and senders whose time tells
// nothing.

#include <QTest>

#include "link/trtplosstracker.h"

using Seqs = QList<int>;
struct Pkt
{
    int seq;
    qint64 ms; // the sender's time of day when it sent the packet
};
using Pkts = QList<Pkt>;
Q_DECLARE_METATYPE(Pkts)

namespace {
const quint16 Trace = 25;
const quint16 Scope = 26;
const qint64 T0 = 10000;           // ten seconds past midnight
const qint64 Midnight = 86400000;  // the next one

// The 16.16 time of day of `ms` after the midnight before T0.
quint32 stamp(qint64 ms)
{
    ms %= Midnight;
    return quint32(quint64(ms / 1000) * 65536u + quint64(ms % 1000) * 65536u / 1000u);
}

// a to b.
Seqs run(int a, int b)
{
    Seqs s;
    for (int i = a; i <= b; ++i)
        s << i;
    return s;
}

// Numbers a to b (16-bit, so past 65535 they wrap) sent one a millisecond
// from `at` on.
Pkts sent(int a, int b, qint64 at)
{
    Pkts p;
    for (int i = a; i <= b; ++i)
        p << Pkt{i & 0xFFFF, at + (i - a)};
    return p;
}

// One numbering sent one a millisecond in the order of its numbers and
// arriving in the order given: each packet stamped with its number's time.
Pkts numbered(const Seqs &arrival)
{
    Pkts p;
    qint64 ext = arrival.value(0);
    for (int n : arrival) {
        ext += qint16(quint16(n) - quint16(ext));
        p << Pkt{n, T0 + ext};
    }
    return p;
}

// A sender that stamps no time.
Pkts unstamped(const Seqs &arrival)
{
    Pkts p;
    for (int n : arrival)
        p << Pkt{n, 0};
    return p;
}

quint32 total(const QMap<quint16, quint32> &m)
{
    quint32 n = 0;
    for (quint32 v : m)
        n += v;
    return n;
}
} // namespace

class TstRtpLossTracker : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void elapsedOverTheDay_data();
    void elapsedOverTheDay();
    void gapsWaitReorderTime();
    void flushCountsWaitingGaps();
    void namedByNeighbours_data();
    void namedByNeighbours();
    void countsTakenOnce();
};

void TstRtpLossTracker::sequences_data()
{
    QTest::addColumn<Pkts>("in");
    QTest::addColumn<Seqs>("taken");
    // Lost as soon as the packets have come (past the window of numbers),
    // and in all once the reorder time has passed too.
    QTest::addColumn<int>("lostAtOnce");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("dropped");

    QTest::newRow("in order") << numbered(run(1, 40)) << run(1, 40) << 0 << 0 << 0;
    QTest::newRow("late, repeat, two lost")
        << numbered(Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 30)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 30))
        << 0 << 2 << 0;
    QTest::newRow("... the window passed")
        << numbered(Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 60)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 60))
        << 2 << 2 << 0;
    QTest::newRow("repeat does not hide a loss")
        << numbered(Seqs{1, 2, 2, 4} + run(5, 25)) << (Seqs{1, 2, 4} + run(5, 25)) << 0 << 1 << 0;
    QTest::newRow("repeat of an older one") << numbered(Seqs{1, 2, 3, 1, 2, 4}) << Seqs{1, 2, 3, 4} << 0 << 0 << 0;
    QTest::newRow("late at the window's edge")
        << numbered(run(1, 5) + run(7, 37) + Seqs{6}) << (run(1, 5) + run(7, 37) + Seqs{6}) << 0 << 0 << 0;
    QTest::newRow("late past the window")
        << numbered(run(1, 5) + run(7, 38) + Seqs{6}) << (run(1, 5) + run(7, 38)) << 1 << 1 << 0;
    QTest::newRow("trailing gap") << numbered(Seqs{1, 2, 3, 7}) << Seqs{1, 2, 3, 7} << 0 << 3 << 0;
    QTest::newRow("jump beyond the window") << numbered(Seqs{1, 40}) << Seqs{1, 40} << 7 << 38 << 0;
    QTest::newRow("... a late one inside it") << numbered(Seqs{1, 40, 20, 5}) << Seqs{1, 40, 20} << 7 << 37 << 0;
    QTest::newRow("wrap") << numbered(run(65530, 65535) + Seqs{0, 2, 1, 3})
                          << (run(65530, 65535) + Seqs{0, 2, 1, 3}) << 0 << 0 << 0;
    QTest::newRow("wrap, one lost on each side")
        << numbered(Seqs{65533, 65535, 0, 1, 3, 4}) << Seqs{65533, 65535, 0, 1, 3, 4} << 0 << 2 << 0;
    QTest::newRow("wrap, late from before it")
        << numbered(Seqs{65534, 0, 1, 65535, 65535, 2}) << Seqs{65534, 0, 1, 65535, 2} << 0 << 0 << 0;
    QTest::newRow("wrap, the gap across it")
        << numbered(Seqs{65500} + run(0, 40)) << (Seqs{65500} + run(0, 40)) << 35 << 35 << 0;
    QTest::newRow("overtaken first packet") << numbered(Seqs{5, 3, 6, 4}) << Seqs{5, 3, 6, 4} << 0 << 0 << 0;
    QTest::newRow("overtaken first, one between lost")
        << numbered(Seqs{5, 3, 6, 7}) << Seqs{5, 3, 6, 7} << 0 << 1 << 0;
    // Counted lost when the window passed it; coming after all, it is no
    // second loss.
    QTest::newRow("far behind, long counted") << numbered(run(1, 49) + run(51, 200) + Seqs{50, 201})
                                              << (run(1, 49) + run(51, 201)) << 1 << 1 << 0;

    // An outage: the numbers and the time jump together. The packets after
    // it are taken from the first on, the numbers skipped are lost once.
    QTest::newRow("outage, far ahead") << sent(1, 400, T0) + sent(5401, 5450, T0 + 5400)
                                       << run(1, 400) + run(5401, 5450) << 5000 << 5000 << 0;
    QTest::newRow("outage, first two not consecutive")
        << sent(1, 400, T0) + Pkts{{5401, T0 + 5400}, {5403, T0 + 5402}, {5402, T0 + 5401}}
               + sent(5404, 5450, T0 + 5403)
        << run(1, 400) + Seqs{5401, 5403, 5402} + run(5404, 5450) << 5000 << 5000 << 0;
    QTest::newRow("outage, one more lost behind it")
        << sent(1, 400, T0) + Pkts{{5401, T0 + 5400}} + sent(5403, 5450, T0 + 5402)
        << run(1, 400) + Seqs{5401} + run(5403, 5450) << 5001 << 5001 << 0;
    QTest::newRow("outage, an ordinary distance") << sent(1, 400, T0) + sent(1401, 1450, T0 + 1400)
                                                  << run(1, 400) + run(1401, 1450) << 1000 << 1000 << 0;
    QTest::newRow("outage across the wrap") << sent(60000, 60400, T0) + sent(4001, 4050, T0 + 9537)
                                            << run(60000, 60400) + run(4001, 4050) << 9136 << 9136 << 0;
    QTest::newRow("outage, the first after it alone")
        << sent(1, 400, T0) + Pkts{{5401, T0 + 5400}} << run(1, 400) + Seqs{5401} << 4969 << 5000 << 0;

    // A restart: the numbers jump, the time goes on as before. Counting
    // starts anew, nothing is lost.
    QTest::newRow("restart, far ahead") << sent(1, 400, T0) + sent(20100, 20150, T0 + 400)
                                        << run(1, 400) + run(20100, 20150) << 0 << 0 << 0;
    QTest::newRow("restart, an ordinary distance ahead") << sent(1, 400, T0) + sent(1400, 1450, T0 + 400)
                                                         << run(1, 400) + run(1400, 1450) << 0 << 0 << 0;
    QTest::newRow("restart ahead across the wrap") << sent(65100, 65500, T0) + sent(10000, 10050, T0 + 401)
                                                   << run(65100, 65500) + run(10000, 10050) << 0 << 0 << 0;
    QTest::newRow("restart, just below") << sent(1, 400, T0) + sent(350, 800, T0 + 401)
                                         << run(1, 400) + run(350, 800) << 0 << 0 << 0;
    QTest::newRow("restart, just below in the same millisecond")
        << sent(1, 400, T0) + sent(350, 800, T0 + 399) << run(1, 400) + run(350, 800) << 0 << 0 << 0;
    QTest::newRow("restart, onto the newest number")
        << sent(1, 400, T0) + sent(400, 450, T0 + 401) << run(1, 400) + run(400, 450) << 0 << 0 << 0;
    QTest::newRow("restart, far below") << sent(1, 1000, T0) + sent(10, 60, T0 + 1000)
                                        << run(1, 1000) + run(10, 60) << 0 << 0 << 0;
    QTest::newRow("restart, a gap of the old numbering filled late")
        << sent(1, 397, T0) + sent(399, 400, T0 + 398) + sent(350, 360, T0 + 400) + Pkts{{398, T0 + 397}}
               + sent(361, 400, T0 + 411)
        << run(1, 397) + run(399, 400) + run(350, 360) + Seqs{398} + run(361, 400) << 0 << 0 << 0;
    QTest::newRow("restart, a gap of the old numbering never filled")
        << sent(1, 397, T0) + sent(399, 400, T0 + 398) + sent(350, 400, T0 + 400)
        << run(1, 397) + run(399, 400) + run(350, 400) << 0 << 1 << 0;
    QTest::newRow("restart, a repeat of the old numbering")
        << sent(1, 400, T0) + sent(350, 360, T0 + 400) + Pkts{{399, T0 + 398}} + sent(361, 370, T0 + 411)
        << run(1, 400) + run(350, 370) << 0 << 0 << 0;

    // Midnight: the time of day starts again.
    QTest::newRow("outage over midnight") << sent(1, 400, Midnight - 200) + sent(5401, 5450, Midnight + 5200)
                                          << run(1, 400) + run(5401, 5450) << 5000 << 5000 << 0;
    QTest::newRow("restart over midnight") << sent(1, 400, Midnight - 399) + sent(20100, 20150, Midnight + 1)
                                           << run(1, 400) + run(20100, 20150) << 0 << 0 << 0;
    QTest::newRow("late over midnight")
        << sent(1, 49, Midnight - 50) + Pkts{{51, Midnight}, {50, Midnight - 1}} + sent(52, 100, Midnight + 1)
        << run(1, 49) + Seqs{51, 50} + run(52, 100) << 0 << 0 << 0;

    // When the time tells nothing, a jump far ahead is an outage; a packet
    // far off is held back and dropped; the next one following it shows a
    // restart.
    QTest::newRow("unstamped, far ahead, then on from there")
        << unstamped(Seqs{1, 2, 4, 5000, 5001, 5002}) << Seqs{1, 2, 4, 5000, 5001, 5002} << 4967 << 4996 << 0;
    QTest::newRow("unstamped, far behind, restart") << unstamped(run(1000, 1005) + Seqs{10, 11, 12})
                                                    << (run(1000, 1005) + Seqs{11, 12}) << 0 << 0 << 1;
    QTest::newRow("far ahead, stamped long before, once")
        << numbered(Seqs{1, 2, 3}) + Pkts{{5000, T0 - 2000}} + numbered(Seqs{4, 5}) << Seqs{1, 2, 3, 4, 5} << 0 << 0
        << 1;
    QTest::newRow("far ahead, stamped long before, then on from there")
        << numbered(Seqs{1, 2, 3}) + Pkts{{5000, T0 - 2000}, {5001, T0 - 1999}, {5002, T0 - 1998}}
        << Seqs{1, 2, 3, 5001, 5002} << 0 << 0 << 1;
}

void TstRtpLossTracker::sequences()
{
    QFETCH(Pkts, in);
    QFETCH(Seqs, taken);
    QFETCH(int, lostAtOnce);
    QFETCH(int, lost);
    QFETCH(int, dropped);

    TRtpLossTracker t;
    Seqs out;
    for (const Pkt &p : in)
        if (TRtpLossTracker::taken(t.add(quint16(p.seq), Trace, stamp(p.ms), 0)))
            out << p.seq;
    QCOMPARE(out, taken);
    QCOMPARE(int(total(t.takeLost())), lostAtOnce);
    t.expire(TRtpLossTracker::ReorderMs);
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(int(total(t.takeLost())) + lostAtOnce, lost);
    QCOMPARE(int(total(t.takeDropped())), dropped);
    // Every packet that came is taken or counted once, every number sent
    // that never came is counted once.
    QVERIFY(!t.hasCounts());
}

void TstRtpLossTracker::elapsedOverTheDay_data()
{
    QTest::addColumn<qint64>("fromMs");
    QTest::addColumn<qint64>("toMs");
    QTest::newRow("within a second") << qint64(T0) << qint64(T0 + 250);
    QTest::newRow("back") << qint64(T0 + 250) << qint64(T0);
    QTest::newRow("over 65536 s") << qint64(65535900) << qint64(65536100);
    QTest::newRow("over midnight") << Midnight - 100 << Midnight + 300;
    QTest::newRow("back over midnight") << Midnight + 300 << Midnight - 100;
    QTest::newRow("an hour over midnight") << Midnight - 1800000 << Midnight + 1800000;
}

void TstRtpLossTracker::elapsedOverTheDay()
{
    QFETCH(qint64, fromMs);
    QFETCH(qint64, toMs);
    const qint64 want = (toMs - fromMs) * 65536 / 1000;
    QVERIFY(qAbs(TRtpLossTracker::elapsed(stamp(fromMs), stamp(toMs)) - want) <= 1);
}

void TstRtpLossTracker::gapsWaitReorderTime()
{
    TRtpLossTracker t;
    t.add(1, Trace, stamp(T0 + 1), 1000);
    t.add(3, Trace, stamp(T0 + 3), 1000);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs - 1);
    QCOMPARE(total(t.takeLost()), 0u);
    t.add(5, Trace, stamp(T0 + 5), 1100);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs);
    QCOMPARE(total(t.takeLost()), 1u); // 2; 4 waits on
    QCOMPARE(t.nextDue(), qint64(1100 + TRtpLossTracker::ReorderMs));
    QCOMPARE(t.add(2, Trace, stamp(T0 + 2), 1250), TRtpLossTracker::Repeat); // too late: counted already
    QCOMPARE(t.add(4, Trace, stamp(T0 + 4), 1250), TRtpLossTracker::Late);
    QCOMPARE(t.nextDue(), qint64(-1));
    t.expire(5000);
    QCOMPARE(total(t.takeLost()), 0u);
}

void TstRtpLossTracker::flushCountsWaitingGaps()
{
    // The session ends: the gaps still waiting are lost, of the numbering
    // before a restart too, each once.
    TRtpLossTracker t;
    for (const Pkt &p : sent(1, 40, T0) + Pkts{{43, T0 + 42}, {45, T0 + 44}} + sent(10, 12, T0 + 45))
        t.add(quint16(p.seq), Trace, stamp(p.ms), 0);
    QCOMPARE(t.waiting(), 3); // 41, 42 and 44 of the old numbering
    t.add(14, Trace, stamp(T0 + 49), 0);
    QCOMPARE(t.waiting(), 4); // and 13
    QCOMPARE(total(t.takeLost()), 0u);
    t.flush();
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(t.nextDue(), qint64(-1));
    QCOMPARE(total(t.takeLost()), 4u);
    t.expire(TRtpLossTracker::ReorderMs);
    QVERIFY(!t.hasCounts());
}

void TstRtpLossTracker::namedByNeighbours_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("named");
    QTest::newRow("trace") << int(Trace) << int(Trace) << int(Trace);
    QTest::newRow("oscilloscope") << int(Scope) << int(Scope) << int(Scope);
    QTest::newRow("between the two") << int(Trace) << int(Scope) << int(TRtpLossTracker::UnknownTag);
}

void TstRtpLossTracker::namedByNeighbours()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, named);
    // One gap inside the window and many beyond it.
    for (int jump : {3, 100}) {
        TRtpLossTracker t;
        t.add(10, quint16(before), stamp(T0 + 10), 0);
        t.add(quint16(10 + jump), quint16(after), stamp(T0 + quint16(10 + jump)), 0);
        t.expire(TRtpLossTracker::ReorderMs);
        const QMap<quint16, quint32> lost = t.takeLost();
        QCOMPARE(lost.keys(), QList<quint16>{quint16(named)});
        QCOMPARE(lost.value(quint16(named)), quint32(jump - 1));
    }
}

void TstRtpLossTracker::countsTakenOnce()
{
    // Counts wait until taken, also across a reset; a reset forgets the gaps.
    TRtpLossTracker t;
    t.add(1, Trace, stamp(T0 + 1), 0);
    t.add(100, Trace, stamp(T0 + 100), 0);
    t.add(9000, Scope, stamp(T0 - 2000), 0); // far off: held back and dropped
    t.reset();
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(t.takeLost().value(Trace), 67u); // 2 to 68; the window held 69 to 99
    QCOMPARE(t.takeDropped().value(Scope), 1u);
    QVERIFY(t.takeLost().isEmpty() && t.takeDropped().isEmpty());
    QCOMPARE(t.add(50, Trace, stamp(T0 + 50), 0), TRtpLossTracker::First);
}

QTEST_GUILESS_MAIN(TstRtpLossTracker)
#include "tst_rtplosstracker.moc"
