// Queues shared by the link's threads: edge cases of both queue kinds and a
// two-thread run that checks order and contents under load.

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <cstring>

#include "link/tfifo.h"
#include "tests/harness/patience.h"

// Drives the packet and byte modes of TFifo, and TFifoByteArray, first from one thread and then
// with a writer thread against a reading test thread. Each test builds its own queue, so the tests
// share no state and may run in any order. The single-thread tests pin down return values, fill
// levels and signals at the limits. In the stress runs message contents follow from the message
// index alone, so the reader can rebuild what it must receive without sharing data with the
// writer.
class TstTFifo : public QObject
{
    Q_OBJECT

private slots:
    void packetEdges_data();
    void packetEdges();
    void packetTooLongForReader();
    void packetExactFit();
    void zeroWriteSignals();
    void packetCounters();
    void byteModeWrap();
    void clearAndModeSwitch();
    void byteArrayEdges();
    void stressTwoThreads_data();
    void stressTwoThreads();
    void byteArrayStress();
};

// A table of write sequences on a small packet ring: each row writes the
// given packet sizes with no wait and expects the given results, then reads
// everything back and checks the contents.
void TstTFifo::packetEdges_data()
{
    // Serves as the ring's capacity and also as the length of the read buffer in packetEdges().
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<QList<int>>("results");
    QTest::newRow("one byte") << 64 << QList<int>{1} << QList<int>{1};
    // A stored packet costs 4 bytes on top of its data, so 60 + 4 fills the 64 bytes exactly and
    // 61 + 4 is refused.
    QTest::newRow("fills exactly") << 64 << QList<int>{60} << QList<int>{60};
    QTest::newRow("one over") << 64 << QList<int>{61} << QList<int>{0};
    // Each packet takes 30 + 4 = 34 bytes, and two would need 68 of 64. The next row needs 2 * (28
    // + 4) = 64 and fits.
    QTest::newRow("second does not fit") << 64 << QList<int>{30, 30} << QList<int>{30, 0};
    QTest::newRow("two fit") << 64 << QList<int>{28, 28} << QList<int>{28, 28};
    // A write of zero or negative length returns 0 and must leave no empty packet behind, or the
    // read-back would meet it before the valid one.
    QTest::newRow("empty write") << 64 << QList<int>{0, 5} << QList<int>{0, 5};
    QTest::newRow("negative length") << 64 << QList<int>{-3, 2} << QList<int>{0, 2};
}

void TstTFifo::packetEdges()
{
    QFETCH(int, size);
    QFETCH(QList<int>, writes);
    QFETCH(QList<int>, results);
    TFifo f(size, true);
    QList<QByteArray> written;
    for (int i = 0; i < writes.size(); ++i) {
        // The array cannot have a negative size, so it is clamped to 0, while the raw length still
        // goes to write(). The letter differs per write, which exposes packets returned in the
        // wrong order.
        QByteArray data(qMax(writes[i], 0), char('a' + i));
        QCOMPARE(f.write(data.constData(), writes[i], 0), results[i]);
        if (results[i] > 0)
            written.append(data);
    }
    for (const QByteArray &expect : written) {
        // As large as the whole ring, so no stored packet can be too long for it and be dropped.
        QByteArray buf(size, 0);
        QCOMPARE(f.read(buf.data(), size, 0), expect.size());
        QCOMPARE(buf.left(expect.size()), expect);
    }
    // With every accepted packet read, nothing may remain, neither a refused write nor the 4 extra
    // bytes of a packet.
    char b;
    QCOMPARE(f.read(&b, 1, 0), 0);
    QCOMPARE(f.usedBytes(), 0);
}

// A packet longer than the reader's buffer is dropped whole, not cut. The read that drops it
// returns 0 and does not go on to the next packet, so 0 does not prove that the queue is empty.
void TstTFifo::packetTooLongForReader()
{
    TFifo f(256, true);
    QCOMPARE(f.write("0123456789", 10, 0), 10);
    QCOMPARE(f.write("abc", 3, 0), 3);
    char buf[16];
    QCOMPARE(f.read(buf, 5, 0), 0); // skipped: gone
    QCOMPARE(f.read(buf, 16, 0), 3);
    QCOMPARE(QByteArray(buf, 3), QByteArray("abc"));
    // The dropped packet's 10 + 4 bytes must be released just like the 3 + 4 bytes of the one that
    // was read.
    QCOMPARE(f.usedBytes(), 0);
}

void TstTFifo::packetExactFit()
{
    TFifo f(100, true);
    QByteArray big(96, 'x');
    QCOMPARE(f.write(big.constData(), 96, 0), 96);
    QCOMPARE(f.usedBytes(), 100);
    char buf[100];
    QCOMPARE(f.read(buf, 100, 0), 96);
    QByteArray tooBig(97, 'y');
    // 97 + 4 = 101 exceeds even the empty ring, so waiting for room cannot help and the write must
    // still end with 0.
    QCOMPARE(f.write(tooBig.constData(), 97, 20), 0);
    QCOMPARE(f.usedBytes(), 0);
    // Wrapping: the ring keeps working after the positions moved.
    for (int i = 0; i < 50; ++i) {
        // Sizes run from 7 to 19, so each packet takes 11 to 23 bytes and the ring's end falls at
        // changing places within them. The 50 rounds move 839 bytes, over eight times the
        // capacity.
        QByteArray p(7 + i % 13, char(i));
        QCOMPARE(f.write(p.constData(), p.size(), 0), p.size());
        QCOMPARE(f.read(buf, 100, 0), p.size());
        QCOMPARE(QByteArray(buf, p.size()), p);
    }
}

// Attempts to write raise sgData even if nothing is stored, both for zero length and for a packet
// that cannot fit. A receiver must therefore check the queue and not take the signal as proof of
// data.
void TstTFifo::zeroWriteSignals()
{
    TFifo f(64, true);
    QSignalSpy spy(&f, &TFifo::sgData);
    QCOMPARE(f.write("x", 0, 0), 0);
    QCOMPARE(spy.count(), 1);
    QByteArray big(100, 'z');
    QCOMPARE(f.write(big.constData(), 100, 0), 0);
    QCOMPARE(spy.count(), 2);
}

void TstTFifo::packetCounters()
{
    TFifo f(64, true);
    QCOMPARE(f.available(), 0);
    QCOMPARE(f.dataSize(), 0);
    QCOMPARE(f.write("q", 1, 0), 1);
    // available() includes the 4 extra bytes of the packet, dataSize() only its data. Code that
    // sizes a buffer or tests for data must pick the right one.
    QCOMPARE(f.available(), 5);
    QCOMPARE(f.dataSize(), 1);
    QCOMPARE(f.usedBytes(), 5);
    QCOMPARE(f.capacity(), 64);
}

void TstTFifo::byteModeWrap()
{
    // Byte mode has no per-write overhead, so all 10 bytes hold data.
    TFifo f(10, false);
    char buf[10];
    QCOMPARE(f.write("abcdefg", 7, 0), 7);
    QCOMPARE(f.read(buf, 5, 0), 5);
    QCOMPARE(QByteArray(buf, 5), QByteArray("abcde"));
    // Two bytes, "fg", are still stored, so 8 more bring the ring to exactly 10.
    QCOMPARE(f.write("hijklmno", 8, 0), 8); // wraps
    QCOMPARE(f.write("p", 1, 0), 0);        // full
    QCOMPARE(f.available(), 10);
    QCOMPARE(f.read(buf, 10, 0), 10);
    QCOMPARE(QByteArray(buf, 10), QByteArray("fghijklmno"));
    QCOMPARE(f.read(buf, 10, 0), 0);
    // A zero-length read is valid and returns 0.
    QCOMPARE(f.read(buf, 0, 0), 0);
}

void TstTFifo::clearAndModeSwitch()
{
    TFifo f(32, true);
    QCOMPARE(f.write("abc", 3, 0), 3);
    f.clear();
    QCOMPARE(f.usedBytes(), 0);
    QCOMPARE(f.write("defg", 4, 0), 4);
    f.setPacketMode(true); // no change: kept
    // Setting the mode already in force keeps the packet, which takes 4 + 4 bytes. Only a real
    // change empties the queue, as the old contents would make no sense in the other layout.
    QCOMPARE(f.usedBytes(), 8);
    f.setPacketMode(false); // change: emptied
    QCOMPARE(f.usedBytes(), 0);
    QVERIFY(!f.isPacketMode());
    // In packet mode these 31 bytes would need 35 of the 32, so accepting them shows that the
    // layout really changed.
    QCOMPARE(f.write("0123456789012345678901234567890", 31, 0), 31);
    QCOMPARE(f.available(), 31);
}

void TstTFifo::byteArrayEdges()
{
    // The capacity counts data bytes only: two arrays of 5 fill it, with no extra bytes per entry.
    TFifoByteArray q(10);
    QSignalSpy spy(&q, &TFifoByteArray::sgData);
    QByteArray out;
    QVERIFY(!q.get(out));
    QVERIFY(q.put(QByteArray()));          // accepted, no signal
    QCOMPARE(spy.count(), 0);
    QVERIFY(!q.get(out));                  // and never handed out
    QVERIFY(q.put("12345"));
    // 5 stored + 6 new = 11, so the whole array is refused and the one already stored stays
    // intact.
    QVERIFY(!q.put("123456"));             // too big for what is left
    QCOMPARE(spy.count(), 2);              // signalled all the same
    QVERIFY(q.put("abcde"));
    QVERIFY(q.get(out));
    QCOMPARE(out, QByteArray("12345"));
    // The get() above freed 5 bytes, so 3 fit again behind "abcde".
    QVERIFY(q.put("xyz"));
    QVERIFY(q.get(out));
    QCOMPARE(out, QByteArray("abcde"));
    q.clear();
    QVERIFY(!q.get(out));
    QVERIFY(q.put("0123456789"));          // whole capacity back after clear
    QVERIFY(!q.put("a"));
}

namespace {

// Feeds count messages into a queue it does not own, so the queue must outlive the thread. The
// byte at position k of message i is i + k, cut to 8 bits.
class Writer : public QThread
{
public:
    Writer(TFifo *f, int count) : fifo(f), count(count) {}
    // Orders the thread's work before the object goes (QThread's own
    // hand-over at its end is invisible to thread checkers).
    ~Writer() override { std::lock_guard<std::mutex> ended(runLock); }
    void run() override
    {
        // Held for the whole run, which makes the destructor wait until this function has
        // returned.
        std::lock_guard<std::mutex> running(runLock);
        quint8 buf[300];
        for (int i = 0; i < count; ++i) {
            // Packets are 1 to 290 bytes long and byte-mode chunks 1 to 50, so buf is large enough
            // for both. The reader repeats these formulas and must change with them.
            const int len = fifo->isPacketMode() ? 1 + (i * 37) % 290 : 1 + (i * 7) % 50;
            for (int k = 0; k < len; ++k)
                buf[k] = quint8(i + k);
            // Retry until room: the reader is slower now and then.
            int done = 0;
            while (done < len) {
                // A packet is stored whole or not at all, so its full length is offered on every
                // try. In byte mode the loop goes on from the first byte not yet taken.
                const int n = fifo->write(buf + done, fifo->isPacketMode() ? len : len - done, 50);
                done += n;
                // The stop flag is looked at only after a write that took nothing, so a writer
                // that finds room keeps going.
                if (n == 0 && stop.load())
                    return;
            }
        }
    }
    TFifo *fifo;
    int count;
    std::atomic<bool> stop{false};
    std::mutex runLock;
};

} // namespace

void TstTFifo::stressTwoThreads_data()
{
    QTest::addColumn<bool>("packet");
    QTest::newRow("packets") << true;
    QTest::newRow("bytes") << false;
}

void TstTFifo::stressTwoThreads()
{
    QFETCH(bool, packet);
    TFifo f(1024, packet);
    const int count = 20000;
    Writer w(&f, count);
    w.start();
    quint8 buf[300];
    if (packet) {
        for (int i = 0; i < count; ++i) {
            // Each packet waited for as long as a busy machine may take.
            int n = 0;
            const QDeadlineTimer by(StateWaitMs);
            while (n == 0 && !by.hasExpired())
                n = f.read(buf, sizeof(buf), 50);
            // Same formula as in Writer::run(): for i = 8 it gives 1 + 296 % 290 = 7.
            const int len = 1 + (i * 37) % 290;
            QCOMPARE(n, len);
            for (int k = 0; k < len; ++k)
                QCOMPARE(buf[k], quint8(i + k));
        }
    } else {
        // A byte stream keeps no message borders, so the reader compares pieces of the whole
        // expected stream instead of single messages.
        QByteArray expect;
        for (int i = 0; i < count; ++i) {
            const int len = 1 + (i * 7) % 50;
            for (int k = 0; k < len; ++k)
                expect.append(char(quint8(i + k)));
        }
        // Until everything came, or nothing more for as long as a busy
        // machine may take.
        int pos = 0;
        QDeadlineTimer idle(StateWaitMs);
        while (pos < expect.size() && !idle.hasExpired()) {
            // The request varies from 1 to 113 bytes, so reads cut across the writer's chunks, and
            // it stays below the size of buf.
            const int n = f.read(buf, 1 + pos % 113, 50);
            if (n == 0)
                continue;
            // Any progress restarts the limit, so it bounds a silence and not the total run time.
            idle.setRemainingTime(StateWaitMs);
            QVERIFY(pos + n <= expect.size());
            QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), n), expect.mid(pos, n));
            pos += n;
        }
        QCOMPARE(pos, expect.size());
    }
    w.stop = true;
    QVERIFY(w.wait(StateWaitMs));
    // Checked after the writer has ended, so a surplus byte or packet could not arrive later
    // unnoticed.
    QCOMPARE(f.usedBytes(), 0);
}

void TstTFifo::byteArrayStress()
{
    TFifoByteArray q(4096);
    const int count = 20000;
    std::atomic<int> accepted{0};
    QThread *producer = QThread::create([&] {
        for (int i = 0; i < count; ++i) {
            // The text names its index and the length varies: i = 7 gives "7" three times, "777".
            // A lost, doubled or reordered message therefore differs from the expected one.
            const QByteArray m = QByteArray::number(i).repeated(1 + i % 5);
            // put() refuses when there is no room, so the producer yields and offers the same
            // message again, which keeps the order.
            while (!q.put(m))
                QThread::yieldCurrentThread();
            ++accepted;
        }
    });
    producer->start();
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        const QDeadlineTimer by(StateWaitMs);
        while (!q.get(out)) {
            QThread::yieldCurrentThread();
            QVERIFY(!by.hasExpired());
        }
        QCOMPARE(out, QByteArray::number(i).repeated(1 + i % 5));
    }
    // The lambda works on locals by reference and a QThread must not be deleted while running, so
    // the thread has to end before the delete. The accepted count is final from here on.
    QVERIFY(producer->wait(StateWaitMs));
    delete producer;
    QCOMPARE(accepted.load(), count);
}

QTEST_GUILESS_MAIN(TstTFifo)
#include "tst_tfifo.moc"
