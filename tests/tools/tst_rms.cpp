// The oscilloscope's block RMS meter.
#include "tools/trms.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>


namespace {
QVector<double> feed(TRms &m, const QVector<double> &samples)
{
    QVector<double> out;
    QObject::connect(&m, &TRms::sgCalc, [&out](qreal v) { out.append(v); });
    for (double x : samples)
        m.add(x);
    QObject::disconnect(&m, &TRms::sgCalc, nullptr, nullptr);
    return out;
}

QVector<double> repeat(double x, int n)
{
    return QVector<double>(n, x);
}

QVector<double> sine(double amplitude, int period, int n)
{
    QVector<double> s(n);
    for (int i = 0; i < n; ++i)
        s[i] = amplitude * std::sin(2 * M_PI * i / period);
    return s;
}
} // namespace

class TstRms : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void setDiscardsBlockAndRing();
    void resetStartsOver();
    void degenerateSizes();
};

void TstRms::values_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("m");
    QTest::addColumn<QVector<double>>("samples");
    QTest::addColumn<QVector<double>>("expected");

    // The closing sample of each block is not measured: 5 and 7 change nothing.
    QTest::newRow("closing samples ignored") << 3 << 2 << QVector<double>{1, 1, 1, 5, 1, 1, 1, 7}
                                             << QVector<double>{0.5, 1.0};
    // The ring fills from zeros: the k-th value is the sum of k blocks / M.
    QTest::newRow("ring fills") << 2 << 4 << repeat(-2.0, 15) << QVector<double>{0.5, 1.0, 1.5, 2.0, 2.0};
    // A block shorter than a full one is never emitted.
    QTest::newRow("partial block") << 4 << 1 << repeat(1.0, 4) << QVector<double>{};
    // Mean of the last M blocks once the ring is full.
    QTest::newRow("moving mean") << 1 << 2 << QVector<double>{3, 0, 1, 0, 2, 0, 4, 0}
                                 << QVector<double>{1.5, 2.0, 1.5, 3.0};
}

void TstRms::values()
{
    QFETCH(int, n);
    QFETCH(int, m);
    QFETCH(QVector<double>, samples);
    QFETCH(QVector<double>, expected);
    TRms meter(n, m);
    const QVector<double> got = feed(meter, samples);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-12, qPrintable(QStringLiteral("value %1: %2").arg(i).arg(got[i])));
}

void TstRms::setDiscardsBlockAndRing()
{
    TRms meter(4, 2);
    // Two blocks of 3.0, then half a block of 10.0.
    QVector<double> s = repeat(3.0, 10);
    s << 10 << 10;
    QCOMPARE(feed(meter, s).size(), 2);
    meter.set(2, 2);
    // Nothing of the earlier values remains: the first value is 1 / 2.
    QCOMPARE(feed(meter, repeat(1.0, 3)), QVector<double>{0.5});
}

void TstRms::resetStartsOver()
{
    TRms meter(320, 10);
    // A sine of amplitude 0.4951 over whole periods: the mean of full rings is
    // amplitude / sqrt(2), the readout the oscilloscope shows.
    const double a = 16223.0 / 32767.0;
    QVector<double> got = feed(meter, sine(a, 8, 321 * 12));
    QCOMPARE(got.size(), 12);
    QVERIFY(std::fabs(got.last() - a / std::sqrt(2.0)) < 1e-3);
    meter.add(0.9);
    meter.reset();
    got = feed(meter, repeat(0.5, 321));
    QCOMPARE(got.size(), 1);
    QVERIFY(std::fabs(got[0] - 0.05) < 1e-12);
}

void TstRms::degenerateSizes()
{
    // Sizes below 1 count as 1: no division by zero, no empty ring.
    TRms meter(0, 0);
    const QVector<double> got = feed(meter, {2, 0, -3, 0});
    QCOMPARE(got, (QVector<double>{2.0, 3.0}));
}

QTEST_GUILESS_MAIN(TstRms)
#include "tst_rms.moc"
