#ifndef TEMUCONTROL_H
#define TEMUCONTROL_H

#include <QObject>

class QSocketNotifier;
class TEmuDevice;
class TEmuServer;

// Line commands on standard input, so that a test can change knobs and push
// bytes while the emulator runs. Each line is answered on standard output
// with "ok <command>" or "error <command>: <reason>".
//
//   set NAME [VALUE]           change a knob (a flag without a value turns on)
//   clear                      every knob back to its default
//   show                       "knob NAME VALUE" lines
//   send MODULE KIND INDEX [HEX]   a control message to every connection
//   frame HEX                  a frame (length prefix added) to every connection
//   raw HEX                    bytes as they are to every connection
//   close                      close every connection
//   stream MODULE KIND INDEX [HEX] a stream message on the RTP channel
//   udp HEX                    a raw datagram to the RTP peer
//   image MODE                 rebuild the configuration image (none, crc32, ...)
//   save [PATH] / load PATH    the configuration memory
//   codec                      "codec-regs" and "recorder-record" lines
//   quit
class TEmuControl : public QObject
{
    Q_OBJECT
public:
    TEmuControl(TEmuDevice *device, TEmuServer *server, QObject *parent = nullptr);

    // Runs one command line; the answer line is written to standard output.
    void execute(const QString &line);

private slots:
    void slInput();

private:
    bool run(const QStringList &words, QString *error);

    TEmuDevice *device;
    TEmuServer *server;
    QSocketNotifier *notifier;
    QByteArray pending;
};

#endif // TEMUCONTROL_H
