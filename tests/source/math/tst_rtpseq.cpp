// Receiver-side RTP sequence bookkeeping: start, wrap-around, reordering,
// repeats, restarts and the expected/lost arithmetic.
#include "source/math/trtpseq.h"

#include <QtTest>

class TstRtpSeq : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void zeroFilledIsFresh();
    void lostClamped();
};

using Seqs = QVector<int>;

// Each row holds the 16-bit numbers in arrival order, those let through, and the counters at the
// end. The expected count runs from the first number to the extended highest, both included, and
// lost is expected minus received: 10 and 13 give 13 - 10 + 1 = 4 expected, 2 received, 2 lost.
void TstRtpSeq::sequences_data()
{
    QTest::addColumn<Seqs>("in");
    QTest::addColumn<Seqs>("delivered");
    QTest::addColumn<uint>("extHighest");
    QTest::addColumn<uint>("received");
    QTest::addColumn<qint64>("lost");

    QTest::newRow("first is 0") << Seqs{0} << Seqs{0} << 0u << 1u << qint64(0);
    QTest::newRow("first is 1") << Seqs{1} << Seqs{1} << 1u << 1u << qint64(0);
    QTest::newRow("starts anywhere") << Seqs{5000, 5001} << Seqs{5000, 5001} << 5001u << 2u << qint64(0);
    QTest::newRow("gap 10 to 13") << Seqs{10, 13} << Seqs{10, 13} << 13u << 2u << qint64(2);
    // Passing from 65535 to 0 adds 65536 to the extended highest, so the final 1 stands at 65537.
    QTest::newRow("wrap") << Seqs{65534, 65535, 0, 1} << Seqs{65534, 65535, 0, 1} << 65537u << 4u << qint64(0);
    QTest::newRow("wrap with loss") << Seqs{65535, 2} << Seqs{65535, 2} << 65538u << 2u << qint64(2);
    Seqs twoWraps; // steps of 2000 through two wrap-arounds
    // Steps of 2000 stay below the jump limit of 3000. The last n is 132000, sent as 928: 67
    // numbers arrive out of 132001 expected, so 131934 are lost.
    for (int n = 0; n < 2 * 65536 + 1000; n += 2000)
        twoWraps << n % 65536;
    QTest::newRow("two wraps") << twoWraps << twoWraps << quint32(2 * 65536 + twoWraps.last()) << uint(twoWraps.size())
                               << (qint64(2 * 65536 + twoWraps.last()) + 1 - twoWraps.size());
    QTest::newRow("reordered") << Seqs{1, 2, 4, 3, 5} << Seqs{1, 2, 4, 3, 5} << 5u << 5u << qint64(0);
    // The 0 that follows 1 is late within the new cycle and must not count as a second wrap.
    QTest::newRow("reordered across the wrap") << Seqs{65535, 1, 0, 2} << Seqs{65535, 1, 0, 2} << 65538u << 4u
                                               << qint64(0);
    // A repeat of the highest is withheld but still counted as received, which takes lost below
    // zero.
    QTest::newRow("repeat of the highest") << Seqs{1, 2, 2, 3} << Seqs{1, 2, 3} << 3u << 4u << qint64(-1);
    QTest::newRow("repeat of an older one") << Seqs{1, 2, 3, 2} << Seqs{1, 2, 3, 2} << 3u << 4u << qint64(-1);
    QTest::newRow("repeat of the first") << Seqs{0, 0} << Seqs{0} << 0u << 2u << qint64(-1);
    QTest::newRow("far jump not confirmed") << Seqs{100, 101, 40000, 102} << Seqs{100, 101, 102} << 102u << 3u
                                            << qint64(0);
    // The jump to 20000 is held back until 20001 follows it. The counters then start over at
    // 20001, so 20000 is neither delivered nor counted.
    QTest::newRow("far jump confirmed: restart") << Seqs{100, 101, 20000, 20001, 20002} << Seqs{100, 101, 20001, 20002}
                                                 << 20002u << 2u << qint64(0);
    QTest::newRow("far back is a jump") << Seqs{5000, 4800} << Seqs{5000} << 5000u << 1u << qint64(0);
    // 4901 is 99 behind and passes as late. It adds to received but leaves the expected count at
    // 1.
    QTest::newRow("just within the misorder window") << Seqs{5000, 4901} << Seqs{5000, 4901} << 5000u << 2u
                                                     << qint64(-1);
    QTest::newRow("largest gap in order") << Seqs{0, 2999} << Seqs{0, 2999} << 2999u << 2u << qint64(2998);
    QTest::newRow("gap of the dropout limit is a jump") << Seqs{0, 3000} << Seqs{0} << 0u << 1u << qint64(0);
}

void TstRtpSeq::sequences()
{
    QFETCH(Seqs, in);
    QFETCH(Seqs, delivered);
    QFETCH(uint, extHighest);
    QFETCH(uint, received);
    QFETCH(qint64, lost);

    TRtpSeq s;
    s.reset();
    Seqs out;
    for (int n : in)
        if (TRtpSeq::delivered(s.update(quint16(n))))
            out << n;
    QCOMPARE(out, delivered);
    QCOMPARE(s.extHighest(), quint32(extHighest));
    QCOMPARE(s.received(), quint32(received));
    QCOMPARE(s.lost(), lost);
    QCOMPARE(s.expected(), quint32(qint64(received) + lost));
}

void TstRtpSeq::zeroFilledIsFresh()
{
    TRtpSeq s = TRtpSeq();
    QVERIFY(!s.started());
    QCOMPARE(s.expected(), 0u);
    QCOMPARE(s.update(0), TRtpSeq::First);
    QCOMPARE(s.update(0), TRtpSeq::Repeat);
    QCOMPARE(s.update(1), TRtpSeq::InOrder);
    QCOMPARE(s.update(0), TRtpSeq::Late);
    // A rejected number is remembered: only because 30001 comes next does the following call start
    // a new sequence.
    QCOMPARE(s.update(30000), TRtpSeq::Rejected);
    QCOMPARE(s.update(30001), TRtpSeq::First);
}

void TstRtpSeq::lostClamped()
{
    TRtpSeq s = TRtpSeq();
    s.update(1);
    s.update(1);
    QCOMPARE(s.lost(), qint64(-1));
    QCOMPARE(s.lostClamped(), 0u); // repeats never show as negative loss
    // Many cycles of loss saturate the 23-bit field.
    s.reset();
    quint16 n = 0;
    s.update(n);
    // Each step is the largest still in order and loses 2998 numbers, so 4000 steps lose 11992000,
    // beyond the field's 8388607.
    for (int i = 0; i < 4000; ++i) {
        n = quint16(n + 2999);
        s.update(n);
    }
    QVERIFY(s.lost() > 0x7FFFFF);
    QCOMPARE(s.lostClamped(), 0x7FFFFFu);
}

QTEST_MAIN(TstRtpSeq)
#include "tst_rtpseq.moc"
