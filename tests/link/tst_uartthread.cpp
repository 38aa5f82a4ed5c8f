// Serial driver over a real pseudo-terminal, and the loop device.
#include <QtTest>
#include <QTemporaryDir>

#include "link/cloopthread.h"
#include "link/tuartframe.h"
#include "link/tuartthread.h"
#include "tests/harness/ptyhelper.h"
#include "tests/harness/patience.h"

namespace {

// Keeps the low 8 bits of each int, so byte values above 0x7F can be listed directly.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int v : list)
        out.append(char(v));
    return out;
}

// Uses the link's own framer, so the tests below check how the driver carries frames and rely on
// the framer being correct.
QByteArray line(const QByteArray &data)
{
    TUartFramer f;
    QByteArray out(UartLine::MaxLine, 0);
    const int n = f.frame(data.constData(), data.size(), reinterpret_cast<quint8 *>(out.data()));
    out.resize(n);
    return out;
}

TUartCounters countersOf(TUartThread &u)
{
    // Larger than the record and filled with a marker, so a byte written behind the 36 becomes
    // visible at index 36.
    QByteArray raw(64, char(0xEE));
    quint16 len = 0;
    u.counters(raw.data(), &len);
    TUartCounters c;
    c.load(raw.constData(), len);
    // Nothing written past the record.
    if (len != 36 || raw.at(36) != char(0xEE))
        qWarning("counter record of %d bytes", len);
    return c;
}

// Reads one frame from a device, waiting up to timeoutMs.
QByteArray readFrame(CIODevice &dev, int timeoutMs)
{
    // Longer than the largest frame of 1536 bytes: a packet queue drops what does not fit the
    // reader's buffer.
    QByteArray buf(2048, 0);
    QDeadlineTimer dl(timeoutMs);
    // Reads at least once even with a timeout of 0. An empty result means that no frame came in
    // time.
    do {
        const int n = dev.read(buf.data(), quint16(buf.size()), 10);
        if (n > 0)
            return buf.left(n);
    } while (!dl.hasExpired());
    return QByteArray();
}

// Records a device's signal codes in the test thread (queued), so the
// record is never touched from the device thread.
class CodeRecorder : public QObject
{
    Q_OBJECT
public:
    explicit CodeRecorder(CIODevice *dev)
    {
        // A queued slot runs only while the test thread processes events, as the QTRY macros and
        // qWait do. A plain check of the record right after a device call may still see the old
        // state.
        connect(dev, &CIODevice::signal, this, &CodeRecorder::take, Qt::QueuedConnection);
    }
    int count() const { return codes.size(); }
    int count(quint32 code) const { return codes.count(code); }
    bool contains(quint32 code) const { return codes.contains(code); }
    void clear() { codes.clear(); }
    QList<quint32> codes;
public slots:
    void take(quint32 code) { codes.append(code); }
};

// Records the driver's log texts in the test thread (queued).
class TextRecorder : public QObject
{
    Q_OBJECT
public:
    explicit TextRecorder(TUartThread *dev)
    {
        connect(dev, &TUartThread::sgMessage, this, &TextRecorder::take, Qt::QueuedConnection);
    }
    QStringList texts;
public slots:
    void take(QString text) { texts.append(text); }
};

// Starts a device thread and ends it when the scope ends.
struct Running
{
    // Declare it after the device and its recorders: locals are destroyed in reverse order, so the
    // thread has ended before the objects it uses go away.
    explicit Running(CIODevice *t) : t(t) { t->start(); }
    ~Running()
    {
        // quit() only asks the thread to end, so waitFinished() has to follow before the device
        // may be destroyed. The device itself is not owned.
        t->quit();
        t->waitFinished();
    }
    CIODevice *t;
};

} // namespace

class TstUartThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensPtyAndReceives();
    void receiveCountsBadFrames_data();
    void receiveCountsBadFrames();
    void sendsFramedOnePerWrite();
    void byteAtATime();
    void missingPortRetries();
    void plainNameMustBeTheBridge();
    void openFailureLoggedOnce_data();
    void openFailureLoggedOnce();
    void otherModeNeverOpens();
    void rawMode();
    void unplugAndReplug();
    void resetKeepsQueueFigures();
    void oversizedSendEntryDropped();
    void loopDevice();
    void loopDeviceOrderBeforeStart();

private:
    // One directory for all tests and removed with the object, so each test uses its own file
    // names in it.
    QTemporaryDir dir;
};

void TstUartThread::initTestCase()
{
    // A queued connection looks up the argument type by the name in the signal's signature. Qt
    // runs this function before the tests, so the name is known before a recorder connects.
    qRegisterMetaType<quint32>("quint32");
    QVERIFY(dir.isValid());
}

void TstUartThread::opensPtyAndReceives()
{
    TestPty pty;
    QVERIFY(pty.isOpen());
    // Mode 0 is the framed mode: data is framed on the line and the receive queue keeps packets.
    TUartThread uart(pty.slavePath, 0);
    CodeRecorder spy(&uart);
    Running run(&uart);
    // The port is opened in the driver's thread, so the state has to be polled. Bytes written to
    // the terminal earlier would not be sure to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, StateWaitMs);
    QCOMPARE(spy.codes.first(), quint32(0));

    const QByteArray a = bytes({0x45, 0x10, 0x03, 0x16, 0x10, 0x02, 0x00});
    QVERIFY(pty.write(line(a)));
    QCOMPARE(readFrame(uart, StateWaitMs), a);
    QTRY_VERIFY_WITH_TIMEOUT(spy.contains(1), StateWaitMs);

    const TUartCounters c = countersOf(uart);
    // Line bytes are counted, not data bytes: 7 data bytes, 2 doubled DLEs and 7 bytes of framing
    // make 16.
    QCOMPARE(c.bytesReceived, quint32(line(a).size()));
    QCOMPARE(c.receiveErrors, quint32(0));
    QCOMPARE(c.rxSize, quint32(6144));
    QCOMPARE(c.txSize, quint32(6144));
    // readFrame() has already taken the only packet out, together with its 4 extra bytes.
    QCOMPARE(c.rxUsed, quint32(0));
}

void TstUartThread::receiveCountsBadFrames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("bad");
    const QByteArray a = bytes({1, 2, 3});
    QByteArray badCrc = line(a);
    // Flips one bit in the last CRC byte, which leaves the framing intact and makes only the check
    // fail.
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
    QTest::newRow("good") << line(a) << 1 << 0;
    QTest::newRow("bad crc") << (badCrc + line(a)) << 1 << 1;
    QTest::newRow("garbage") << (bytes({0x10, 0x03, 0x99}) + line(a) + bytes({0x16, 0x16}) + line(a)) << 2 << 0;
    QTest::newRow("restart") << (bytes({0x16, 0x10, 0x02, 0x33}) + line(a)) << 1 << 1;
    // The last four bytes of a line are DLE ETX and its CRC, so behind a bare start they form a
    // frame without data.
    QTest::newRow("empty") << (bytes({0x16, 0x10, 0x02}) + line(a).right(4) + line(a)) << 1 << 1;
    QTest::newRow("1536") << line(QByteArray(1536, 0x10)) << 1 << 0;
}

void TstUartThread::receiveCountsBadFrames()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, good);
    QFETCH(int, bad);
    TestPty pty;
    TUartThread uart(pty.slavePath, 0);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    QVERIFY(pty.write(stream));
    for (int i = 0; i < good; ++i)
        QVERIFY(!readFrame(uart, StateWaitMs).isEmpty());
    // The driver works in its own thread, so the error count is compared only after the last byte
    // of the stream has been counted.
    QTRY_COMPARE_WITH_TIMEOUT(countersOf(uart).bytesReceived, quint32(stream.size()), StateWaitMs);
    QCOMPARE(countersOf(uart).receiveErrors, quint32(bad));
    // No frame may come beyond the expected number, so a bad one must not have slipped into the
    // queue.
    QCOMPARE(readFrame(uart, 50), QByteArray());
}

void TstUartThread::sendsFramedOnePerWrite()
{
    TestPty pty;
    TUartThread uart(pty.slavePath, 0);
    CodeRecorder spy(&uart);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);

    const QByteArray a = bytes({0x10, 0x10, 0x03, 0x16, 0x10, 0x02});
    const QByteArray b(1536, 0x10);
    // write() returns the data bytes taken into the send queue, not the bytes that will go over
    // the line.
    QCOMPARE(uart.write(a.constData(), quint16(a.size()), 10), a.size());
    QCOMPARE(uart.write(b.constData(), quint16(b.size()), 100), b.size());
    // One frame per write, in the order of the calls and with nothing between them. The second is
    // 3079 bytes long, the largest the framer can produce.
    const QByteArray expected = line(a) + line(b);
    QCOMPARE(pty.read(expected.size(), StateWaitMs).toHex(), expected.toHex());
    // Polled, because the bytes can be read at the other end before the driver has updated its
    // counter.
    QTRY_COMPARE_WITH_TIMEOUT(countersOf(uart).bytesSent, quint32(expected.size()), StateWaitMs);
    QCOMPARE(countersOf(uart).sendErrors, quint32(0));
    // Code 2 comes once per frame sent, however many bytes the frame has.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(2), 2, StateWaitMs);
}

void TstUartThread::byteAtATime()
{
    TestPty pty;
    TUartThread uart(pty.slavePath, 0);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    const QByteArray a = bytes({0x10, 0x03, 0x10, 0x16, 0x10, 0x02, 0x7F});
    const QByteArray l = line(a);
    for (char ch : l) {
        QVERIFY(pty.write(QByteArray(1, ch)));
        // The pause spreads the frame over many small reads in the driver, so its parsing state
        // has to last from one read to the next.
        QThread::usleep(300);
    }
    QCOMPARE(readFrame(uart, StateWaitMs), a);
    QCOMPARE(countersOf(uart).receiveErrors, quint32(0));
}

void TstUartThread::missingPortRetries()
{
    TestPty pty;
    // A symbolic link in the test's directory takes the place of the device name, so the port can
    // appear while the driver is already running.
    const QString link = dir.filePath("late-port");
    QFile::remove(link);
    TUartThread uart(link, 0);
    TextRecorder rec(&uart);
    Running run(&uart);
    // The driver has looked for the port and not found it.
    QTRY_COMPARE_WITH_TIMEOUT(rec.texts.size(), 1, StateWaitMs);
    QVERIFY(!uart.isUp());
    // Made only after the first attempt has failed, so the port can come up only through a later
    // retry.
    QVERIFY(QFile::link(pty.slavePath, link));
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    QVERIFY(pty.write(line(bytes({9}))));
    QCOMPARE(readFrame(uart, StateWaitMs), bytes({9}));
}

void TstUartThread::plainNameMustBeTheBridge()
{
    // A pseudo-terminal is no USB bridge: by its plain name it is never chosen.
    TestPty pty;
    // For a path such as /dev/pts/5 this leaves 5. The loop also tries the form pts/5, so neither
    // spelling may lead to the terminal that a full path would open.
    const QString plain = pty.slavePath.mid(pty.slavePath.lastIndexOf('/') + 1);
    for (const QString &name : {plain, QString("pts/") + plain, QString()}) {
        TUartThread uart(name, 0);
        TextRecorder rec(&uart);
        Running run(&uart);
        // The driver has looked for the port, and a retry or so later it
        // still has not opened it.
        QTRY_COMPARE_WITH_TIMEOUT(rec.texts.size(), 1, StateWaitMs);
        // A refusal has no event to wait for, so the test gives the driver time for further
        // attempts and then looks again.
        QTest::qWait(400);
        QVERIFY2(!uart.isUp(), qPrintable(name));
    }
}

void TstUartThread::openFailureLoggedOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The first two rows fail in the search, by full path and by plain name. The third finds its
    // file, but a regular file cannot be opened as a serial port, so the logged reason differs.
    QTest::newRow("missing device node") << dir.filePath("no-such-port") << QString::fromUtf8("не найден");
    QTest::newRow("no bridge of that name") << QString("ttyZ740NONE") << QString::fromUtf8("не найден");
    QTest::newRow("not a serial port") << dir.filePath("plain-file") << QString::fromUtf8("не открывается");
}

void TstUartThread::openFailureLoggedOnce()
{
    // The reason is logged once, not at every retry; the driver keeps
    // retrying.
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Created for every row, though only the last one names it. It must exist before the driver
    // starts, or that row would log the wrong reason.
    QFile plain(dir.filePath("plain-file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    TUartThread uart(name, 0);
    TextRecorder rec(&uart);
    Running run(&uart);
    QTRY_COMPARE_WITH_TIMEOUT(rec.texts.size(), 1, StateWaitMs);
    // Only the beginning is compared, so text behind the reason may vary. The wording up to there
    // is fixed by this check.
    QVERIFY2(rec.texts[0].startsWith(QString::fromUtf8("Порт ") + name + " " + reason), qPrintable(rec.texts[0]));
    // Long enough for about four more attempts, of which each could have logged again.
    QTest::qWait(4 * TUartThread::RetryMs + 200);
    QCOMPARE(rec.texts.size(), 1);
    QVERIFY(!uart.isUp());
}

// With mode 2 the port stays closed although the same path opens in modes 0 and 1.
void TstUartThread::otherModeNeverOpens()
{
    TestPty pty;
    TUartThread uart(pty.slavePath, 2);
    Running run(&uart);
    QTest::qWait(600);
    QVERIFY(!uart.isUp());
}

void TstUartThread::rawMode()
{
    // Mode 1: bytes pass unframed in both directions; the receive queue is a
    // byte stream.
    TestPty pty;
    TUartThread uart(pty.slavePath, 1);
    CodeRecorder spy(&uart);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    // Begins like a frame and ends with DLE ETX but has no CRC. In framed mode it would deliver
    // nothing; here all six bytes must arrive unchanged.
    const QByteArray in = bytes({0x16, 0x10, 0x02, 0x41, 0x10, 0x03});
    QVERIFY(pty.write(in));
    // The figure equals the byte count exactly, as a byte stream has no 4 extra bytes per entry.
    // Waiting for all six lets the read below use a timeout of 0.
    QTRY_COMPARE_WITH_TIMEOUT(uart.available(), in.size(), StateWaitMs);
    QByteArray got(64, 0);
    QCOMPARE(uart.read(got.data(), 64, 0), in.size());
    QCOMPARE(got.left(in.size()), in);
    QTRY_VERIFY_WITH_TIMEOUT(spy.contains(1), StateWaitMs);
    QCOMPARE(countersOf(uart).receiveErrors, quint32(0));
    // The DLE must go out single, where the framer would double it and add start, end and CRC.
    const QByteArray out = bytes({0x10, 0x55});
    QCOMPARE(uart.write(out.constData(), quint16(out.size()), 10), out.size());
    QCOMPARE(pty.read(out.size(), StateWaitMs), out);
    QTRY_COMPARE_WITH_TIMEOUT(countersOf(uart).bytesSent, quint32(out.size()), StateWaitMs);
}

void TstUartThread::unplugAndReplug()
{
    TestPty pty;
    const QString link = dir.filePath("replug-port");
    QFile::remove(link);
    QVERIFY(QFile::link(pty.slavePath, link));
    TUartThread uart(link, 0);
    CodeRecorder spy(&uart);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);

    // Gives the error counter a value other than zero, so that keeping it and clearing it can be
    // told apart later. Reading the good frame behind it shows that the bad one has been dealt
    // with.
    QByteArray bad = line(bytes({1}));
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x40);
    QVERIFY(pty.write(bad + line(bytes({2}))));
    QCOMPARE(readFrame(uart, StateWaitMs), bytes({2}));
    const TUartCounters before = countersOf(uart);
    QCOMPARE(before.receiveErrors, quint32(1));

    // Unplug: the line goes away and the link name is gone.
    spy.clear();
    // The name goes first, so that the driver has no path to reopen once the line closes.
    QFile::remove(link);
    pty.close();
    QTRY_VERIFY_WITH_TIMEOUT(!uart.isUp(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(spy.contains(0), StateWaitMs);
    // The counters keep their values while the port is away.
    const TUartCounters away = countersOf(uart);
    QCOMPARE(away.receiveErrors, before.receiveErrors);
    QCOMPARE(away.bytesReceived, before.bytesReceived);
    // Time for retries while the name is missing; none of them may bring the port up.
    QTest::qWait(300);
    QVERIFY(!uart.isUp());

    // Replug at the same path: a new line, counters zeroed by the open.
    QVERIFY(pty.open());
    // The new terminal may have another path, but the driver knows only the link name, which now
    // leads to it.
    QVERIFY(QFile::link(pty.slavePath, link));
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    const TUartCounters fresh = countersOf(uart);
    QCOMPARE(fresh.receiveErrors, quint32(0));
    QCOMPARE(fresh.bytesReceived, quint32(0));
    QVERIFY(pty.write(line(bytes({3, 4}))));
    QCOMPARE(readFrame(uart, StateWaitMs), bytes({3, 4}));
    // Sending is tried as well, to show that both directions work on the reopened line.
    const QByteArray out = bytes({5});
    QCOMPARE(uart.write(out.constData(), 1, 10), 1);
    QCOMPARE(pty.read(line(out).size(), StateWaitMs), line(out));
}

void TstUartThread::resetKeepsQueueFigures()
{
    TestPty pty;
    TUartThread uart(pty.slavePath, 0);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    // Two frames left waiting in the receive queue.
    QVERIFY(pty.write(line(bytes({1, 2})) + line(bytes({3})) + bytes({0x16, 0x10, 0x02, 0x10, 0x03, 0, 0})));
    // Each waiting packet takes 4 bytes more than its data: 6 for the first and 5 for the second,
    // together 11.
    QTRY_COMPARE_WITH_TIMEOUT(countersOf(uart).rxUsed, quint32(4 + 2 + 4 + 1), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(countersOf(uart).receiveErrors, quint32(1), StateWaitMs);
    // Clears the traffic counts only. The queue figures describe what is stored at the moment, so
    // they must still report the 11 bytes, and both frames must remain readable.
    uart.resetCounters();
    const TUartCounters c = countersOf(uart);
    QCOMPARE(c.bytesReceived, quint32(0));
    QCOMPARE(c.receiveErrors, quint32(0));
    QCOMPARE(c.bytesSent, quint32(0));
    QCOMPARE(c.rxUsed, quint32(11));
    QCOMPARE(c.rxSize, quint32(6144));
    QCOMPARE(uart.available(), 11);
    QCOMPARE(readFrame(uart, 100), bytes({1, 2}));
    QCOMPARE(readFrame(uart, 100), bytes({3}));
    QCOMPARE(uart.available(), 0);
}

void TstUartThread::oversizedSendEntryDropped()
{
    TestPty pty;
    TUartThread uart(pty.slavePath, 0);
    Running run(&uart);
    QTRY_VERIFY_WITH_TIMEOUT(uart.isUp(), StateWaitMs);
    const QByteArray big(1537, 0x22);
    const QByteArray small = bytes({0x33});
    // The send queue takes any packet that fits its 6144 bytes, so the write succeeds. The limit
    // of 1536 applies later, when the entry is framed, so a full return value does not promise
    // that it is sent.
    QCOMPARE(uart.write(big.constData(), quint16(big.size()), 10), big.size());
    QCOMPARE(uart.write(small.constData(), 1, 10), 1);
    // The oversized entry never reaches the line; the next frame does.
    QCOMPARE(pty.read(line(small).size(), StateWaitMs), line(small));
    QCOMPARE(pty.read(1, 200), QByteArray());
}

void TstUartThread::loopDevice()
{
    CLoopThread loop(8192, 8192);
    CodeRecorder spy(&loop);
    Running run(&loop);
    QTRY_VERIFY_WITH_TIMEOUT(loop.isUp(), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, StateWaitMs);
    // Taken out of the record, so the counting below starts from zero again.
    QCOMPARE(spy.codes.takeFirst(), quint32(0));
    QCOMPARE(loop.available(), 0);

    const QByteArray a = bytes({1, 2, 3, 0x10});
    QCOMPARE(loop.write(a.constData(), quint16(a.size()), 10), a.size());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, StateWaitMs);
    // One write yields code 2 for the sending and then code 1 for the arrival, in this order.
    QCOMPARE(spy.codes.at(0), quint32(2));
    QCOMPARE(spy.codes.at(1), quint32(1));
    // The received frame is stored as a packet: 4 extra bytes + 4 data bytes = 8.
    QCOMPARE(loop.available(), 4 + a.size());
    QCOMPARE(readFrame(loop, 100), a);
    QCOMPARE(loop.available(), 0);

    // A frame longer than 1536 bytes is lost.
    spy.clear();
    // The write is accepted and reported as sent with code 2, but code 1 does not follow and
    // nothing can be read.
    const QByteArray big(1537, 0x44);
    QCOMPARE(loop.write(big.constData(), quint16(big.size()), 10), big.size());
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, StateWaitMs);
    QCOMPARE(spy.codes.at(0), quint32(2));
    QCOMPARE(readFrame(loop, 100), QByteArray());
}

// Frames written before the thread runs wait in the queue and come through in order once it
// starts. Their lengths and contents differ, so a swapped or merged frame would show.
void TstUartThread::loopDeviceOrderBeforeStart()
{
    CLoopThread loop(8192, 8192);
    const QList<QByteArray> frames{bytes({1}), bytes({2, 2}), bytes({3, 3, 3})};
    for (const QByteArray &f : frames)
        QCOMPARE(loop.write(f.constData(), quint16(f.size()), 0), f.size());
    Running run(&loop);
    for (const QByteArray &f : frames)
        QCOMPARE(readFrame(loop, StateWaitMs), f);
}

QTEST_GUILESS_MAIN(TstUartThread)
#include "tst_uartthread.moc"
