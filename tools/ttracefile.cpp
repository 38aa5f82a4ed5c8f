/*
 * Formats traced frames as text lines or pcap records and writes them through a raw file
 * descriptor. The suffix of the file name picks the format in open(), which also writes the pcap
 * header. After that write() passes each record to append(), which moves size forward only past
 * whole records, so a failed write can be cut back to that point.
 */
#include "tools/ttracefile.h"

#include "source/math/tbyteorder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Stored low byte first, this goes out as D4 C3 B2 A1, from which a reader tells the byte order
// and the microsecond time stamps.
constexpr quint32 PcapMagic = 0xa1b2c3d4u;
constexpr quint16 PcapMajor = 2;
constexpr quint16 PcapMinor = 4;
constexpr quint32 PcapSnapLength = 65536;
constexpr quint32 PcapLinkEthernet = 1;
constexpr int PcapHeaderSize = 24;
constexpr int PcapRecordHeaderSize = 16;
} // namespace

QString traceLabel(int channel)
{
    switch (channel) {
    case TraceBusRx:
        return QStringLiteral("Port Rx=>");
    case TraceBusTx:
        return QStringLiteral("Port Tx=>");
    case TraceLanRx:
        return QStringLiteral("LAN Rx=>");
    case TraceLanTx:
        return QStringLiteral("LAN Tx=>");
    default:
        return QString();
    }
}

QString traceLine(const QTime &time, int channel, const QByteArray &frame)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray bytes;
    bytes.reserve(frame.size() * 6);
    for (const char c : frame) {
        // A plain char may be signed, and 0x80 or more would then give a negative index. The byte
        // 0xAB picks digits[10] and digits[11] and becomes "0xAB, ".
        const quint8 b = quint8(c);
        const char item[6] = {'0', 'x', digits[b >> 4], digits[b & 15], ',', ' '};
        // The length is given because item has no terminating zero.
        bytes.append(item, 6);
    }
    return time.toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral("; ") + traceLabel(channel)
           + QString::fromLatin1(bytes);
}

TTraceFile::~TTraceFile()
{
    close();
}

TTraceFile::Kind TTraceFile::kindOf(const QString &name)
{
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return Text;
    if (name.endsWith(QLatin1String(".pcap"), Qt::CaseInsensitive))
        return Pcap;
    return None;
}

QByteArray TTraceFile::pcapHeader()
{
    QByteArray h(PcapHeaderSize, '\0');
    storeLe32(byteData(h, 0), PcapMagic);
    storeLe16(byteData(h, 4), PcapMajor);
    storeLe16(byteData(h, 6), PcapMinor);
    storeLe32(byteData(h, 8), 0);  // time-zone correction
    storeLe32(byteData(h, 12), 0); // time-stamp accuracy
    storeLe32(byteData(h, 16), PcapSnapLength);
    storeLe32(byteData(h, 20), PcapLinkEthernet);
    return h;
}

QByteArray TTraceFile::pcapRecord(const QDateTime &when, const QByteArray &frame)
{
    // A time before 1970 counts as 0, since the unsigned seconds field would wrap to a far later
    // date.
    const qint64 ms = qMax<qint64>(0, when.toMSecsSinceEpoch());
    QByteArray r(PcapRecordHeaderSize, '\0');
    storeLe32(byteData(r, 0), quint32(ms / 1000));
    // 1234567 ms gives 1234 seconds above and 567000 microseconds here.
    storeLe32(byteData(r, 4), quint32(ms % 1000) * 1000u);
    storeLe32(byteData(r, 8), quint32(frame.size()));
    storeLe32(byteData(r, 12), quint32(frame.size()));
    return r + frame;
}

bool TTraceFile::open(const QString &fileName)
{
    close();
    openError.clear();
    // The name is judged before the disk is touched, so a refused name neither creates nor empties
    // a file.
    const Kind k = kindOf(fileName);
    if (k == None) {
        openError = QCoreApplication::translate("TTraceFile", "имя не оканчивается на .pcap или .txt");
        return false;
    }
    const QByteArray path = QFile::encodeName(fileName);
    const int f = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (f < 0) {
        openError = qt_error_string(errno);
        return false;
    }
    struct stat st;
    // Only a regular file has its mode changed here and can be cut back in append(); a pipe or
    // device is left out. If fstat() fails, regular is false and st is not read below.
    regular = ::fstat(f, &st) == 0 && S_ISREG(st.st_mode);
    // A file that existed keeps its mode otherwise; a capture is for its
    // owner's eyes only.
    if (regular && (st.st_mode & 0077) != 0 && ::fchmod(f, 0600) != 0) {
        // The error is fetched before ::close(), which may overwrite errno.
        openError = qt_error_string(errno);
        ::close(f);
        return false;
    }
    // The members are set only now, so the failures above leave the object closed. append() needs
    // them for the header.
    fd = f;
    fileKind = k;
    name = fileName;
    size = 0;
    if (k == Pcap && !append(pcapHeader())) {
        // append() saved this code because its own clean-up calls may change errno.
        openError = qt_error_string(writeErrno);
        close();
        return false;
    }
    return true;
}

TTraceFile::Result TTraceFile::write(int channel, const QByteArray &frame, const QDateTime &when,
                                     const QString &line)
{
    if (fd < 0)
        return Failed;
    if (fileKind == Pcap) {
        // A skipped frame leaves the file open and unchanged.
        if (!traceIsEthernet(channel))
            return Skipped;
        if (append(pcapRecord(when, frame)))
            return Written;
    } else if (append(line.toLatin1() + '\n')) {
        return Written;
    }
    close();
    return Failed;
}

bool TTraceFile::append(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    // The system may take only part of the bytes, so the rest is offered again. Empty input
    // succeeds without a write.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so a general I/O error stands in.
            writeErrno = n < 0 ? errno : EIO;
            // Take back the part of the record that went out.
            if (regular && ::ftruncate(fd, off_t(size)) == 0)
                ::lseek(fd, off_t(size), SEEK_SET);
            return false;
        }
        p += n;
        left -= n;
    }
    size += bytes.size();
    return true;
}

void TTraceFile::close()
{
    // Closing twice does no harm. openError is left alone, as open() sets it just before it calls
    // here.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    fileKind = None;
    name.clear();
    regular = false;
    size = 0;
}
