#ifndef TEMUCONTROLLER_H
#define TEMUCONTROLLER_H

#include "emulator/temuknobs.h"
#include "emulator/temumsg.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <functional>

class TEmuDevice;
class TEmuStreams;

// The controller's side of one control connection, independent of the
// transport: it takes whole control messages (header in wire order and the
// payload) and answers through the `send` callback of its front end. It keeps
// the login state of the connection: until the login block and the challenge
// answer have been accepted, nothing but the login is answered.
class TEmuController : public QObject
{
    Q_OBJECT
public:
    struct Io
    {
        // One control message (header in wire order, then the payload); the
        // front end frames it.
        std::function<void(const QByteArray &msg)> send;
        // Ends the connection once what was sent has gone out.
        std::function<void()> close;
        // Address of the terminal on this connection (the stream channel
        // accepts reports only from there).
        QHostAddress peer;
    };

    TEmuController(TEmuDevice *device, Io io, QObject *parent = nullptr);
    ~TEmuController() override;

    void receive(const QByteArray &msg);
    bool isLoggedIn() const { return state == Authenticated; }

    static EmuStep classify(const TEmuHeader &h, const QByteArray &payload);

private:
    enum LoginState { NotLoggedIn, ChallengeSent, Authenticated };
    struct Reply
    {
        bool answer = false;
        TEmuHeader header;
        QByteArray payload;
    };

    Reply handle(EmuStep step, const TEmuHeader &h, const QByteArray &payload);
    Reply answer(const TEmuHeader &h, const QByteArray &payload, int echoLen = -1) const;
    void deliver(EmuStep step, Reply reply, bool closeAfter);
    void sendNow(EmuStep step, const Reply &reply);
    int shortBy(EmuStep step) const;
    // True while the fault counted by `knob` still strikes (a negative count:
    // always); counts one down.
    bool takeCount(const char *knob);

    Reply onLogin(const TEmuHeader &h, const QByteArray &payload);
    Reply onChallenge(const TEmuHeader &h, const QByteArray &payload);
    Reply onRtp(const TEmuHeader &h, const QByteArray &payload);
    Reply onCfg(EmuStep step, const TEmuHeader &h, const QByteArray &payload);
    Reply onFlash(EmuStep step, const TEmuHeader &h, const QByteArray &payload);

    TEmuDevice *device;
    TEmuStreams *streams; // the oscilloscope and trace streams of this connection
    Io io;
    LoginState state = NotLoggedIn;
    QByteArray expectedAnswer;
    quint32 received = 0;
    bool closing = false;
};

#endif // TEMUCONTROLLER_H
