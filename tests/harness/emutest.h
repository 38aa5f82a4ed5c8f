#ifndef EMUTEST_H
#define EMUTEST_H

// Test side of the emulator: starts the real program and talks to it over
// loopback as a terminal would, written from the wire format alone (2-byte
// big-endian frame length, big-endian message header).

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QUdpSocket>

#include "tests/harness/patience.h"

struct EmuMsg
{
    quint16 module = 0;
    quint8 kind = 0;
    quint8 index = 0;
    quint16 len = 0;
    quint16 replyLen = 0;
    QByteArray payload;
};

class EmuProcess
{
public:
    ~EmuProcess();

    // Starts the emulator on 127.0.0.1 at `listenPort` (0: a free port) with
    // the shipped terminal settings, plus `args`; waits for its "listening"
    // line. A captured start also turns on the emulator's trace.
    bool start(const QStringList &args = QStringList(), bool captureStderr = false, quint16 listenPort = 0);
    // Ends the emulator as a user would (SIGTERM); an emulator that then
    // crashes or exits with an error is counted in badExits.
    void stop();
    // Ends the emulator at once (SIGKILL), as a crash of the controller would.
    void kill();
    static int badExits;
    // badExits, set back to 0.
    static int takeBadExits();

    // Sends one control line and waits for its "ok"/"error" answer; true on "ok".
    bool command(const QString &line, QString *answer = nullptr);
    // Waits for an output line that starts with `prefix` (lines already seen
    // by an earlier wait are skipped); the line is returned in `line`.
    bool waitLine(const QString &prefix, int ms = StateWaitMs, QString *line = nullptr);
    QByteArray stderrText() const { return errText; }
    // The error output not taken yet (captured starts only).
    QByteArray takeStderr();

    quint16 port = 0;
    QProcess proc;

private:
    void pump();

    QStringList lines;
    int seen = 0;
    QByteArray outText;
    QByteArray errText;
    bool capture = false;
};

class EmuClient
{
public:
    bool connectTo(quint16 port);
    void send(quint16 module, quint8 kind, quint8 index, const QByteArray &payload, quint16 replyLen = 0);
    // A message whose header says `len` whatever the payload is.
    void sendWithLen(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                     const QByteArray &payload);
    void sendRaw(const QByteArray &bytes);
    // The next frame's message; false when none arrives within `ms`.
    bool next(EmuMsg *m, int ms = StateWaitMs);
    // The next frame as raw bytes (its length may be anything).
    bool nextFrame(QByteArray *frame, int ms = StateWaitMs);
    bool waitClosed(int ms = StateWaitMs);

    // Login block with the given credentials (enciphered with the login
    // cipher of the shipped settings).
    QByteArray loginBlock(const QString &user, const QString &password) const;
    QByteArray encipher(const QByteArray &data) const;
    // The whole login: block, challenge, answer. True when accepted.
    bool login();

    static QByteArray wire(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                           const QByteArray &payload);
    static QByteArray frame(const QByteArray &msg);

    QTcpSocket sock;

private:
    QByteArray in;
};

// A logged-in client `c` on a fresh emulator `emu` started with `args`.
bool startLoggedIn(EmuProcess &emu, EmuClient &c, const QStringList &args = QStringList());

QString settingsPath();
QString settingsText(const QString &key);

#endif // EMUTEST_H
