#ifndef SERIALBRIDGE_H
#define SERIALBRIDGE_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <random>

#include "emulator/serialneed.h"
#include "link/tuartframe.h"

class QSocketNotifier;
class QTimer;

// Serial front end of the controller emulator. It plays the controller's end
// of the USB-to-UART line on a pseudo-terminal (raw, reachable through a
// stable symbolic link whose path the terminal is given as its port name),
// deframes and frames exactly as the line does, and bridges the Ethernet
// frames to a TAP device, so that the kernel's own TCP/IP stack behind the
// TAP is the controller's network side.
//
// The line can be paced: each direction has its own clock, and bytes arrive
// at the far end only after their own line time at the configured rate,
// queued behind the bytes sent before them (no tick). The line can be made
// faulty: bad CRCs, DLE patterns and garbage between frames, a frame
// restarted in its middle, byte-at-a-time delivery, frames lost and bytes
// corrupted at random in both directions, and unplugging (the pseudo-terminal
// is closed and a new one appears at the same path later).
class TSerialBridge : public QObject
{
    Q_OBJECT

public:
    struct Counters
    {
        quint64 lineBytesIn = 0;   // read from the terminal
        quint64 lineBytesOut = 0;  // written to the terminal
        quint64 framesIn = 0;      // good frames from the terminal (to the TAP)
        quint64 framesOut = 0;     // frames to the terminal (from the TAP)
        quint64 badFramesIn = 0;   // bad frames from the terminal
        quint64 dropped = 0;       // frames dropped: output backlog full or TAP refused
        quint64 plugs = 0;         // pseudo-terminals made so far
        quint64 lost = 0;          // frames lost on purpose (both directions)
        quint64 corrupted = 0;     // bytes corrupted on purpose (both directions)
        quint64 needIn = 0;        // line bytes the exchanges needed (TLineNeed), from the terminal
        quint64 needOut = 0;       // the same, to the terminal
    };

    enum { DefaultRate = 300000, MaxBacklog = 262144, MaxInQueue = 4096 };

    explicit TSerialBridge(QObject *parent = nullptr);
    ~TSerialBridge() override;

    // Attaches to the TAP device (made beforehand, e.g. `ip tuntap add`) and
    // makes the pseudo-terminal with its link at linkPath.
    bool start(const QString &linkPath, const QString &tapName, QString *error);
    void stop();

    // Bytes per second in each direction; 0 = as fast as the pty takes them.
    void setRate(int bytesPerSecond);
    int rate() const { return bytesPerSecond; }

    // Closes the pseudo-terminal and removes its link; with ms > 0 a new one
    // appears at the same path after ms milliseconds.
    void unplug(int ms);
    void plug();
    bool isPlugged() const { return master >= 0; }

    // Faults on the way to the terminal; each count applies to that many of
    // the next frames.
    void badCrc(int frames) { faultBadCrc += qMax(0, frames); }
    void garbage(int frames) { faultGarbage += qMax(0, frames); }
    void dlePattern(int frames) { faultDle += qMax(0, frames); }
    void restart(int frames) { faultRestart += qMax(0, frames); }
    void setBytewise(bool on) { bytewise = on; }
    // Random faults in both directions, in parts per million: whole frames
    // lost, single bytes corrupted. The seed makes a run repeatable.
    void setLoss(int ppm) { lossPpm = qBound(0, ppm, 1000000); }
    void setCorruption(int ppm) { corruptPpm = qBound(0, ppm, 1000000); }
    void setSeed(quint32 seed) { rng.seed(seed); }

    Counters counters() const
    {
        Counters c = count;
        c.badFramesIn = deframer.badFrames();
        c.needIn = needIn.bytes();
        c.needOut = needOut.bytes();
        return c;
    }
    QString slavePath() const { return slave; }

    // Frames one Ethernet frame for the line and queues it toward the
    // terminal (faults applied). Public for tests and benchmarks.
    void sendFrame(const quint8 *frame, int len);

signals:
    void sgEvent(const QString &text);

private slots:
    void slLineRead();
    void slLineWritable();
    void slInDue();
    void slOutDue();
    void slTapRead();
    void slPlugTimer();

private:
    struct Chunk
    {
        qint64 due; // ns, CLOCK_MONOTONIC
        QByteArray bytes;
    };

    bool openPty(QString *error);
    void closePty();
    void deliverIn();
    void deliverOut();
    void writeLine();
    void arm(int fd, const QList<Chunk> &queue);
    qint64 lineNs(int bytes) const;
    bool chance(int ppm);
    void corrupt(QByteArray &bytes);
    static bool takeFrame(void *context, const quint8 *data, int len);

    QString linkPath;
    QString slave;
    int tap = -1;
    int master = -1;
    int slaveKeep = -1;
    int inTimer = -1;
    int outTimer = -1;
    QSocketNotifier *tapNotifier = nullptr;
    QSocketNotifier *lineReadNotifier = nullptr;
    QSocketNotifier *lineWriteNotifier = nullptr;
    QSocketNotifier *inTimerNotifier = nullptr;
    QSocketNotifier *outTimerNotifier = nullptr;
    QTimer *plugTimer = nullptr;
    int bytesPerSecond = DefaultRate;
    // Each direction's line is busy until its clock.
    qint64 inFreeAt = 0;
    qint64 outFreeAt = 0;
    QList<Chunk> inQueue;   // read from the terminal, still on the line
    int inQueued = 0;
    QList<Chunk> outQueue;  // framed for the terminal, still on the line
    int outQueued = 0;
    QByteArray backlog;     // arrived at the terminal's end, not yet taken by the pty
    TUartFramer framer;
    TUartDeframer deframer;
    TLineNeed needIn;
    TLineNeed needOut;
    Counters count;
    int faultBadCrc = 0;
    int faultGarbage = 0;
    int faultDle = 0;
    int faultRestart = 0;
    bool bytewise = false;
    int lossPpm = 0;
    int corruptPpm = 0;
    std::mt19937 rng{0x740u};
    quint32 noise = 0x740u;
};

#endif // SERIALBRIDGE_H
