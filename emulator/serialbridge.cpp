#include "emulator/serialbridge.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Between frames: DLE runs, a lone DLE ETX and a DLE STX without SYN, none of
// which may open or close a frame at the receiver.
const quint8 dleNoise[] = {0x10, 0x10, 0x10, 0x03, 0x10, 0x02, 0x16, 0x10, 0x10, 0x10, 0x03};

QString sysError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TSerialBridge::TSerialBridge(QObject *parent)
    : QObject(parent)
{
    deframer.setSink(&TSerialBridge::takeFrame, this);
}

TSerialBridge::~TSerialBridge()
{
    stop();
}

bool TSerialBridge::start(const QString &path, const QString &tapName, QString *error)
{
    stop();
    linkPath = path;
    if (!tapName.isEmpty()) {
        tap = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (tap < 0) {
            if (error)
                *error = sysError("/dev/net/tun");
            return false;
        }
        ifreq ifr;
        std::memset(&ifr, 0, sizeof ifr);
        ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
        const QByteArray name = tapName.toLocal8Bit();
        if (name.size() >= IFNAMSIZ) {
            if (error)
                *error = QStringLiteral("TAP name too long");
            stop();
            return false;
        }
        std::memcpy(ifr.ifr_name, name.constData(), size_t(name.size()));
        if (::ioctl(tap, TUNSETIFF, &ifr) < 0) {
            if (error)
                *error = sysError("TUNSETIFF");
            stop();
            return false;
        }
        tapNotifier = new QSocketNotifier(tap, QSocketNotifier::Read, this);
        connect(tapNotifier, SIGNAL(activated(int)), this, SLOT(slTapRead()));
    }
    if (!openPty(error)) {
        stop();
        return false;
    }
    tick = new QTimer(this);
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(TickMs);
    connect(tick, SIGNAL(timeout()), this, SLOT(slTick()));
    clock.start();
    lastNs = 0;
    tick->start();
    plugTimer = new QTimer(this);
    plugTimer->setSingleShot(true);
    connect(plugTimer, SIGNAL(timeout()), this, SLOT(slPlugTimer()));
    return true;
}

void TSerialBridge::stop()
{
    delete tick;
    tick = nullptr;
    delete plugTimer;
    plugTimer = nullptr;
    delete tapNotifier;
    tapNotifier = nullptr;
    closePty();
    if (tap >= 0)
        ::close(tap);
    tap = -1;
}

bool TSerialBridge::openPty(QString *error)
{
    closePty();
    const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m < 0) {
        if (error)
            *error = sysError("posix_openpt");
        return false;
    }
    char name[128] = {0};
    if (::grantpt(m) != 0 || ::unlockpt(m) != 0 || ::ptsname_r(m, name, sizeof name - 1) != 0) {
        if (error)
            *error = sysError("pseudo-terminal");
        ::close(m);
        return false;
    }
    // The bridge keeps the slave side open too: without it the master would
    // report a hang-up whenever the terminal closes its port.
    const int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s < 0) {
        if (error)
            *error = sysError("pseudo-terminal slave");
        ::close(m);
        return false;
    }
    termios t;
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(s, TCSANOW, &t);
    }
    slave = QString::fromLocal8Bit(name);
    // Replace the link in one step, so the terminal never sees a half state.
    const QString tmp = linkPath + QStringLiteral(".new");
    QFile::remove(tmp);
    if (!QFile::link(slave, tmp) || ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        if (error)
            *error = QStringLiteral("cannot make the link %1").arg(linkPath);
        QFile::remove(tmp);
        ::close(s);
        ::close(m);
        return false;
    }
    master = m;
    slaveKeep = s;
    ++count.plugs;
    emit sgEvent(QStringLiteral("plugged %1 %2").arg(linkPath, slave));
    return true;
}

void TSerialBridge::closePty()
{
    if (master < 0)
        return;
    // Only our own link is removed.
    if (QFileInfo(linkPath).isSymLink() && QFileInfo(linkPath).symLinkTarget() == slave)
        QFile::remove(linkPath);
    ::close(master);
    ::close(slaveKeep);
    master = slaveKeep = -1;
    backlog.clear();
    emit sgEvent(QStringLiteral("unplugged %1").arg(linkPath));
}

void TSerialBridge::unplug(int ms)
{
    if (plugTimer)
        plugTimer->stop();
    closePty();
    if (ms > 0 && plugTimer)
        plugTimer->start(ms);
}

void TSerialBridge::plug()
{
    if (plugTimer)
        plugTimer->stop();
    if (master >= 0)
        return;
    QString error;
    if (!openPty(&error))
        emit sgEvent(QStringLiteral("error ") + error);
}

void TSerialBridge::slPlugTimer()
{
    plug();
}

void TSerialBridge::setRate(int r)
{
    bytesPerSecond = qMax(0, r);
    inBudget = outBudget = 0;
}

void TSerialBridge::slTick()
{
    const qint64 now = clock.nsecsElapsed();
    const double dt = double(now - lastNs) / 1e9;
    lastNs = now;
    if (bytesPerSecond > 0) {
        // At most 20 ms of line time may be saved up.
        const double cap = bytesPerSecond * 0.02;
        inBudget = qMin(cap, inBudget + bytesPerSecond * dt);
        outBudget = qMin(cap, outBudget + bytesPerSecond * dt);
    }
    lineIn();
    lineOut();
}

void TSerialBridge::lineIn()
{
    if (master < 0)
        return;
    quint8 buf[4096];
    for (;;) {
        int want = int(sizeof buf);
        if (bytesPerSecond > 0) {
            want = qMin(want, int(inBudget));
            if (want <= 0)
                return;
        }
        const ssize_t n = ::read(master, buf, size_t(want));
        if (n <= 0)
            return;
        count.lineBytesIn += quint64(n);
        if (bytesPerSecond > 0)
            inBudget -= double(n);
        deframer.feed(buf, int(n));
    }
}

void TSerialBridge::lineOut()
{
    if (master < 0 || backlog.isEmpty())
        return;
    int allowed = backlog.size();
    if (bytesPerSecond > 0)
        allowed = qMin(allowed, int(outBudget));
    int done = 0;
    while (done < allowed) {
        const int chunk = bytewise ? 1 : allowed - done;
        const ssize_t n = ::write(master, backlog.constData() + done, size_t(chunk));
        if (n <= 0)
            break;
        done += int(n);
    }
    if (done > 0) {
        backlog.remove(0, done);
        count.lineBytesOut += quint64(done);
        if (bytesPerSecond > 0)
            outBudget -= double(done);
    }
}

bool TSerialBridge::takeFrame(void *context, const quint8 *data, int len)
{
    TSerialBridge *self = static_cast<TSerialBridge *>(context);
    ++self->count.framesIn;
    if (self->tap < 0)
        return true;
    if (::write(self->tap, data, size_t(len)) != len) {
        ++self->count.dropped;
        return false;
    }
    return true;
}

void TSerialBridge::slTapRead()
{
    quint8 buf[2048];
    for (int i = 0; i < 256; ++i) {
        const ssize_t n = ::read(tap, buf, sizeof buf);
        if (n <= 0)
            return;
        if (master < 0)
            continue; // nobody on the line: the frame is lost
        sendFrame(buf, int(n));
    }
}

void TSerialBridge::sendFrame(const quint8 *frame, int len)
{
    quint8 line[UartLine::MaxLine];
    const int n = framer.frame(frame, len, line);
    if (n <= 0) {
        ++count.dropped;
        return;
    }
    QByteArray out;
    if (faultGarbage > 0) {
        --faultGarbage;
        for (int i = 0; i < 16; ++i) {
            noise = noise * 1103515245u + 12345u;
            out.append(char(noise >> 24));
        }
    }
    if (faultDle > 0) {
        --faultDle;
        out.append(reinterpret_cast<const char *>(dleNoise), sizeof dleNoise);
    }
    if (faultRestart > 0) {
        // The start of the frame, then the whole frame again: the receiver
        // abandons the first at the second start sequence.
        --faultRestart;
        out.append(reinterpret_cast<const char *>(line), qMax(4, n / 2));
    }
    const int at = out.size();
    out.append(reinterpret_cast<const char *>(line), n);
    if (faultBadCrc > 0) {
        --faultBadCrc;
        out[at + n - 1] = char(out.at(at + n - 1) ^ 0x5A);
    }
    if (backlog.size() + out.size() > MaxBacklog) {
        ++count.dropped;
        return;
    }
    backlog.append(out);
    ++count.framesOut;
    if (bytesPerSecond == 0)
        lineOut();
}
