// The service modules against real peers. The test moves itself into a
// private network namespace, opens a TAP device there and runs dnsmasq on
// the TAP side as DHCP and DNS server; a stack on the other side of the TAP
// takes a lease, renews it, resolves names and exchanges MOT datagrams with
// a UDP socket of the namespace. Needs root (CAP_NET_ADMIN); skipped
// otherwise.
#include "link/stack/nwdhcp.h"
#include "tests/harness/patience.h"
#include "link/stack/nwdns.h"
#include "link/stack/nwip.h"
#include "link/stack/nwmot.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"
#include "tests/harness/svcarena.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Builds one stack in leaseFromDnsmasq() and keeps it in members, so the tests depend on their
// order: the lease gives the later ones their address and DNS server, and they skip when it is
// missing. Frames and ticks move when drive() runs, which reads the TAP, calls both tick functions
// and serves Qt's events until a condition holds. The condition is often itself a call into a
// module, such as resolve(), repeated until it gives a result. What the stack reports is then
// compared with the dnsmasq log or with what a kernel socket received.
const char *TapName = "z740svc0";
const quint32 ServerIp = ipv4(10, 77, 0, 1);
const quint16 MotPeerPort = 6000, MotLocalPort = 6001;

class TapDevice : public NwDevice
{
public:
    explicit TapDevice(int fd) : m_fd(fd) {}
    bool isUp() const override { return m_fd >= 0; }
    const quint8 *mac() const override { return m_mac; }
    int available() override
    {
        // A zero timeout makes this a pure query. The result is 1 for a waiting frame, not its
        // length.
        pollfd p = {m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) ? 1 : 0;
    }
    int read(void *buf, quint16 max, int) override
    {
        // A TAP descriptor gives one whole frame per read. The descriptor is non-blocking, so an
        // empty queue gives -1, which becomes 0 here like any other failure.
        const ssize_t n = ::read(m_fd, buf, max);
        return n > 0 ? int(n) : 0;
    }
    int write(const void *frame, quint16 len, int) override
    {
        const ssize_t n = ::write(m_fd, frame, len);
        return n > 0 ? int(n) : 0;
    }

private:
    // Borrowed, not owned: cleanupTestCase() closes the descriptor after this object is deleted,
    // and drive() polls the same one.
    int m_fd;
    // The 0x02 in the first byte marks a locally administered unicast address, so it cannot
    // collide with a vendor's.
    quint8 m_mac[6] = {0x02, 0x74, 0x00, 0x00, 0x00, 0x42};
};

// Fills the loop device argument of nwCreate() with a device that is down, reads nothing and
// accepts nothing, so all traffic of this test has to cross the TAP.
class NullDevice : public NwDevice
{
public:
    bool isUp() const override { return false; }
    const quint8 *mac() const override { return m_mac; }
    int available() override { return 0; }
    int read(void *, quint16, int) override { return 0; }
    int write(const void *, quint16, int) override { return 0; }
    quint8 m_mac[6] = {0x02, 0, 0, 0, 0, 0xEE};
};

bool run(const QString &prog, const QStringList &args)
{
    QProcess p;
    p.start(prog, args);
    // A program that cannot be started or overruns the wait makes waitForFinished() false, and a
    // crash is told apart from exit code 0 by the exit status.
    return p.waitForFinished(StateWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestNwSvcPeers : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    int tapFd = -1;
    QProcess dnsmasq;
    SvcQuietHost host;
    TapDevice *tap = nullptr;
    NullDevice loop;
    NwStack *stack = nullptr;
    NwDhcpClient *dhcp = nullptr;
    NwDnsResolver *dns = nullptr;
    NwMotService *mot = nullptr;
    // Paces the simulated seconds. It is a member so that the 40 ms spacing carries over from one
    // drive() call to the next.
    QElapsedTimer slow;
    int seconds = 0;

    // Runs the stack for up to ms of real time, one simulated second every
    // 40 ms, until done() holds.
    bool drive(int ms, const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done())
                return true;
            // Sleeps until a frame arrives, but at most 5 ms, so the ticks go on when the wire is
            // silent.
            pollfd p = {tapFd, POLLIN, 0};
            ::poll(&p, 1, 5);
            stack->driverRead();
            stack->fastTick();
            // One simulated second per 40 ms is 25 times real speed: 90 s pass in about 3.6 s. A
            // late pass gives one tick and does not catch up, so simulated time can lag but never
            // jumps.
            if (slow.elapsed() >= 40) {
                slow.restart();
                stack->slowTick();
                ++seconds;
            }
            // The test's own QUdpSocket and QProcess live in this thread and need the event loop
            // to notice their input.
            QCoreApplication::processEvents();
        }
        // The last pass may have fulfilled the condition just as the time ran out, so it is asked
        // once more.
        return done();
    }
    quint32 address() const { return stack->ip()->address(0); }

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to make a network namespace and a TAP device");
        const QString dnsmasqPath = QStandardPaths::findExecutable("dnsmasq", {"/usr/sbin", "/usr/bin", "/sbin"});
        if (dnsmasqPath.isEmpty())
            QSKIP("dnsmasq is not installed");
        // Must come before the TAP is opened and before a child process or socket is made: they
        // all belong to the namespace that is current at their creation.
        if (::unshare(CLONE_NEWNET) != 0)
            QSKIP("cannot make a network namespace here");
        tapFd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK);
        if (tapFd < 0)
            QSKIP("no TAP devices here (/dev/net/tun)");
        ifreq ifr;
        memset(&ifr, 0, sizeof(ifr));
        // IFF_NO_PI leaves out the four bytes of packet information, so that reads and writes
        // carry bare Ethernet frames, as the device class passes them on.
        ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
        // The structure was zeroed and one byte is held back, so the name stays terminated.
        strncpy(ifr.ifr_name, TapName, IFNAMSIZ - 1);
        QVERIFY(::ioctl(tapFd, TUNSETIFF, &ifr) == 0);
        QVERIFY(run("ip", {"link", "set", "lo", "up"}));
        QVERIFY(run("ip", {"addr", "add", "10.77.0.1/24", "dev", TapName}));
        QVERIFY(run("ip", {"link", "set", TapName, "up"}));

        QVERIFY(dir.isValid());
        dnsmasq.setProcessChannelMode(QProcess::MergedChannels);
        // The values here are the ones the tests compare with: addresses .50 to .60, a lease of 3m
        // (180 s), and hdlc.z740 at 10.77.0.3. With --local=/z740/ and --no-resolv, other names
        // under z740 get a negative answer from dnsmasq itself instead of being forwarded. The log
        // goes to the file that dnsmasqLog() reads.
        dnsmasq.start(dnsmasqPath, {"--no-daemon", "--conf-file=/dev/null", "--user=root", "--group=root",
                                    QString("--interface=%1").arg(TapName), "--bind-interfaces",
                                    "--except-interface=lo", "--no-resolv", "--no-hosts", "--no-ping",
                                    "--pid-file=",
                                    "--dhcp-range=10.77.0.50,10.77.0.60,255.255.255.0,3m",
                                    "--dhcp-option=option:router,10.77.0.1",
                                    "--dhcp-option=option:dns-server,10.77.0.1",
                                    "--dhcp-leasefile=" + dir.filePath("leases"),
                                    "--local=/z740/", "--address=/hdlc.z740/10.77.0.3",
                                    "--log-dhcp", "--log-queries", "--log-facility=" + dir.filePath("log")});
        QVERIFY(dnsmasq.waitForStarted(StateWaitMs));
        // waitForStarted() tells only that the process was launched. The pause gives dnsmasq time
        // to exit over a bad option or a failed bind, which the state check then catches.
        QTest::qWait(300);
        QCOMPARE(dnsmasq.state(), QProcess::Running);
    }

    void cleanupTestCase()
    {
        if (qEnvironmentVariableIsSet("Z740_SHOW_PEER_LOG"))
            qDebug().noquote() << dnsmasqLog();
        if (dnsmasq.state() != QProcess::NotRunning) {
            dnsmasq.terminate();
            dnsmasq.waitForFinished(3000);
        }
        // The stack goes first because it was given the device pointer, then the device, then the
        // descriptor beneath it. The conditions let this run after a skipped initTestCase() too,
        // when none of them exist.
        if (stack)
            nwDestroy(stack);
        delete tap;
        if (tapFd >= 0)
            ::close(tapFd);
    }

    void leaseFromDnsmasq()
    {
        tap = new TapDevice(tapFd);
        stack = nwCreate(&host, tap, &loop);
        QVERIFY(stack);
        dhcp = NwDhcpClient::create(stack);
        dns = NwDnsResolver::create(stack);
        mot = NwMotService::create(stack);
        QVERIFY(dhcp && dns && mot);
        stack->attachDhcp(dhcp);
        stack->attachDns(dns);
        stack->attachMot(mot);
        QByteArray dc(NwDhcpConfigSize, 0);
        memcpy(dc.data(), "z740-svc", 8);
        // 67 is the well-known DHCP server port; its counterpart, client port 68, is set in the
        // port table below.
        dc[64] = 67;
        dc[66] = 1;
        dhcp->addInterface(0);
        dhcp->configure(bytes(dc));
        QByteArray nc(NwDnsConfigSize, 0);
        nc[4] = 53;
        nc[6] = 2;
        // The resolver gets no address here. It takes the server from the lease, which is why
        // dns->server() is expected to equal ServerIp once the client is bound.
        nc[8] = NwDnsResolver::ServerFromDhcp;
        dns->configure(bytes(nc));
        // The port is stored low byte first: 6000 is 0x1770, giving 0x70, 0x17.
        const quint8 mc[4] = {quint8(MotPeerPort), quint8(MotPeerPort >> 8), 0, 0};
        QVERIFY(mot->configure(0, 0, mc));
        stack->start();
        quint16 ports[13] = {};
        ports[NwTransport::RowDhcp] = 68;
        ports[NwTransport::RowDns] = 10053;
        ports[NwTransport::RowMot0] = MotLocalPort;
        stack->udp()->configure(0, ports);
        stack->driverStatus();
        // Has to run before the first drive(), which reads its elapsed time.
        slow.start();

        QVERIFY2(drive(StateWaitMs, [this] { return dhcp->state() == NwDhcpClient::Bound; }), qPrintable(dnsmasqLog()));
        const quint32 a = address();
        // Comparing addresses as plain numbers works because the first octet is the most
        // significant one.
        QVERIFY2(a >= ipv4(10, 77, 0, 50) && a <= ipv4(10, 77, 0, 60), qPrintable(QHostAddress(a).toString()));
        quint8 st[NwDhcpStatusSize];
        QCOMPARE(dhcp->readStatus(st, sizeof(st)), quint16(NwDhcpStatusSize));
        const QByteArray s(reinterpret_cast<const char *>(st), NwDhcpStatusSize);
        // The status is a row of little-endian words: address, mask, three server addresses and
        // the lease time in seconds. The three are equal because one host is router, DNS server
        // and DHCP server here.
        QCOMPARE(le32(s, 0), a);
        QCOMPARE(le32(s, 4), ipv4(255, 255, 255, 0));
        QCOMPARE(le32(s, 8), ServerIp);
        QCOMPARE(le32(s, 12), ServerIp);
        QCOMPARE(le32(s, 16), ServerIp);
        QCOMPARE(le32(s, 20), 180u);
        QCOMPARE(dns->server(), ServerIp);
        QVERIFY(dnsmasqLog().contains("DHCPACK"));
    }

    void renewsLease()
    {
        if (!stack || dhcp->state() != NwDhcpClient::Bound)
            QSKIP("no lease");
        const quint32 a = address();
        // T1 of a 180 s lease is 90 s: the client asks the server directly.
        QVERIFY(drive(StateWaitMs, [this] { return dhcp->state() == NwDhcpClient::Renewing; }));
        QVERIFY2(drive(StateWaitMs, [this] { return dhcp->state() == NwDhcpClient::Bound; }), qPrintable(dnsmasqLog()));
        QCOMPARE(address(), a);
        // Shows that the lease was really extended: without a new grant about 90 s would be left,
        // while a fresh one starts again at 180 s.
        QCOMPARE(dhcp->leaseLeft() > 170, true);
        QVERIFY(dnsmasqLog().count("DHCPACK") >= 2);
    }

    void resolvesServedName()
    {
        if (!stack || !dns->server())
            QSKIP("no lease");
        static const quint8 name[NwDnsNameMax] = {'h', 'd', 'l', 'c', '.', 'z', '7', '4', '0'};
        quint32 got = 0;
        // resolve() returns 0 while the answer is outstanding, so it is called on each pass until
        // the address is there.
        QVERIFY2(drive(StateWaitMs, [&] { return (got = dns->resolve(0, name)) != 0; }), qPrintable(dnsmasqLog()));
        QCOMPARE(got, ipv4(10, 77, 0, 3));
        quint8 t[NwDnsTableSize];
        QCOMPARE(dns->readTable(t, sizeof(t)), quint16(NwDnsTableSize));
        const QByteArray tab(reinterpret_cast<const char *>(t), NwDnsTableSize);
        // In the table the server's address stands at offset 0, the resolved address at 12 and the
        // name at 22.
        QCOMPARE(le32(tab, 0), ServerIp);
        QCOMPARE(le32(tab, 12), ipv4(10, 77, 0, 3));
        QCOMPARE(tab.mid(22, 9), QByteArray("hdlc.z740"));
    }

    void unknownNameFailsCleanly()
    {
        if (!stack || !dns->server())
            QSKIP("no lease");
        NwDnsResolver *other = NwDnsResolver::create(stack);
        QVERIFY(other);
        // A resolver of its own (the stack's has one slot), on the same row.
        stack->attachDns(other);
        QByteArray nc(NwDnsConfigSize, 0);
        // Bytes 0 to 3 hold the fixed server address, so this resolver does not depend on the
        // lease.
        nc[0] = 1;
        nc[3] = 10; // 10.77.0.1, little-endian
        nc[1] = 0;
        nc[2] = 77;
        nc[4] = 53;
        nc[6] = 2;
        other->configure(bytes(nc));
        // This resolver is created after the stack's link came up, so the test reports the link to
        // it directly.
        other->setLink(true);
        static const quint8 name[NwDnsNameMax] = {'n', 'o', 's', 'u', 'c', 'h', '.', 'z', '7', '4', '0'};
        // The first call cannot know the name, but it sends the query at once: the counter is
        // already 1 before the stack is driven again.
        QCOMPARE(other->resolve(0, name), 0u);
        const quint32 sent = other->queriesSent();
        QCOMPARE(sent, 1u);
        // The negative answer arrives and is taken; the name stays unknown
        // and is asked again after the retry interval.
        QVERIFY(drive(StateWaitMs, [&] { return other->queriesSent() >= 2; }));
        QCOMPARE(other->resolve(0, name), 0u);
        // A negative answer is a well-formed one and must not be counted as damaged.
        QCOMPARE(other->malformed(), 0u);
        QVERIFY(dnsmasqLog().contains("nosuch.z740"));
        stack->attachDns(dns);
    }

    void motDatagrams()
    {
        if (!stack || !address())
            QSKIP("no lease");
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress("10.77.0.1"), MotPeerPort));
        mot->setLink(0, true);
        const QByteArray payload("TMS text for the peer");
        const QByteArray msg = motDown(ServerIp, 0, payload);
        QCOMPARE(stack->motSend(0, 0, bytes(msg)), 1);
        QVERIFY(drive(StateWaitMs, [&] { return peer.hasPendingDatagrams(); }));
        QByteArray got(int(peer.pendingDatagramSize()), 0);
        QHostAddress from;
        // The peer receives the bare payload; the addressing that motDown() put around it stays
        // inside the stack.
        quint16 fromPort = 0;
        peer.readDatagram(got.data(), got.size(), &from, &fromPort);
        QCOMPARE(got, payload);
        QCOMPARE(from.toIPv4Address(), address());
        QCOMPARE(fromPort, MotLocalPort);

        const quint32 before = stack->counter(NwDatagramMsgReceived);
        QVERIFY(peer.writeDatagram(QByteArray("answer from the peer"), QHostAddress(address()), MotLocalPort) > 0);
        QVERIFY(drive(StateWaitMs, [&] { return stack->counter(NwDatagramMsgReceived) == before + 1; }));
        // The counter adds up over the run, hence the lower bound: 20 bytes of text plus 6 more.
        QCOMPARE(stack->counter(NwDatagramBytesReceived) >= quint32(20 + 6), true);
        // From a port no channel is configured for: not taken by MOT.
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress("10.77.0.1"), 6500));
        QVERIFY(stranger.writeDatagram(QByteArray("stray"), QHostAddress(address()), MotLocalPort) > 0);
        // The condition never holds, so this simply runs the stack for half a second, long enough
        // for the stray datagram to arrive and be counted if it were accepted.
        drive(500, [] { return false; });
        QCOMPARE(stack->counter(NwDatagramMsgReceived), before + 1);
    }

private:
    QString dnsmasqLog()
    {
        QFile f(dir.filePath("log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
};

QTEST_GUILESS_MAIN(TestNwSvcPeers)
#include "tst_nwsvcpeers.moc"
