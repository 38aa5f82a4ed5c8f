// Which RTP packets never arrived: sequences as they come off the wire, with
// the packets taken and the exact number of losses each must report, late
// packets within the reorder window, repeats, the 16-bit wrap, numbers far
// from the sequence and a restarted numbering.

#include <QTest>

#include "link/trtplosstracker.h"

using Seqs = QList<int>;
Q_DECLARE_METATYPE(Seqs)

namespace {
const quint16 Trace = 25;
const quint16 Scope = 26;

// a to b.
Seqs run(int a, int b)
{
    Seqs s;
    for (int i = a; i <= b; ++i)
        s << i;
    return s;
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
    void gapsWaitReorderTime();
    void namedByNeighbours_data();
    void namedByNeighbours();
    void countsTakenOnce();
};

void TstRtpLossTracker::sequences_data()
{
    QTest::addColumn<Seqs>("in");
    QTest::addColumn<Seqs>("taken");
    // Lost as soon as the packets have come (past the window of numbers,
    // or the old numbering of a restart), and in all once the reorder time
    // has passed too.
    QTest::addColumn<int>("lostAtOnce");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("dropped");

    QTest::newRow("in order") << run(1, 40) << run(1, 40) << 0 << 0 << 0;
    QTest::newRow("late, repeat, two lost")
        << (Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 30)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 30)) << 0
        << 2 << 0;
    QTest::newRow("... the window passed")
        << (Seqs{1, 2, 4, 3, 5, 7, 8, 8, 10} + run(11, 60)) << (Seqs{1, 2, 4, 3, 5, 7, 8, 10} + run(11, 60)) << 2
        << 2 << 0;
    QTest::newRow("repeat does not hide a loss") << (Seqs{1, 2, 2, 4} + run(5, 25)) << (Seqs{1, 2, 4} + run(5, 25))
                                                 << 0 << 1 << 0;
    QTest::newRow("repeat of an older one") << Seqs{1, 2, 3, 1, 2, 4} << Seqs{1, 2, 3, 4} << 0 << 0 << 0;
    QTest::newRow("late at the window's edge")
        << (run(1, 5) + run(7, 37) + Seqs{6}) << (run(1, 5) + run(7, 37) + Seqs{6}) << 0 << 0 << 0;
    QTest::newRow("late past the window") << (run(1, 5) + run(7, 38) + Seqs{6})
                                          << (run(1, 5) + run(7, 38)) << 1 << 1 << 0;
    QTest::newRow("trailing gap") << Seqs{1, 2, 3, 7} << Seqs{1, 2, 3, 7} << 0 << 3 << 0;
    QTest::newRow("jump beyond the window") << Seqs{1, 40} << Seqs{1, 40} << 7 << 38 << 0;
    QTest::newRow("... a late one inside it") << Seqs{1, 40, 20, 5} << Seqs{1, 40, 20} << 7 << 37 << 0;
    QTest::newRow("wrap") << (run(65530, 65535) + Seqs{0, 2, 1, 3}) << (run(65530, 65535) + Seqs{0, 2, 1, 3}) << 0
                          << 0 << 0;
    QTest::newRow("wrap, one lost on each side")
        << Seqs{65533, 65535, 0, 1, 3, 4} << Seqs{65533, 65535, 0, 1, 3, 4} << 0 << 2 << 0;
    QTest::newRow("wrap, late from before it") << Seqs{65534, 0, 1, 65535, 65535, 2}
                                               << Seqs{65534, 0, 1, 65535, 2} << 0 << 0 << 0;
    QTest::newRow("wrap, the gap across it")
        << (Seqs{65500} + run(0, 40)) << (Seqs{65500} + run(0, 40)) << 35 << 35 << 0;
    QTest::newRow("overtaken first packet") << Seqs{5, 3, 6, 4} << Seqs{5, 3, 6, 4} << 0 << 0 << 0;
    QTest::newRow("overtaken first, one between lost") << Seqs{5, 3, 6, 7} << Seqs{5, 3, 6, 7} << 0 << 1 << 0;
    QTest::newRow("far ahead, once") << Seqs{1, 2, 3, 5000, 4, 5} << Seqs{1, 2, 3, 4, 5} << 0 << 0 << 1;
    QTest::newRow("far ahead, then on from there") << Seqs{1, 2, 4, 5000, 5001, 5002}
                                                   << Seqs{1, 2, 4, 5001, 5002} << 4996 << 4996 << 1;
    QTest::newRow("far ahead across the wrap, then on")
        << Seqs{60000, 60001, 4000, 4001} << Seqs{60000, 60001, 4001} << 9534 << 9534 << 1;
    QTest::newRow("far behind, restart") << (run(1000, 1005) + Seqs{10, 11, 12})
                                         << (run(1000, 1005) + Seqs{11, 12}) << 0 << 0 << 1;
    // Counted lost when the window passed it; coming after all, it is no
    // second loss.
    QTest::newRow("far behind, long counted") << (run(1, 49) + run(51, 200) + Seqs{50, 201})
                                              << (run(1, 49) + run(51, 201)) << 1 << 1 << 0;
}

void TstRtpLossTracker::sequences()
{
    QFETCH(Seqs, in);
    QFETCH(Seqs, taken);
    QFETCH(int, lostAtOnce);
    QFETCH(int, lost);
    QFETCH(int, dropped);

    TRtpLossTracker t;
    Seqs out;
    for (int n : in)
        if (TRtpLossTracker::taken(t.add(quint16(n), Trace, 0)))
            out << n;
    QCOMPARE(out, taken);
    QCOMPARE(int(total(t.takeLost())), lostAtOnce);
    t.expire(TRtpLossTracker::ReorderMs);
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(int(total(t.takeLost())) + lostAtOnce, lost);
    QCOMPARE(int(total(t.takeDropped())), dropped);
    // Every number sent is taken or counted once: here every number from
    // the lowest to the highest of the numbering that the sender kept to.
    QVERIFY(!t.hasCounts());
}

void TstRtpLossTracker::gapsWaitReorderTime()
{
    TRtpLossTracker t;
    t.add(1, Trace, 1000);
    t.add(3, Trace, 1000);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs - 1);
    QCOMPARE(total(t.takeLost()), 0u);
    t.add(5, Trace, 1100);
    QCOMPARE(t.nextDue(), qint64(1000 + TRtpLossTracker::ReorderMs));
    t.expire(1000 + TRtpLossTracker::ReorderMs);
    QCOMPARE(total(t.takeLost()), 1u); // 2; 4 waits on
    QCOMPARE(t.nextDue(), qint64(1100 + TRtpLossTracker::ReorderMs));
    QCOMPARE(t.add(2, Trace, 1250), TRtpLossTracker::Repeat); // too late: counted already
    QCOMPARE(t.add(4, Trace, 1250), TRtpLossTracker::Late);
    QCOMPARE(t.nextDue(), qint64(-1));
    t.expire(5000);
    QCOMPARE(total(t.takeLost()), 0u);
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
        t.add(10, quint16(before), 0);
        t.add(quint16(10 + jump), quint16(after), 0);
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
    t.add(1, Trace, 0);
    t.add(100, Trace, 0);
    t.add(9000, Scope, 0);
    t.reset();
    QCOMPARE(t.waiting(), 0);
    QCOMPARE(t.takeLost().value(Trace), 67u); // 2 to 68; the window held 69 to 99
    QCOMPARE(t.takeDropped().value(Scope), 1u);
    QVERIFY(t.takeLost().isEmpty() && t.takeDropped().isEmpty());
    QCOMPARE(t.add(50, Trace, 0), TRtpLossTracker::First);
}

QTEST_GUILESS_MAIN(TstRtpLossTracker)
#include "tst_rtplosstracker.moc"
