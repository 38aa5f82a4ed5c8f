// End to end over the local link: the terminal's serial driver, network
// thread and in-program stack on one side of a pseudo-terminal; on the other
// the emulator's serial front end, bridged to a TAP device where the kernel's
// TCP/IP stack and the emulator serve the controller's port. Everything on
// the controller's side runs in a private network namespace made here.
#include <QtTest>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "link/tlinkmsg.h"
#include "link/tlinkthreadlocal.h"
#include "link/tuartframe.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "tests/harness/patience.h"

namespace {

const QString tapName = QStringLiteral("z740tap");

bool run(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(StateWaitMs))
        return false;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray requestMsg(quint16 module, quint8 kind, quint8 index, const QByteArray &payload, quint16 replyLen)
{
    TLinkHeader h{module, index, kind, quint16(payload.size()), replyLen};
    return QByteArray(reinterpret_cast<const char *>(&h), sizeof h) + payload;
}

TLinkHeader headerOf(const QByteArray &reply)
{
    TLinkHeader h{};
    if (reply.size() >= 9)
        std::memcpy(&h, reply.constData() + 1, sizeof h);
    return h;
}

// A child process whose standard output is watched line by line.
class Child
{
public:
    ~Child() { stop(); }
    bool start(const QStringList &args, const QString &readyPrefix)
    {
        proc.setProcessChannelMode(QProcess::SeparateChannels);
        proc.start(QStringLiteral("ip"), args);
        if (!proc.waitForStarted(StateWaitMs))
            return false;
        QDeadlineTimer dl(StateWaitMs);
        while (!dl.hasExpired()) {
            if (proc.canReadLine() || proc.waitForReadyRead(100)) {
                while (proc.canReadLine()) {
                    const QString line = QString::fromLocal8Bit(proc.readLine()).trimmed();
                    lines << line;
                    if (line.startsWith(readyPrefix))
                        return true;
                }
            }
            if (proc.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    // Waits for a line of standard output that starts with prefix.
    bool waitLine(const QString &prefix, int timeoutMs)
    {
        QDeadlineTimer dl(timeoutMs);
        do {
            while (proc.canReadLine())
                lines << QString::fromLocal8Bit(proc.readLine()).trimmed();
            for (const QString &l : qAsConst(lines))
                if (l.startsWith(prefix))
                    return true;
            QTest::qWait(20);
        } while (!dl.hasExpired());
        return false;
    }
    void send(const QByteArray &line)
    {
        proc.write(line + '\n');
        proc.waitForBytesWritten(1000);
    }
    // Sends a command and waits until the child has carried it out (its
    // "ok" line); true when it did.
    bool command(const QByteArray &line)
    {
        lines.clear();
        send(line);
        return waitLine(QStringLiteral("ok ") + QString::fromLatin1(line.split(' ').first()), StateWaitMs);
    }
    void stop()
    {
        if (proc.state() == QProcess::NotRunning)
            return;
        proc.terminate();
        if (!proc.waitForFinished(5000)) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    QString output()
    {
        lines << QString::fromLocal8Bit(proc.readAllStandardOutput()).split('\n');
        return lines.join('\n') + QString::fromLocal8Bit(proc.readAllStandardError());
    }
    QProcess proc;
    QStringList lines;
};

} // namespace

class TstLocalE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void loginAndLinkUp();
    void requestsOverTheLine();
    void lineFaults_data();
    void lineFaults();
    void byteAtATime();
    void streamMessages();
    void fullSendFifoFailsRequests();
    void randomLineFaults_data();
    void randomLineFaults();
    void unplugAndReplug();
    void replugToAnotherController();

private:
    bool startLink(quint16 replyTimeoutMs = TLinkThreadLocal::ReplyTimeoutMs);
    void stopLink();
    QByteArray ask(int winId, const QByteArray &req, bool linkRequest, int timeoutMs = StateWaitMs);
    QStringList drainLog();
    quint64 bridgeStat(const QString &name);

    QString ns;
    QTemporaryDir dir{QStringLiteral("/tmp/z740l-XXXXXX")};
    QString ptyLink;
    Child emulator;
    Child bridge;
    bool nsMade = false;
    TLinkThreadLocal *link = nullptr;
    QStringList log;
};

void TstLocalE2e::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("needs root for a network namespace and a TAP device");
    if (!QFileInfo::exists(QStringLiteral("/dev/net/tun")))
        QSKIP("no /dev/net/tun");
    if (!run({QStringLiteral("netns"), QStringLiteral("list")}))
        QSKIP("ip netns is not available");
    QVERIFY(dir.isValid());
    ptyLink = dir.filePath(QStringLiteral("tty"));
    QVERIFY2(ptyLink.toUtf8().size() < 32, qPrintable(ptyLink));

    // Namespaces left behind by an earlier run of this test that died.
    QString list;
    run({QStringLiteral("netns"), QStringLiteral("list")}, &list);
    const QRegularExpression stale(QStringLiteral("^z740loc(\\d+)\\b"), QRegularExpression::MultilineOption);
    for (auto it = stale.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!QFileInfo::exists(QStringLiteral("/proc/") + m.captured(1)))
            run({QStringLiteral("netns"), QStringLiteral("del"), m.captured(0)});
    }
    ns = QStringLiteral("z740loc%1").arg(::getpid());
    run({QStringLiteral("netns"), QStringLiteral("del"), ns});
    if (!run({QStringLiteral("netns"), QStringLiteral("add"), ns}))
        QSKIP("cannot make a network namespace");
    nsMade = true;
    const QStringList exec{QStringLiteral("netns"), QStringLiteral("exec"), ns};
    QString out;
    QVERIFY(run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));
    if (!run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("tuntap"), QStringLiteral("add"), QStringLiteral("dev"), tapName, QStringLiteral("mode"), QStringLiteral("tap")}, &out))
        QSKIP(qPrintable(QStringLiteral("cannot make a TAP device: ") + out));
    // No IPv6 on the TAP: only the controller's IPv4 traffic crosses the line.
    if (QFileInfo::exists(QStringLiteral("/proc/sys/net/ipv6")))
        QVERIFY2(run(exec + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                        QStringLiteral("echo 1 > /proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(tapName)}, &out),
                 qPrintable(out));
    if (QFileInfo::exists(QStringLiteral("/proc/sys/net/ipv6"))) {
        QVERIFY(run(exec + QStringList{QStringLiteral("cat"), QStringLiteral("/proc/sys/net/ipv6/conf/%1/disable_ipv6").arg(tapName)}, &out));
        QCOMPARE(out.trimmed(), QStringLiteral("1"));
    }
    QVERIFY(run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("192.168.1.3/24"), QStringLiteral("dev"), tapName}, &out));
    QVERIFY2(run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), tapName, QStringLiteral("up")}, &out), qPrintable(out));
    // The controller's own stack resends a lost segment after 20 to 160 ms;
    // the kernel standing in for it waits at least 200 ms unless told so.
    QVERIFY2(run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("192.168.1.0/24"),
                                    QStringLiteral("dev"), tapName, QStringLiteral("proto"), QStringLiteral("kernel"), QStringLiteral("scope"),
                                    QStringLiteral("link"), QStringLiteral("src"), QStringLiteral("192.168.1.3"), QStringLiteral("rto_min"),
                                    QStringLiteral("20ms")}, &out),
             qPrintable(out));

    // The children die with this test, also when it crashes.
    const QStringList tied{QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--")};
    QVERIFY2(emulator.start(exec + tied + QStringList{QStringLiteral(EMULATOR), QStringLiteral("--address"), QStringLiteral("192.168.1.3"),
                                               QStringLiteral("--settings"), QStringLiteral(SHIPPED_SETTINGS)},
                            QStringLiteral("listening")),
             qPrintable(emulator.output()));
    QVERIFY2(bridge.start(exec + tied + QStringList{QStringLiteral(BRIDGE), QStringLiteral("--pty"), ptyLink, QStringLiteral("--tap"), tapName},
                          QStringLiteral("ready")),
             qPrintable(bridge.output()));
    TTermSettings::setGlobalPath(QStringLiteral(SHIPPED_SETTINGS));
}

void TstLocalE2e::cleanupTestCase()
{
    stopLink();
    bridge.stop();
    emulator.stop();
    if (nsMade)
        run({QStringLiteral("netns"), QStringLiteral("del"), ns});
}

void TstLocalE2e::cleanup()
{
    if (QTest::currentTestFailed()) {
        qInfo().noquote() << "terminal log:\n" << drainLog().join('\n');
        bridge.send("stats");
        QTest::qWait(100);
        qInfo().noquote() << "bridge:\n" << bridge.output();
    }
}

bool TstLocalE2e::startLink(quint16 replyTimeoutMs)
{
    if (link)
        return true;
    char field[32];
    strToField(ptyLink, field, sizeof field);
    link = new TLinkThreadLocal(1, field);
    link->setReplyTimeout(replyTimeoutMs);
    link->start();
    return true;
}

void TstLocalE2e::stopLink()
{
    if (!link)
        return;
    link->quit();
    link->waitFinished();
    delete link;
    link = nullptr;
}

QStringList TstLocalE2e::drainLog()
{
    QString text;
    while (link && link->getMessage(text))
        log << text;
    return log;
}

QByteArray TstLocalE2e::ask(int winId, const QByteArray &req, bool linkRequest, int timeoutMs)
{
    const TLinkHeader *h = reinterpret_cast<const TLinkHeader *>(req.constData());
    const bool queued = linkRequest ? link->putLinkRequest(winId, h) : link->putRequest(winId, h, true);
    if (!queued)
        return QByteArray("not queued");
    QDeadlineTimer dl(timeoutMs);
    while (!dl.hasExpired()) {
        int id = -1;
        QByteArray msg;
        while (link->readReply(id, msg))
            if (id == winId)
                return msg;
        QTest::qWait(5);
    }
    return QByteArray();
}

void TstLocalE2e::loginAndLinkUp()
{
    // Login and the two set-up exchanges each get their answer at the first
    // try; the link comes up only when all of them did. The reply time-out
    // is longer than the link's own here, so that a busy machine (the
    // emulator, the bridge and the stack all take their turn) is not taken
    // for a lost answer; the other tests use the link's own.
    stopLink();
    QVERIFY(startLink(5000));
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    const QStringList lines = drainLog();
    QVERIFY2(lines.contains(QStringLiteral("HDLC->") + QString::fromUtf8("Установлено TCP соединение c контроллером")),
             qPrintable(lines.join('\n')));
    bool up = false;
    for (const QString &l : lines)
        up = up || (l.contains(QString::fromUtf8("Установлено соединение с контроллером")) && l.contains("Z-740"));
    QVERIFY2(up, qPrintable(lines.join('\n')));
    for (const QString &l : lines)
        QVERIFY2(!l.contains(QString::fromUtf8("Ошибка")), qPrintable(l));
    stopLink();
}

void TstLocalE2e::requestsOverTheLine()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);

    // The descriptor, and configuration memory reads of 256 bytes.
    const QByteArray dsc = ask(101, requestMsg(2, 2, 0, QByteArray(), 0), false);
    QVERIFY2(dsc.size() >= 9 + 109, dsc.toHex().constData());
    QCOMPARE(int(dsc.at(0)), 1);
    QVERIFY(dsc.mid(9).contains("Z-740"));
    for (int offset = 0; offset < 4 * 256; offset += 256) {
        const QByteArray off = QByteArray::fromHex(QByteArray::number(offset, 16).rightJustified(4, '0'));
        const QByteArray r = ask(102, requestMsg(5, 0, 0, off, 256), false);
        QVERIFY2(r.size() >= 9, qPrintable(QString::number(offset)));
        QCOMPARE(int(r.at(0)), 1);
        QCOMPARE(int(headerOf(r).replyLen), 256);
        QCOMPARE(r.size(), 9 + 256);
    }

    // The terminal's own link answers for the line and the stack.
    const QByteArray uart = ask(30, requestMsg(2, 6, 0, QByteArray(), 0), true);
    QCOMPARE(uart.size(), 45);
    TUartCounters c;
    QVERIFY(c.load(uart.constData() + 9, 36));
    QVERIFY(c.bytesSent > 0);
    QVERIFY(c.bytesReceived > 0);
    const QByteArray tcp = ask(31, requestMsg(18, 11, 0, QByteArray(1, 2), 0), true);
    QCOMPARE(tcp.size(), 9 + 61);
    QCOMPARE(int(tcp.at(9)), 2);
}

void TstLocalE2e::lineFaults_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("bad CRC") << QByteArray("badcrc 3");
    QTest::newRow("garbage") << QByteArray("garbage 5");
    QTest::newRow("DLE patterns") << QByteArray("dle 5");
    QTest::newRow("restart inside a frame") << QByteArray("restart 5");
}

void TstLocalE2e::lineFaults()
{
    QFETCH(QByteArray, fault);
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    ask(30, requestMsg(2, 7, 0, QByteArray(), 0), true);
    QVERIFY(bridge.command(fault));
    // Requests keep being answered: a spoiled frame is retransmitted by TCP.
    for (int i = 0; i < 8; ++i) {
        const QByteArray r = ask(102, requestMsg(5, 0, 0, QByteArray(2, 0), 256), false);
        QVERIFY2(r.size() == 9 + 256, qPrintable(QStringLiteral("request %1").arg(i)));
    }
    QVERIFY(link->isLinkUp());
    TUartCounters c;
    QVERIFY(c.load(ask(30, requestMsg(2, 6, 0, QByteArray(), 0), true).constData() + 9, 36));
    if (fault.startsWith("badcrc") || fault.startsWith("restart"))
        QVERIFY2(c.receiveErrors > 0, qPrintable(QString::number(c.receiveErrors)));
}

void TstLocalE2e::byteAtATime()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    QVERIFY(bridge.command("bytewise 1"));
    for (int i = 0; i < 3; ++i) {
        const QByteArray r = ask(102, requestMsg(5, 0, 0, QByteArray(2, 0), 256), false);
        QCOMPARE(r.size(), 9 + 256);
    }
    bridge.send("bytewise 0");
}

void TstLocalE2e::streamMessages()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    // The stream channel is up on both sides once each has the other's report.
    const QString rtpUp = QStringLiteral("HDLC->") + QString::fromUtf8("Установлено RTP соединение c контроллером");
    QTRY_VERIFY_WITH_TIMEOUT(drainLog().contains(rtpUp), StateWaitMs);
    QVERIFY2(emulator.waitLine(QStringLiteral("rtp-peer"), StateWaitMs), qPrintable(emulator.output()));
    // A tracked oscilloscope request on input 1 routes the samples of
    // input 1, whatever their kind, to its window.
    const QByteArray run = requestMsg(26, 0, 1, QByteArray(1, 1), 0);
    QVERIFY(link->putRequest(126, reinterpret_cast<const TLinkHeader *>(run.constData()), true));
    // The request's entry is in place once something has been routed to its
    // window (its reply or the samples it started).
    int id;
    QByteArray msg;
    bool routed = false;
    QDeadlineTimer entered(StateWaitMs);
    while (!routed && !entered.hasExpired()) {
        while (link->readReply(id, msg))
            routed = routed || id == 126;
        QTest::qWait(10);
    }
    QVERIFY2(routed, qPrintable(emulator.output()));
    emulator.send("stream 26 2 1 0102031004");
    QByteArray got;
    QDeadlineTimer dl(StateWaitMs);
    // The run request also starts the controller's own samples: the message
    // sent by hand is looked for among them.
    while (got.isEmpty() && !dl.hasExpired()) {
        while (link->readReply(id, msg))
            if (id == 126 && headerOf(msg).kind == 2 && msg.mid(9) == QByteArray::fromHex("0102031004"))
                got = msg;
        QTest::qWait(10);
    }
    QVERIFY2(!got.isEmpty(), qPrintable(emulator.output()));
    QCOMPARE(int(got.at(0)), 1);
    QCOMPARE(int(headerOf(got).module), 26);
    QCOMPARE(int(headerOf(got).index), 1);
    QCOMPARE(got.mid(9), QByteArray::fromHex("0102031004"));
}

void TstLocalE2e::fullSendFifoFailsRequests()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    // A slow line keeps the control session's send FIFO full: requests it
    // cannot take fail at once with the failure message, none vanishes.
    QVERIFY(bridge.command("rate 20000"));
    int id;
    QByteArray msg;
    while (link->readReply(id, msg)) {
    }
    const int count = 6;
    const QByteArray write = requestMsg(5, 0, 0, QByteArray(2, 0) + QByteArray(1448, 0x10), 0);
    for (int i = 0; i < count; ++i)
        QVERIFY(link->putRequest(102, reinterpret_cast<const TLinkHeader *>(write.constData()), true));
    int failed = 0, answered = 0;
    QDeadlineTimer dl(StateWaitMs);
    while (failed + answered < count && !dl.hasExpired()) {
        while (link->readReply(id, msg)) {
            if (id != 102)
                continue;
            if (msg == QByteArray(1, 0))
                ++failed;
            else
                ++answered;
        }
        QTest::qWait(10);
    }
    bridge.send("rate 300000");
    QCOMPARE(failed + answered, count);
    QVERIFY2(failed >= 1, qPrintable(QString::number(failed)));
    QVERIFY(answered >= 1);
    QVERIFY(link->isLinkUp());
    const QStringList lines = drainLog();
    bool logged = false;
    for (const QString &l : lines)
        logged = logged || (l.contains(QString::fromUtf8("Ошибка передачи команды")) && l.contains("-3"));
    QVERIFY2(logged, qPrintable(lines.join('\n')));
    // The line recovers.
    const QByteArray r = ask(102, requestMsg(5, 0, 0, QByteArray(2, 0), 256), false);
    QCOMPARE(r.size(), 9 + 256);
}

quint64 TstLocalE2e::bridgeStat(const QString &name)
{
    bridge.lines.clear();
    bridge.send("stats");
    if (!bridge.waitLine(QStringLiteral("stats "), StateWaitMs))
        return 0;
    for (const QString &l : qAsConst(bridge.lines)) {
        if (!l.startsWith(QStringLiteral("stats ")))
            continue;
        const QRegularExpression re(QStringLiteral("\\b%1=(\\d+)").arg(name));
        const QRegularExpressionMatch m = re.match(l);
        if (m.hasMatch())
            return m.captured(1).toULongLong();
    }
    return 0;
}

void TstLocalE2e::randomLineFaults_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("counter");
    QTest::newRow("1% of the frames lost") << QByteArray("loss 10000") << QStringLiteral("lost");
    QTest::newRow("0.05% of the bytes corrupted") << QByteArray("corrupt 500") << QStringLiteral("corrupted");
}

void TstLocalE2e::randomLineFaults()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, counter);
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    const quint64 before = bridgeStat(counter);
    QVERIFY(bridge.command("seed 740"));
    QVERIFY(bridge.command(fault));
    // A write of configuration memory in 64-byte pieces and its read-back
    // in pieces of 256 bytes: every exchange completes, only later. (Replies
    // of module 5 kind 0 go to the window that asked first: one window.)
    const int size = 4096;
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) ^ (i >> 8));
    for (int off = 0; off < size; off += 64) {
        const QByteArray at = QByteArray::fromHex(QByteArray::number(off + 64, 16).rightJustified(4, '0'));
        const QByteArray r = ask(102, requestMsg(5, 0, 0, at + image.mid(off, 64), 0), false);
        QVERIFY2(r.size() >= 9 && r.at(0) == 1, qPrintable(QStringLiteral("write at %1").arg(off)));
        QCOMPARE(int(headerOf(r).len), 2 + 64);
    }
    QByteArray back;
    for (int off = 0; off < size; off += 256) {
        const QByteArray at = QByteArray::fromHex(QByteArray::number(off + 64, 16).rightJustified(4, '0'));
        const QByteArray r = ask(102, requestMsg(5, 0, 0, at, 256), false);
        QVERIFY2(r.size() == 9 + 256, qPrintable(QStringLiteral("read at %1").arg(off)));
        back += r.mid(9);
    }
    QCOMPARE(back, image);
    QVERIFY(link->isLinkUp());
    // The faults really happened.
    QVERIFY2(bridgeStat(counter) > before, qPrintable(bridge.output()));
    bridge.send("loss 0");
    bridge.send("corrupt 0");
}

void TstLocalE2e::unplugAndReplug()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    drainLog();
    // The line stays away until the terminal has seen it go.
    QVERIFY(bridge.command("unplug 0"));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isLinkUp(), StateWaitMs);
    QVERIFY(bridge.command("plug"));
    // Back at the same path: the driver reopens it, the stack reconnects the
    // control session and the login runs again.
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    const QByteArray r = ask(102, requestMsg(5, 0, 0, QByteArray(2, 0), 256), false);
    QCOMPARE(r.size(), 9 + 256);
    const QStringList lines = drainLog();
    QVERIFY2(lines.contains(QStringLiteral("HDLC->") + QString::fromUtf8("Закрыто TCP соединение c контроллером")),
             qPrintable(lines.join('\n')));
}

void TstLocalE2e::replugToAnotherController()
{
    QVERIFY(startLink());
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    QVERIFY(bridge.command("unplug 0"));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isLinkUp(), StateWaitMs);
    // Meanwhile the controller behind the line changes its hardware address:
    // the terminal must learn the new one, not wait for the old to expire
    // (two minutes).
    const QStringList exec{QStringLiteral("netns"), QStringLiteral("exec"), ns};
    QString out;
    QVERIFY2(run(exec + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), tapName,
                                    QStringLiteral("address"), QStringLiteral("02:00:00:00:07:41")}, &out),
             qPrintable(out));
    QVERIFY(bridge.command("plug"));
    QTRY_VERIFY_WITH_TIMEOUT(link->isLinkUp(), StateWaitMs);
    const QByteArray r = ask(102, requestMsg(5, 0, 0, QByteArray(2, 0), 256), false);
    QCOMPARE(r.size(), 9 + 256);
}

QTEST_GUILESS_MAIN(TstLocalE2e)
#include "tst_locale2e.moc"
