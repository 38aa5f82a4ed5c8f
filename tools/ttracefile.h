#ifndef TTRACEFILE_H
#define TTRACEFILE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Channels of the protocol trace: the bit numbers of the channel mask and the
// index of the switch requests and of the traced frames.
enum {
    TraceBusRx = 0,  // radio port, received
    TraceBusTx = 1,  // radio port, sent
    TraceLanRx = 2,  // LAN, received
    TraceLanTx = 3,  // LAN, sent
    TraceChannels = 4
};

// Label of a channel in the trace lines ("LAN Rx=>"); empty for another index.
QString traceLabel(int channel);
// One trace line: "hh:mm:ss:zzz; " + label + "0xAB, " for every byte.
QString traceLine(const QTime &time, int channel, const QByteArray &frame);
// LAN channels carry Ethernet frames; the radio-port channels do not.
inline bool traceIsEthernet(int channel) { return channel == TraceLanRx || channel == TraceLanTx; }

// The output file of the protocol trace: one line per frame (.txt) or a
// classic pcap capture (.pcap, little-endian, microsecond time stamps, link
// type Ethernet) of the LAN frames. The file is created readable and writable
// by its owner only, since it holds other people's traffic. Every record is
// written whole or not at all: a write that fails takes back what it wrote
// and closes the file.
class TTraceFile
{
public:
    enum Kind { None, Text, Pcap };
    enum Result { Written, Skipped, Failed };

    TTraceFile() = default;
    ~TTraceFile();
    TTraceFile(const TTraceFile &) = delete;
    TTraceFile &operator=(const TTraceFile &) = delete;

    // The kind a name asks for, by its suffix, whatever its case.
    static Kind kindOf(const QString &name);
    // The 24-byte pcap file header.
    static QByteArray pcapHeader();
    // One pcap record: seconds since the epoch (UTC), microseconds, captured
    // and original length, then the frame.
    static QByteArray pcapRecord(const QDateTime &when, const QByteArray &frame);

    // Creates or empties the file (a pcap file starts with its header). False
    // for a name of no known kind or when the file cannot be made or written;
    // no file is open then.
    bool open(const QString &name);
    // Why the last open() failed: the name's kind, or what the system says;
    // empty when the opening worked.
    QString errorString() const { return openError; }
    // Writes the frame of `channel` received at `when`; `line` is its trace
    // line. A radio-port frame is skipped in a pcap file. Failed: the file
    // is closed.
    Result write(int channel, const QByteArray &frame, const QDateTime &when, const QString &line);
    void close();

    bool isOpen() const { return fd >= 0; }
    Kind kind() const { return fileKind; }
    QString fileName() const { return name; }

private:
    bool append(const QByteArray &bytes);

    int fd = -1;
    Kind fileKind = None;
    QString name;
    bool regular = false;
    qint64 size = 0; // bytes of whole records written
    int writeErrno = 0; // of the last append() that failed
    QString openError;
};

#endif // TTRACEFILE_H
