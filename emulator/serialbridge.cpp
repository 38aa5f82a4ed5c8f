/*
 * Carries Ethernet frames between a TAP device and a pseudo-terminal that imitates a paced and
 * optionally faulty serial line. Toward the terminal, slTapRead() passes each frame to
 * sendFrame(), which frames it, adds faults and queues it with a due time; deliverOut() later
 * moves it to the backlog and writeLine() into the pty. The other way, slLineRead() queues raw
 * bytes, deliverIn() feeds them to the deframer, and takeFrame() writes good frames to the TAP.
 * Each queue has a timerfd set for its first chunk. Closing the pty discards whatever is still
 * under way in the queues and the backlog.
 */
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
#include <sys/timerfd.h>
#include <time.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Between frames: DLE runs, a lone DLE ETX and a DLE STX without SYN, none of
// which may open or close a frame at the receiver.
const quint8 dleNoise[] = {0x10, 0x10, 0x10, 0x03, 0x10, 0x02, 0x16, 0x10, 0x10, 0x10, 0x03};

// Uses the same clock as the timerfds, so due times computed from it can be given to them as
// absolute times.
qint64 nowNs()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A timer's wake-up comes tens of microseconds late, which a real line does
// not add to each frame: the timers are set this much early and the last
// stretch is waited out here.
constexpr qint64 WakeEarlyNs = 100000;

// The time now, once the first chunk of `queue` is due or at least
// WakeEarlyNs away.
template <typename Queue>
qint64 waitDue(const Queue &queue)
{
    qint64 now = nowNs();
    if (queue.isEmpty())
        return now;
    const qint64 due = queue.first().due;
    // Spins only for the last stretch: a chunk due in 60000 ns is waited for, while one due in 5
    // ms returns at once and is left to the timer.
    while (now < due && due - now <= WakeEarlyNs)
        now = nowNs();
    return now;
}

// Reads errno, so call it before any cleanup such as close() or stop(), which may overwrite the
// value.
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
    // An empty name is allowed: the bridge then runs without a TAP, and takeFrame() counts the
    // frames from the terminal without passing them on.
    if (!tapName.isEmpty()) {
        tap = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (tap < 0) {
            if (error)
                *error = sysError("/dev/net/tun");
            return false;
        }
        ifreq ifr;
        std::memset(&ifr, 0, sizeof ifr);
        // With IFF_NO_PI no extra header precedes the data, so each read or write on the TAP is
        // exactly one Ethernet frame.
        ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
        const QByteArray name = tapName.toLocal8Bit();
        // One byte must remain for the terminating zero left by the memset: with IFNAMSIZ at 16, a
        // name of 15 bytes is the longest accepted.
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
        connect(tapNotifier, &QSocketNotifier::activated, this, &TSerialBridge::slTapRead);
    }
    inTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    outTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (inTimer < 0 || outTimer < 0) {
        if (error)
            *error = sysError("timerfd_create");
        stop();
        return false;
    }
    inTimerNotifier = new QSocketNotifier(inTimer, QSocketNotifier::Read, this);
    connect(inTimerNotifier, &QSocketNotifier::activated, this, &TSerialBridge::slInDue);
    outTimerNotifier = new QSocketNotifier(outTimer, QSocketNotifier::Read, this);
    connect(outTimerNotifier, &QSocketNotifier::activated, this, &TSerialBridge::slOutDue);
    if (!openPty(error)) {
        stop();
        return false;
    }
    plugTimer = new QTimer(this);
    plugTimer->setSingleShot(true);
    connect(plugTimer, &QTimer::timeout, this, &TSerialBridge::slPlugTimer);
    return true;
}

// Also cleans up after a start() that failed halfway, and may be called repeatedly: absent objects
// are null and closed descriptors are -1. Notifiers are deleted before their descriptors are
// closed, and closePty() comes before the timers go because it still disarms them.
void TSerialBridge::stop()
{
    delete plugTimer;
    plugTimer = nullptr;
    delete tapNotifier;
    tapNotifier = nullptr;
    closePty();
    delete inTimerNotifier;
    inTimerNotifier = nullptr;
    delete outTimerNotifier;
    outTimerNotifier = nullptr;
    for (int *fd : {&tap, &inTimer, &outTimer}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Works on local descriptors and sets the members only once the link is in place, so a failure
// leaves the bridge unplugged with nothing left open.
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
    // The line carries binary frames, so raw mode is needed to keep the tty layer from echoing,
    // translating line ends or acting on control characters.
    termios t;
    if (::tcgetattr(s, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(s, TCSANOW, &t);
    }
    slave = QString::fromLocal8Bit(name);
    // Replace the link in one step, so the terminal never sees a half state.
    const QString tmp = linkPath + QStringLiteral(".new");
    // A leftover temporary link would make the new one fail, since a symbolic link cannot be
    // created over an existing name.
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
    inFreeAt = outFreeAt = 0;
    lineReadNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(lineReadNotifier, &QSocketNotifier::activated, this, &TSerialBridge::slLineRead);
    lineWriteNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // An idle pty is nearly always writable, so this notifier would fire constantly. writeLine()
    // enables it only while bytes are left over.
    lineWriteNotifier->setEnabled(false);
    connect(lineWriteNotifier, &QSocketNotifier::activated, this, &TSerialBridge::slLineWritable);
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
    delete lineReadNotifier;
    lineReadNotifier = nullptr;
    delete lineWriteNotifier;
    lineWriteNotifier = nullptr;
    ::close(master);
    ::close(slaveKeep);
    master = slaveKeep = -1;
    backlog.clear();
    inQueue.clear();
    outQueue.clear();
    inQueued = outQueued = 0;
    // The queues are empty here, so these calls stop both timers.
    arm(inTimer, inQueue);
    arm(outTimer, outQueue);
    emit sgEvent(QStringLiteral("unplugged %1").arg(linkPath));
}

// A replug already scheduled is cancelled first, so the latest call decides. With ms at 0 or less
// the line stays down until plug() is called.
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
    // openPty() would first close the present pty, so a line already plugged is left alone.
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

// Negative rates become 0, which means unpaced. Chunks already queued keep the due times they were
// given.
void TSerialBridge::setRate(int r)
{
    bytesPerSecond = qMax(0, r);
}

// At 300000 bytes per second, 300 bytes take 1000000 ns. The product is formed in 64 bits because
// even 3 bytes times 1000000000 would overflow an int.
qint64 TSerialBridge::lineNs(int bytes) const
{
    return bytesPerSecond > 0 ? qint64(bytes) * 1000000000 / bytesPerSecond : 0;
}

bool TSerialBridge::chance(int ppm)
{
    // At 0 ppm no random number is drawn, so a disabled fault does not shift the seeded sequence
    // of the others. The remainder is at most 999999, so 1000000 ppm always hits.
    return ppm > 0 && int(rng() % 1000000u) < ppm;
}

void TSerialBridge::corrupt(QByteArray &bytes)
{
    if (corruptPpm <= 0)
        return;
    for (int i = 0; i < bytes.size(); ++i) {
        if (chance(corruptPpm)) {
            bytes[i] = char(bytes.at(i) ^ char(1u << (rng() % 8)));
            ++count.corrupted;
        }
    }
}

// Sets the timer to the first chunk's time (or stops it).
void TSerialBridge::arm(int fd, const QList<Chunk> &queue)
{
    if (fd < 0)
        return;
    itimerspec its;
    std::memset(&its, 0, sizeof its);
    if (!queue.isEmpty()) {
        // A zero time would disarm the timer, hence the minimum of 1; a time already past fires at
        // once. For example, a due time of 5000300000 ns becomes 5 s and 200000 ns after the early
        // wake-up is taken off.
        const qint64 due = qMax<qint64>(queue.first().due - WakeEarlyNs, 1);
        its.it_value.tv_sec = time_t(due / 1000000000);
        its.it_value.tv_nsec = long(due % 1000000000);
    }
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &its, nullptr);
}

void TSerialBridge::slLineRead()
{
    if (master < 0)
        return;
    for (;;) {
        const int room = MaxInQueue - inQueued;
        if (room <= 0) {
            // The line is full: the terminal's writes wait in the pty.
            lineReadNotifier->setEnabled(false);
            break;
        }
        QByteArray buf(room, Qt::Uninitialized);
        const ssize_t n = ::read(master, buf.data(), size_t(room));
        if (n <= 0)
            break;
        buf.truncate(int(n));
        count.lineBytesIn += quint64(n);
        const qint64 now = nowNs();
        // The line is busy until inFreeAt, so bytes queue behind earlier ones. On an idle line at
        // 300000 bytes per second, two reads of 300 bytes at about the same moment fall due 1 ms
        // and 2 ms later.
        inFreeAt = qMax(inFreeAt, now) + lineNs(int(n));
        inQueue.append(Chunk{inFreeAt, buf});
        inQueued += int(n);
    }
    deliverIn();
}

void TSerialBridge::slInDue()
{
    quint64 expirations;
    // Reading clears the expiry; otherwise the descriptor would stay readable and the notifier
    // would keep firing. The count is not needed, because deliverIn() goes by the clock.
    if (::read(inTimer, &expirations, sizeof expirations) < 0) {
    }
    deliverIn();
}

// Feeds what has crossed the line from the terminal to the deframer.
void TSerialBridge::deliverIn()
{
    const qint64 now = waitDue(inQueue);
    while (!inQueue.isEmpty() && inQueue.first().due <= now) {
        Chunk c = inQueue.takeFirst();
        inQueued -= c.bytes.size();
        corrupt(c.bytes);
        deframer.feed(c.bytes.constData(), c.bytes.size());
    }
    // Room has appeared after a full line, so reading resumes. slLineRead() ends in deliverIn()
    // again, which sets the timer, so this call returns without doing so.
    if (master >= 0 && lineReadNotifier && inQueued < MaxInQueue && !lineReadNotifier->isEnabled()) {
        lineReadNotifier->setEnabled(true);
        slLineRead();
        return;
    }
    arm(inTimer, inQueue);
}

void TSerialBridge::slOutDue()
{
    quint64 expirations;
    if (::read(outTimer, &expirations, sizeof expirations) < 0) {
    }
    deliverOut();
}

// Hands what has crossed the line toward the terminal to the pty.
void TSerialBridge::deliverOut()
{
    const qint64 now = waitDue(outQueue);
    while (!outQueue.isEmpty() && outQueue.first().due <= now) {
        Chunk c = outQueue.takeFirst();
        outQueued -= c.bytes.size();
        corrupt(c.bytes);
        backlog.append(c.bytes);
    }
    writeLine();
    arm(outTimer, outQueue);
}

void TSerialBridge::slLineWritable()
{
    writeLine();
}

void TSerialBridge::writeLine()
{
    if (master < 0 || backlog.isEmpty()) {
        if (lineWriteNotifier)
            lineWriteNotifier->setEnabled(false);
        return;
    }
    int done = 0;
    while (done < backlog.size()) {
        // In bytewise mode each byte gets its own write, so the terminal may see a frame in many
        // small pieces.
        const int chunk = bytewise ? 1 : backlog.size() - done;
        const ssize_t n = ::write(master, backlog.constData() + done, size_t(chunk));
        if (n <= 0)
            break;
        done += int(n);
    }
    if (done > 0) {
        backlog.remove(0, done);
        count.lineBytesOut += quint64(done);
    }
    // The terminal is not reading: go on when the pty has room again.
    lineWriteNotifier->setEnabled(!backlog.isEmpty());
}

bool TSerialBridge::takeFrame(void *context, const quint8 *data, int len)
{
    TSerialBridge *self = static_cast<TSerialBridge *>(context);
    ++self->count.framesIn;
    // A frame lost on purpose still counts in framesIn and reports success, but reaches neither
    // the need counter nor the TAP.
    if (self->chance(self->lossPpm)) {
        ++self->count.lost;
        return true;
    }
    quint8 line[UartLine::MaxLine];
    // The frame is built again only for its length on the line, which the need counter takes; the
    // bytes in `line` are not used.
    self->needIn.frame(data, len, self->framer.frame(data, len, line));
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
    // At most 256 frames are taken per call, so that a busy TAP does not hold up the line and the
    // timers. The notifier fires again for the rest.
    for (int i = 0; i < 256; ++i) {
        const ssize_t n = ::read(tap, buf, sizeof buf);
        if (n <= 0)
            return;
        // The TAP is still emptied while unplugged, so old frames do not pile up and burst out
        // after the next plug.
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
    // Each pending fault spends one count per frame, and several can fall on the same frame, in
    // the order garbage, DLE pattern, partial frame, whole frame.
    if (faultGarbage > 0) {
        --faultGarbage;
        for (int i = 0; i < 16; ++i) {
            // The garbage has its own generator, so it leaves the random loss and corruption
            // sequence of rng untouched.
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
    // Marks where the whole frame starts behind the added noise. With 16 garbage bytes and the 11
    // of dleNoise it is 27, so for a 100-byte frame the bad CRC fault alters byte 126, the last
    // one.
    const int at = out.size();
    out.append(reinterpret_cast<const char *>(line), n);
    if (faultBadCrc > 0) {
        --faultBadCrc;
        out[at + n - 1] = char(out.at(at + n - 1) ^ 0x5A);
    }
    // The limit covers bytes still on the line as well as those waiting for the pty. A frame
    // dropped here has already used up its fault counts.
    if (backlog.size() + outQueued + out.size() > MaxBacklog) {
        ++count.dropped;
        return;
    }
    ++count.framesOut;
    // A lost frame is included in framesOut but takes no line time, since the clock below is not
    // advanced for it.
    if (chance(lossPpm)) {
        ++count.lost;
        return;
    }
    needOut.frame(frame, len, n);
    const qint64 now = nowNs();
    outFreeAt = qMax(outFreeAt, now) + lineNs(out.size());
    outQueue.append(Chunk{outFreeAt, out});
    outQueued += out.size();
    // Unpaced chunks are due at once and skip the timer. Otherwise the timer is set only for a
    // chunk at the head of the queue, as it already runs for an earlier one.
    if (bytesPerSecond == 0)
        deliverOut();
    else if (outQueue.size() == 1)
        arm(outTimer, outQueue);
}
