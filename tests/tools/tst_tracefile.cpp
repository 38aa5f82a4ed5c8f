// Trace lines and trace files: text lines, the pcap header and records as
// bytes, and captures read back with libpcap.
#include "tools/ttracefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/harness/pcapread.h"

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// A file that cannot be opened reads as an empty array, so a comparison with expected content
// fails instead of stopping the run.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The caller must make sure that four bytes exist from `at` on; pcapBytes() checks the record's
// size before it reads any field.
quint32 le32(const QByteArray &a, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(a.constData()) + at);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot it is named after.
class TstTraceFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void kinds_data();
    void kinds();
    void pcapBytes();
    void pcapReadBack();
    void textFile();
    void reopenReplaces();
    void ownerOnly();
    void openFailures();
    void writeErrorClosesText();
    void partialRecordTakenBack();

private:
    // One folder serves the whole run and is removed with the test object, so each test uses file
    // names of its own to stay independent of the others.
    QTemporaryDir dir;
};

// Qt Test calls this first, and a failure here keeps the other tests from running without a
// folder.
void TstTraceFile::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TstTraceFile::lines_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("line");
    // Channels are given as plain numbers, so these rows also pin the numbering: 0 Port Rx, 1 Port
    // Tx, 2 LAN Rx, 3 LAN Tx. Milliseconds take three digits, so 7 becomes 007, and the last byte
    // too is followed by a comma and a space.
    QTest::newRow("lan rx") << QTime(9, 5, 3, 7) << 2 << QByteArray::fromHex("01ab")
                            << QStringLiteral("09:05:03:007; LAN Rx=>0x01, 0xAB, ");
    QTest::newRow("port tx") << QTime(23, 59, 59, 999) << 1 << QByteArray::fromHex("ff007f")
                             << QStringLiteral("23:59:59:999; Port Tx=>0xFF, 0x00, 0x7F, ");
    QTest::newRow("port rx") << QTime(0, 0, 0, 0) << 0 << QByteArray(1, '\x0a')
                             << QStringLiteral("00:00:00:000; Port Rx=>0x0A, ");
    QTest::newRow("lan tx") << QTime(12, 1, 2, 30) << 3 << QByteArray::fromHex("c3")
                            << QStringLiteral("12:01:02:030; LAN Tx=>0xC3, ");
}

void TstTraceFile::lines()
{
    QFETCH(QTime, time);
    QFETCH(int, channel);
    QFETCH(QByteArray, frame);
    QFETCH(QString, line);
    QCOMPARE(traceLine(time, channel, frame), line);
}

void TstTraceFile::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("pcap") << "/tmp/a.pcap" << int(TTraceFile::Pcap);
    QTest::newRow("upper case") << "trace.PCAP" << int(TTraceFile::Pcap);
    QTest::newRow("text") << "run.txt" << int(TTraceFile::Text);
    QTest::newRow("mixed case text") << "run.TxT" << int(TTraceFile::Text);
    // The suffix decides, not a folder name.
    QTest::newRow("folder named .txt") << "C:/logs.txt/run.pcap" << int(TTraceFile::Pcap);
    QTest::newRow("folder named .pcap") << "/x.pcap/run.txt" << int(TTraceFile::Text);
    QTest::newRow("no suffix") << "trace" << int(TTraceFile::None);
    // Only the end of the name counts, so a known suffix followed by another one gives None.
    QTest::newRow("suffix inside") << "a.pcap.bak" << int(TTraceFile::None);
    QTest::newRow("pcapng") << "a.pcapng" << int(TTraceFile::None);
}

void TstTraceFile::kinds()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(TTraceFile::kindOf(name)), kind);
}

void TstTraceFile::pcapBytes()
{
    // All fields are little-endian: magic a1b2c3d4, version 2.4, two zero words, snapshot length
    // 65536 and link type 1 for Ethernet, 24 bytes in all.
    QCOMPARE(TTraceFile::pcapHeader(), QByteArray::fromHex("d4c3b2a1" "0200" "0400" "00000000" "00000000"
                                                           "00000100" "01000000"));
    // 2024-03-01 13:02:05.250 UTC: real date and time, not seconds since midnight.
    const QDateTime when(QDate(2024, 3, 1), QTime(13, 2, 5, 250), Qt::UTC);
    const QByteArray frame = QByteArray::fromHex("0102030405");
    const QByteArray r = TTraceFile::pcapRecord(when, frame);
    // The 16 bytes ahead of the frame are four words: seconds, microseconds, captured length and
    // original length. Here 250 ms become 250000 microseconds, and both lengths are 5 because the
    // frame is stored whole.
    QCOMPARE(r.size(), 16 + 5);
    QCOMPARE(le32(r, 0), quint32(1709298125));
    QCOMPARE(le32(r, 4), quint32(250000));
    QCOMPARE(le32(r, 8), quint32(5));
    QCOMPARE(le32(r, 12), quint32(5));
    QCOMPARE(r.mid(16), frame);
    // The same instant in local time gives the same record.
    QCOMPARE(TTraceFile::pcapRecord(when.toLocalTime(), frame), r);
}

void TstTraceFile::pcapReadBack()
{
    const QString path = dir.filePath("capture.pcap");
    TTraceFile f;
    QVERIFY(f.open(path));
    QCOMPARE(int(f.kind()), int(TTraceFile::Pcap));
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1700000000123);
    QVector<QByteArray> lan;
    for (int i = 0; i < 5; ++i) {
        // Frames of 60, 160, 260, 360 and 460 bytes, each filled with its own letter, make a lost,
        // cut or swapped record visible.
        const QByteArray frame(60 + i * 100, char('a' + i));
        lan << frame;
        const int channel = i % 2 ? TraceLanTx : TraceLanRx;
        QCOMPARE(int(f.write(channel, frame, t0.addMSecs(i), QString())), int(TTraceFile::Written));
        // Radio-port frames are no Ethernet frames: kept out of the capture.
        QCOMPARE(int(f.write(i % 2 ? TraceBusRx : TraceBusTx, QByteArray("xyz"), t0, QString())),
                 int(TTraceFile::Skipped));
    }
    f.close();
    QVERIFY(!f.isOpen());

    // Starts at a value other than the expected one, so the link type check passes only if
    // readPcap() has set it.
    int linkType = -1;
    QString error;
    const QVector<PcapRecord> got = readPcap(path, &linkType, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(linkType, DLT_EN10MB);
    // A failed QCOMPARE leaves the function, so the loop below never indexes past the end of
    // `lan`.
    QCOMPARE(got.size(), lan.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].data, lan[i]);
        QCOMPARE(got[i].sec, qint64(1700000000));
        // The start time ends in 123 ms and each frame is 1 ms later, so record 4 has 127000
        // microseconds and the second never changes.
        QCOMPARE(got[i].usec, qint64(123000 + i * 1000));
    }
}

void TstTraceFile::textFile()
{
    const QString path = dir.filePath("lines.txt");
    TTraceFile f;
    QVERIFY(f.open(path));
    QCOMPARE(int(f.kind()), int(TTraceFile::Text));
    const QDateTime now = QDateTime::currentDateTime();
    // Only the line passed last reaches a text file, with a newline added; the frame bytes and the
    // time do not show. Frames of the radio port are written here too, unlike in a capture.
    QCOMPARE(int(f.write(TraceBusRx, "a", now, QStringLiteral("first"))), int(TTraceFile::Written));
    QCOMPARE(int(f.write(TraceLanTx, "b", now, QStringLiteral("second"))), int(TTraceFile::Written));
    // The file is still open at this point, so both lines must have reached it by the time write()
    // returned.
    QCOMPARE(readAll(path), QByteArray("first\nsecond\n"));
    f.close();
    QCOMPARE(int(f.write(TraceBusRx, "a", now, QStringLiteral("late"))), int(TTraceFile::Failed));
    QCOMPARE(readAll(path), QByteArray("first\nsecond\n"));
}

void TstTraceFile::reopenReplaces()
{
    const QString path = dir.filePath("again.pcap");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the 24-byte header, so any old content left behind would show in the comparison.
    old.write(QByteArray(1000, 'z'));
    old.close();
    TTraceFile f;
    QVERIFY(f.open(path));
    f.close();
    QCOMPARE(readAll(path), TTraceFile::pcapHeader());
}

void TstTraceFile::ownerOnly()
{
    // With an empty umask, nothing but open() itself can narrow the permissions; an inherited mask
    // such as 077 would hide a missing restriction.
    const mode_t old = ::umask(0);
    const QString fresh = dir.filePath("fresh.pcap");
    const QString existing = dir.filePath("existing.txt");
    QFile e(existing);
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    // Mode 0644: open() has to tighten a file that already exists, not just create new ones with
    // the right mode.
    QVERIFY(e.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther
                             | QFileDevice::ReadGroup));
    TTraceFile f;
    QVERIFY(f.open(fresh));
    TTraceFile g;
    QVERIFY(g.open(existing));
    ::umask(old);
    for (const QString &path : {fresh, existing}) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }
}

void TstTraceFile::openFailures()
{
    TTraceFile f;
    // The name is judged before anything touches the disk, so a refused name leaves no empty file
    // behind.
    QVERIFY(!f.open(dir.filePath("no-kind.dat")));
    QVERIFY(!QFileInfo::exists(dir.filePath("no-kind.dat")));
    // Not the system's doing: the name is the reason.
    QCOMPARE(f.errorString(), QString::fromUtf8("имя не оканчивается на .pcap или .txt"));
    // Missing folders are not created. The same object is used throughout, so each failure must
    // replace the previous reason and leave the object fit for another open().
    QVERIFY(!f.open(dir.filePath("missing/folder/x.pcap")));
    QVERIFY(!f.isOpen());
    QCOMPARE(f.errorString(), qt_error_string(ENOENT));
    // A pcap file whose header cannot be written is no capture.
    const QString full = dir.filePath("full.pcap");
    // Opening /dev/full works, but every write to it fails with ENOSPC; the link gives the device
    // a name with the needed suffix.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    QVERIFY(!f.open(full));
    QVERIFY(!f.isOpen());
    QCOMPARE(f.errorString(), qt_error_string(ENOSPC));
    // An opening that works leaves no reason behind.
    QVERIFY(f.open(dir.filePath("fine.txt")));
    QCOMPARE(f.errorString(), QString());
}

void TstTraceFile::writeErrorClosesText()
{
    const QString full = dir.filePath("full.txt");
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
    TTraceFile f;
    // Opening succeeds here, while the .pcap link to the same device in openFailures() does not: a
    // text file has no header, so the first line is the first write to fail.
    QVERIFY(f.open(full));
    QCOMPARE(int(f.write(TraceLanRx, "a", QDateTime::currentDateTime(), QStringLiteral("x"))),
             int(TTraceFile::Failed));
    QVERIFY(!f.isOpen());
}

void TstTraceFile::partialRecordTakenBack()
{
    // A file size limit that the third record crosses: what the failed write
    // got out is taken back, so the file ends after the last whole record.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for the whole process, so the old one is kept and put back. With SIGXFSZ
    // ignored, a write beyond the limit returns short or with an error instead of ending the
    // process.
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const QString path = dir.filePath("limited.pcap");
    TTraceFile f;
    QVERIFY(f.open(path));
    const QByteArray frame(100, '\x55');
    const QDateTime now = QDateTime::currentDateTime();
    struct rlimit lim = old;
    // Header 24, two records of 16 + 100 bytes, and 50 bytes to spare give a limit of 306. The
    // third record would end at 372, so only part of it fits. Only the soft limit is lowered,
    // which lets the process raise it again.
    lim.rlim_cur = 24 + 2 * 116 + 50;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &lim), 0);
    // The results are checked only after the limit is restored, since a failing QCOMPARE returns
    // at once and would leave the limit in force for everything written later.
    const int r1 = f.write(TraceLanRx, frame, now, QString());
    const int r2 = f.write(TraceLanRx, frame, now, QString());
    const int r3 = f.write(TraceLanRx, frame, now, QString());
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
    QCOMPARE(r1, int(TTraceFile::Written));
    QCOMPARE(r2, int(TTraceFile::Written));
    QCOMPARE(r3, int(TTraceFile::Failed));
    QVERIFY(!f.isOpen());
    QCOMPARE(QFileInfo(path).size(), qint64(24 + 2 * 116));
    int linkType;
    QString error;
    // The reader finds two records and no error, which a leftover piece of the third would spoil.
    QCOMPARE(readPcap(path, &linkType, &error).size(), 2);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TstTraceFile)
#include "tst_tracefile.moc"
