// The stack against the Linux kernel's own TCP/IP stack: a TAP device at
// 192.168.1.3/24 inside a private network namespace that this test makes for
// itself, so no frame ever leaves it. Skipped where namespaces are not allowed.
#include "tests/harness/stackharness.h"
#include "tests/harness/patience.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace harness;

namespace {

// Runs the stack against kernel TCP and UDP sockets in real time. main() enters the namespace
// first, and initTestCase() then opens the TAP and creates the one stack that all tests share.
// From there pump() moves frames, ticks and Qt events in a single thread, and pumpUntil() repeats
// it until a condition holds. Each TCP test opens its own listening server and waits for the stack
// to connect to it, so a connection left from one test must be gone before the next.
bool inNamespace = false;
// Kept from the failed attempt in main() so that initTestCase() can give it as the reason for
// skipping.
QString namespaceError;

bool writeFile(const char *path, const char *text)
{
    FILE *f = std::fopen(path, "w");
    if (!f)
        return false;
    bool ok = std::fputs(text, f) >= 0;
    // The text is buffered, so a refusal by the kernel may first show when fclose() flushes it.
    // The close is evaluated first so that it happens even after a failed fputs().
    return std::fclose(f) == 0 && ok;
}

// Called before any thread exists: the whole process moves.
bool enterNamespace()
{
    // Enough for a privileged process. Others get a second try with a user namespace of their own,
    // in which they hold the rights to set up a network.
    if (unshare(CLONE_NEWNET) == 0)
        return true;
    // Read before the move: inside a new user namespace without a mapping both calls would return
    // the overflow ids instead.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        namespaceError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    char map[64];
    // The kernel accepts an unprivileged gid_map only after setgroups has been denied, so this has
    // to precede the group mapping.
    writeFile("/proc/self/setgroups", "deny");
    // Maps one id, the caller's, to root inside: for uid 1000 the line is "0 1000 1".
    std::snprintf(map, sizeof map, "0 %u 1", unsigned(uid));
    if (!writeFile("/proc/self/uid_map", map))
        return false;
    std::snprintf(map, sizeof map, "0 %u 1", unsigned(gid));
    return writeFile("/proc/self/gid_map", map);
}

class TapDevice : public NwDevice
{
public:
    ~TapDevice() override
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool open(QString &error)
    {
        fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            error = "no /dev/net/tun";
            return false;
        }
        struct ifreq ifr;
        std::memset(&ifr, 0, sizeof ifr);
        ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
        std::strncpy(ifr.ifr_name, "tap0", IFNAMSIZ - 1);
        if (ioctl(fd, TUNSETIFF, &ifr) != 0) {
            error = "TUNSETIFF refused";
            return false;
        }
        // Done before the link goes up, since the kernel would otherwise send IPv6 neighbour and
        // router discovery frames into the TAP by itself.
        writeFile("/proc/sys/net/ipv6/conf/tap0/disable_ipv6", "1");
        // The shell inherits the namespace, and the && chain stops at the first command that
        // fails, so a zero result means that all three worked.
        int rc = std::system("ip link set lo up && ip addr add 192.168.1.3/24 dev tap0 && ip link set tap0 up");
        if (rc != 0) {
            error = "ip could not configure tap0";
            return false;
        }
        return true;
    }
    bool isUp() const override { return fd >= 0; }
    const quint8 *mac() const override { return reinterpret_cast<const quint8 *>(DriverMac.constData()); }
    int available() override
    {
        // Fetches one frame ahead and reports its size. A frame still waiting is kept, so repeated
        // calls lose nothing. 2048 bytes hold any frame at the usual MTU of 1500, and the
        // non-blocking read leaves the buffer empty when there is none.
        if (pending.isEmpty()) {
            char b[2048];
            ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0)
                pending = QByteArray(b, int(n));
        }
        return pending.size();
    }
    int read(void *buf, quint16 max, int) override
    {
        // Makes read() work without a preceding available().
        available();
        if (pending.isEmpty())
            return 0;
        int n = pending.size();
        // A frame too long for the caller is dropped whole, because a cut one would be useless and
        // keeping it would block those behind it.
        if (n > max) {
            pending.clear();
            return 0;
        }
        std::memcpy(buf, pending.constData(), size_t(n));
        pending.clear();
        return n;
    }
    int write(const void *frame, quint16 len, int) override
    {
        return ::write(fd, frame, len) == ssize_t(len) ? len : 0;
    }
    int fd = -1;
    QByteArray pending;
};

} // namespace

class TstStackKernel : public QObject
{
    Q_OBJECT
private:
    TapDevice tap;
    FakeDevice loop{DriverMac};
    FakeHost host;
    NwStack *stack = nullptr;
    QElapsedTimer clock;
    // Times of the last ticks on the member clock. They persist between pump() calls, which often
    // last only 1 or 2 ms and would otherwise never reach a tick interval.
    qint64 lastFast = 0, lastSlow = 0;

    void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            stack->driverRead();
            if (!loop.rx.isEmpty())
                stack->loopRead();
            qint64 now = clock.elapsed();
            // Fast ticks come at least 20 ms apart and slow ones at least 1000 ms. The mark is set
            // to the present time, so a delay is not made up by a burst of ticks.
            if (now - lastFast >= 20) {
                lastFast = now;
                stack->fastTick();
            }
            if (now - lastSlow >= 1000) {
                lastSlow = now;
                stack->slowTick();
            }
            QCoreApplication::processEvents();
            // Gives up the processor briefly, so that waiting does not turn into a busy loop.
            usleep(500);
        }
    }
    bool pumpUntil(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tried first and then about every 2 ms. It may do work of its own, as
        // the echoing below does, so it must bear being called many times.
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            pump(2);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!inNamespace)
            QSKIP(qPrintable("no private network namespace: " + namespaceError));
        QString error;
        if (!tap.open(error))
            QSKIP(qPrintable(error));
        nwSetClock(nullptr);
        nwHooksInit();
        nwPoolsInit();
        loop.up = true;
        loop.loopBack = true;
        stack = nwCreate(&host, &tap, &loop);
        QVERIFY(stack);
        // The host needs the way back to the stack, which exists only after nwCreate(), and gets
        // it before start().
        host.stack = stack;
        stack->start();
        clock.start();
        stack->loopStatus();
        stack->driverStatus();
    }

    void cleanupTestCase()
    {
        nwDestroy(stack);
        stack = nullptr;
    }

    void controlStreamEchoed()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress("192.168.1.3"), Port));
        QVERIFY(pumpUntil([&] { return stack->tcpSessions()->isConnected(0, 2); }, StateWaitMs));
        // Asked separately because the server side is reported through Qt's event loop and may
        // follow the stack's own view of the connection.
        QVERIFY(pumpUntil([&] { return server.hasPendingConnections(); }, StateWaitMs));
        QTcpSocket *peer = server.nextPendingConnection();
        QCOMPARE(stack->tcpPeer(0, 2), PeerIp);

        // A fixed seed gives the same lengths and contents in each run, so a failure can be
        // repeated.
        QRandomGenerator rnd(7);
        QList<QByteArray> sent;
        QByteArray inbox;
        // TCP keeps no message borders, so bytes are collected until a two-byte length, high byte
        // first, and its payload are complete. For 00 03 61 62 63, n is 3 and 5 bytes go back; a
        // partial message waits for the next call.
        auto echo = [&] {
            inbox += peer->readAll();
            while (inbox.size() >= 2) {
                int n = (quint8(inbox[0]) << 8) | quint8(inbox[1]);
                if (inbox.size() < n + 2)
                    break;
                peer->write(inbox.left(n + 2));
                inbox.remove(0, n + 2);
            }
        };
        host.messages.clear();
        for (int i = 0; i < 200; ++i) {
            // The upper bound is excluded: at most 1458 bytes, which with the two length bytes
            // make 1460, a full TCP segment at an MTU of 1500.
            QByteArray m(int(rnd.bounded(1, 1459)), '\0');
            for (char &c : m)
                c = char(rnd.generate());
            QByteArray hm = hostMessage(m);
            // The stack may refuse a message while its buffers are full. Echoing inside the wait
            // keeps both directions draining; otherwise neither side might get room again.
            QVERIFY(pumpUntil([&] {
                echo();
                return stack->tcpWriteMessage(0, 2, reinterpret_cast<const quint8 *>(hm.constData())) == 1;
            }, StateWaitMs));
            sent << m;
            pump(1);
            echo();
        }
        QVERIFY(pumpUntil([&] {
            echo();
            return host.messages.size() >= sent.size();
        }, StateWaitMs));
        // The wait ends at this count or above, so the exact comparison also catches a message
        // delivered twice.
        QCOMPARE(host.messages.size(), sent.size());
        QVERIFY(host.messages == sent);
        QVERIFY(stack->tcpSessions()->isConnected(0, 2));

        // The kernel closes: the stack learns of it and comes back.
        peer->close();
        QVERIFY(pumpUntil([&] { return !stack->tcpSessions()->isConnected(0, 2); }, StateWaitMs));
        QVERIFY(pumpUntil([&] { return stack->tcpSessions()->isConnected(0, 2); }, StateWaitMs));
        QVERIFY(pumpUntil([&] { return server.hasPendingConnections(); }, StateWaitMs));
        delete server.nextPendingConnection();
    }

    void receiveWindowReopens()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress("192.168.1.3"), Port));
        QVERIFY(pumpUntil([&] { return stack->tcpSessions()->isConnected(0, 2) && server.hasPendingConnections(); }, StateWaitMs));
        QTcpSocket *peer = server.nextPendingConnection();
        host.messages.clear();
        // The host now leaves received data where it is. The 20 messages of 1000 bytes, each with
        // its length in front, then pile up in the stack.
        host.drain = false;
        QList<QByteArray> sent;
        for (int i = 0; i < 20; ++i) {
            QByteArray m(1000, char('a' + i));
            sent << m;
            peer->write(lengthPrefixed(m));
        }
        pump(500);
        // The receive FIFO is full and the window shut.
        QVERIFY(host.messages.isEmpty());
        host.drain = true;
        host.tcpReceived(0, 2);
        QVERIFY(pumpUntil([&] {
            // Called again on each pass, because data that already waits in the stack needs
            // someone to fetch it before the window can open for the rest.
            host.tcpReceived(0, 2);
            return host.messages.size() >= sent.size();
        }, StateWaitMs));
        QVERIFY(host.messages == sent);
        delete peer;
        // Waits for the stack to notice the close, so that the next test does not find a half-dead
        // session.
        QVERIFY(pumpUntil([&] { return !stack->tcpSessions()->isConnected(0, 2); }, StateWaitMs));
    }

    void streamChannel()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress("192.168.1.3"), Port));
        stack->rtpOpen(0, 5, true);
        quint8 pt = 0;
        quint32 ssrc = 0;
        stack->rtpLocal(0, 5, &pt, &ssrc);
        stack->rtpRemote(0, 5, PeerIp, 98, 0x5151);
        QVERIFY(stack->rtp()->isConnected(0, 5));
        host.rtpData.clear();
        // An RTP header: version 2, payload type 0x62, which is the 98 given to rtpRemote(),
        // sequence 1 and timestamp 0. The next four bytes are placeholders for the identifier
        // returned by rtpLocal(), filled in high byte first.
        QByteArray pkt = QByteArray::fromHex("8062000100000000") + QByteArray(4, '\0') + QByteArray("stream record");
        for (int i = 0; i < 4; ++i)
            pkt[8 + i] = char(ssrc >> (24 - 8 * i));
        peer.writeDatagram(pkt, QHostAddress("192.168.1.2"), Port);
        QVERIFY(pumpUntil([&] { return !host.rtpData.isEmpty(); }, StateWaitMs));
        // The host gets the text alone, without the 12 header bytes.
        QCOMPARE(host.rtpData[0], QByteArray("stream record"));

        QByteArray out = hostMessage("to the controller");
        QVERIFY(stack->rtpSend(0, 5, reinterpret_cast<const quint8 *>(out.constData())));
        bool gotData = false, gotReport = false;
        QVERIFY(pumpUntil([&] {
            while (peer.hasPendingDatagrams()) {
                QByteArray d(int(peer.pendingDatagramSize()), '\0');
                peer.readDatagram(d.data(), d.size());
                // Reports and data reach the same socket in no fixed order, so they are told apart
                // by form. Type 200 is an RTCP sender report, and 52 bytes are its 28 plus one
                // report block of 24. The data packet is 12 bytes of header, 17 of text and 2
                // more.
                if (d.size() == 52 && quint8(d[1]) == 200)
                    gotReport = true;
                else if (d.size() == 12 + 17 + 2 && d.mid(12, 17) == "to the controller")
                    gotData = true;
            }
            return gotData && gotReport;
        }, StateWaitMs));
        stack->rtpOpen(0, 5, false);
    }
};

int main(int argc, char **argv)
{
    // Precedes the application object, which may start threads: a new user namespace is refused to
    // a process with several threads, and a network namespace moves only the calling one. A
    // failure does not end the program here; initTestCase() turns it into a skip.
    inNamespace = enterNamespace();
    QCoreApplication app(argc, argv);
    TstStackKernel t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stackkernel.moc"
