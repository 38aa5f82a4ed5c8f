#ifndef BENCH_LOCALNET_H
#define BENCH_LOCALNET_H

// The controller end of the local link for benchmarks and tests: a private
// network namespace with a TAP device 192.168.1.3/24, the emulator listening
// on that address inside it, and the serial bridge joining a pseudo-terminal
// to the TAP, paced at `LocalNet::LineRate` bytes/s each way. The terminal
// opens `pty()` as its serial port. Needs root, /dev/net/tun and `ip netns`.

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include "tests/harness/patience.h"

class LocalNet
{
public:
    static constexpr int LineRate = 300000;

    // True when this process may build the namespace.
    static bool available()
    {
        return ::geteuid() == 0 && QFileInfo::exists(QStringLiteral("/dev/net/tun"))
               && ip({QStringLiteral("netns"), QStringLiteral("list")});
    }

    LocalNet() : dir(QStringLiteral("/tmp/z740b-XXXXXX")) {}
    ~LocalNet() { stop(); }
    LocalNet(const LocalNet &) = delete;
    LocalNet &operator=(const LocalNet &) = delete;

    // Builds the namespace and starts both children; extra emulator options
    // in `emulatorArgs`.
    bool start(const QString &emulatorPath, const QString &bridgePath, const QString &settingsPath,
               const QStringList &emulatorArgs = QStringList())
    {
        if (!dir.isValid())
            return false;
        ns = QStringLiteral("z740bench%1").arg(::getpid());
        const QString tap = QStringLiteral("z740tap");
        const QStringList exec{QStringLiteral("netns"), QStringLiteral("exec"), ns};
        // The children die with this process, also when it crashes.
        const QStringList tied{QStringLiteral("setpriv"), QStringLiteral("--pdeathsig"), QStringLiteral("KILL"),
                               QStringLiteral("--")};
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), ns}))
            return false;
        nsMade = true;
        return ip(exec + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")})
               && ip(exec + QStringList{QStringLiteral("ip"), QStringLiteral("tuntap"), QStringLiteral("add"), QStringLiteral("dev"), tap, QStringLiteral("mode"), QStringLiteral("tap")})
               && ip(exec + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo 1 > /proc/sys/net/ipv6/conf/%1/disable_ipv6 || true").arg(tap)})
               && ip(exec + QStringList{QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("192.168.1.3/24"), QStringLiteral("dev"), tap})
               && ip(exec + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), tap, QStringLiteral("up")})
               // Resends after 20 ms at the least, like the controller's own stack.
               && ip(exec + QStringList{QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("192.168.1.0/24"), QStringLiteral("dev"), tap, QStringLiteral("proto"), QStringLiteral("kernel"), QStringLiteral("scope"), QStringLiteral("link"), QStringLiteral("src"), QStringLiteral("192.168.1.3"), QStringLiteral("rto_min"), QStringLiteral("20ms")})
               && startChild(emulator, exec + tied + QStringList{emulatorPath, QStringLiteral("--address"), QStringLiteral("192.168.1.3"), QStringLiteral("--settings"), settingsPath} + emulatorArgs, "listening")
               && startChild(bridge, exec + tied + QStringList{bridgePath, QStringLiteral("--pty"), pty(), QStringLiteral("--tap"), tap, QStringLiteral("--rate"), QString::number(LineRate)}, "ready");
    }

    void stop()
    {
        for (QProcess *p : {&bridge, &emulator}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(StateWaitMs)) {
                    p->kill();
                    p->waitForFinished(2000);
                }
            }
        }
        if (nsMade)
            ip({QStringLiteral("netns"), QStringLiteral("del"), ns});
        nsMade = false;
    }

    QString pty() const { return dir.filePath(QStringLiteral("tty")); }

    // Line bytes the bridge has carried so far, from the terminal and to it
    // (every frame with its Ethernet, IP and TCP headers and the line framing),
    // and, in `need`, the part of them that the exchanges needed: each frame
    // with new TCP data once, without pure acknowledgements, retransmissions
    // or any other frame.
    bool lineBytes(quint64 *in, quint64 *out, quint64 *need = nullptr)
    {
        if (bridge.state() != QProcess::Running || bridge.write("stats\n") != 6)
            return false;
        static const QRegularExpression re(QStringLiteral("^stats in=(\\d+) out=(\\d+) need=(\\d+)"));
        QDeadlineTimer dl(StateWaitMs);
        while (!dl.hasExpired()) {
            while (bridge.canReadLine()) {
                const QRegularExpressionMatch m = re.match(QString::fromLocal8Bit(bridge.readLine()));
                if (m.hasMatch()) {
                    *in = m.captured(1).toULongLong();
                    *out = m.captured(2).toULongLong();
                    if (need)
                        *need = m.captured(3).toULongLong();
                    return true;
                }
            }
            if (!bridge.waitForReadyRead(100) && bridge.state() != QProcess::Running)
                return false;
        }
        return false;
    }

    static bool ip(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("ip"), args);
        return p.waitForFinished(StateWaitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    static bool startChild(QProcess &p, const QStringList &args, const char *ready)
    {
        p.start(QStringLiteral("ip"), args);
        if (!p.waitForStarted(StateWaitMs))
            return false;
        QDeadlineTimer dl(StateWaitMs);
        while (!dl.hasExpired()) {
            if (p.canReadLine() || p.waitForReadyRead(100))
                while (p.canReadLine())
                    if (p.readLine().startsWith(ready))
                        return true;
            if (p.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }

    QTemporaryDir dir;
    QString ns;
    bool nsMade = false;
    QProcess emulator;
    QProcess bridge;
};

#endif
