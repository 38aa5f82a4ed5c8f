// The local clock of the link threads: the same local date and time as the C
// library's conversion, in time zones with and without daylight saving, on
// both sides of a change; and a thread reading it while another thread
// converts through the C library (under ThreadSanitizer a reach into the C
// library's time-zone state is reported there).

#include "source/time/tlocalclock.h"

#include <QTimeZone>
#include <QtTest>

#include <atomic>
#include <ctime>

class TstLocalClock : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void matchesCLibrary_data();
    void matchesCLibrary();
    void nowIsNow();
    void readWhileOtherThreadConverts();

private:
    static void useZone(const QByteArray &tz)
    {
        qputenv("TZ", tz);
        tzset();
    }
};

void TstLocalClock::cleanup()
{
    qunsetenv("TZ");
    tzset();
}

void TstLocalClock::matchesCLibrary_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("utc");
    const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    QTest::newRow("UTC") << QByteArray("UTC") << utc(2024, 7, 1, 23, 59, 59, 999);
    // Central Europe: UTC+1, UTC+2 from 01:00 UTC on the last Sunday of March.
    QTest::newRow("Berlin winter") << QByteArray("Europe/Berlin") << utc(2024, 1, 15, 23, 30, 0, 250);
    QTest::newRow("Berlin before the change") << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 0, 59, 59, 999);
    QTest::newRow("Berlin after the change") << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 1, 0, 0, 0);
    QTest::newRow("Berlin summer, next day") << QByteArray("Europe/Berlin") << utc(2024, 7, 31, 22, 15, 1, 7);
    QTest::newRow("New York, day before") << QByteArray("America/New_York") << utc(2024, 1, 1, 3, 0, 0, 500);
    QTest::newRow("New York summer") << QByteArray("America/New_York") << utc(2024, 8, 1, 12, 0, 0, 0);
    QTest::newRow("Moscow") << QByteArray("Europe/Moscow") << utc(2025, 12, 31, 21, 0, 0, 1);
    QTest::newRow("Kolkata, half hour") << QByteArray("Asia/Kolkata") << utc(2024, 2, 29, 18, 29, 59, 0);
    QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe") << utc(2024, 1, 10, 5, 0, 0, 0);
    QTest::newRow("beyond the zone's table") << QByteArray("Europe/Berlin") << utc(2100, 7, 1, 12, 0, 0, 0);
}

void TstLocalClock::matchesCLibrary()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, utc);
    if (!QTimeZone(zone).isValid())
        QSKIP("time zone data not installed");
    useZone(zone);
    const qint64 ms = utc.toMSecsSinceEpoch();
    const QDateTime c = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDateTime mine = TLocalClock::at(ms);
    QCOMPARE(mine.date(), c.date());
    QCOMPARE(mine.time(), c.time());
    QCOMPARE(mine.offsetFromUtc(), c.offsetFromUtc());
    QCOMPARE(mine.toMSecsSinceEpoch(), ms);
}

void TstLocalClock::nowIsNow()
{
    for (const QByteArray &zone : {QByteArray("Europe/Berlin"), QByteArray("Asia/Kolkata")}) {
        if (!QTimeZone(zone).isValid())
            QSKIP("time zone data not installed");
        useZone(zone);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QDateTime now = TLocalClock::now();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(now.toMSecsSinceEpoch() >= before && now.toMSecsSinceEpoch() <= after);
        QCOMPARE(now.offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(before, Qt::LocalTime).offsetFromUtc());
    }
}

void TstLocalClock::readWhileOtherThreadConverts()
{
    std::atomic<bool> stop(false);
    std::atomic<int> reads(0);
    QThread *reader = QThread::create([&] {
        while (!stop.load() || reads.load() < 200) {
            if (TLocalClock::now().date().isValid())
                ++reads;
        }
    });
    reader->start();
    // The GUI thread's way: conversions through the C library.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(QDateTime::currentDateTime().isValid());
    stop = true;
    QVERIFY(reader->wait(30000));
    delete reader;
    QVERIFY(reads.load() >= 200);
}

QTEST_GUILESS_MAIN(TstLocalClock)
#include "tst_localclock.moc"
