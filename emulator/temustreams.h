#ifndef TEMUSTREAMS_H
#define TEMUSTREAMS_H

#include "emulator/temumsg.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TEmuDevice;

// The streams a controller sends of its own accord over the RTP channel, for
// one control connection (they end with it):
// - oscilloscope (module 26): kind 0 index 0-3 with 1/0 starts and stops the
//   samples of that input or output, kind 2, 160 signed 16-bit samples every
//   20 ms (8000 samples/s); kind 1 (u16 frequency code F, u16 level L) sets
//   the tone generator of that index: the samples are round(L sin(2 pi n F /
//   65536)) while F and L are not both 0, quiet noise otherwise;
// - protocol trace (module 25): kind 0 index 0-3 with 1/0 switches the
//   tracing of a channel (0, 1 radio port received and sent, 2, 3 LAN
//   received and sent); each switched-on channel sends kind 1 frames at the
//   rate of the `trace-rate` knob: Ethernet frames with IPv4 and UDP or TCP
//   headers on the LAN channels, short byte strings on the radio channels.
class TEmuStreams : public QObject
{
    Q_OBJECT
public:
    enum { Indexes = 4, SamplesPerMessage = 160, MessageMs = 20 };

    TEmuStreams(TEmuDevice *device, QObject *parent = nullptr);

    // Takes a request of modules 25 and 26 (to be answered with an empty
    // payload); false for any other module.
    bool take(const TEmuHeader &h, const QByteArray &payload);

    // One LAN frame of `size` bytes (42-1514; TCP from 54 bytes on, UDP
    // below and for even numbers), numbered `seq`, received (`toController`)
    // or sent by the controller.
    static QByteArray lanFrame(quint32 seq, int size, bool toController);

private slots:
    void slScope();
    void slTrace();

private:
    struct Scope
    {
        bool running = false;
        quint16 frequency = 0;
        quint16 level = 0;
        quint16 phase = 0;   // sample number modulo 65536
        quint32 sent = 0;    // messages since the start
        qint64 skipped = 0;  // messages not sent after a stall
        QElapsedTimer since;
    };
    struct Trace
    {
        bool on = false;
        quint32 sent = 0;    // frames since switched on
        quint32 base = 0;    // frames sent before the current rate took over
        qint64 rate = -1;
        QElapsedTimer since;
    };

    void takeScope(const TEmuHeader &h, const QByteArray &payload);
    void takeTrace(const TEmuHeader &h, const QByteArray &payload);
    QByteArray samples(Scope &s);
    QByteArray radioFrame(quint32 seq);
    bool send(quint16 module, quint8 kind, quint8 index, const QByteArray &payload);
    quint32 random();

    TEmuDevice *device;
    Scope scope[Indexes];
    Trace trace[Indexes];
    QTimer scopeTimer;
    QTimer traceTimer;
    quint32 seed = 0x740u;
    quint32 frameSeq = 0;
};

#endif // TEMUSTREAMS_H
