#ifndef HARNESS_EMUPORT_H
#define HARNESS_EMUPORT_H

// The emulated controller in the test's own process, in the place of the
// link: requests go to the emulator's transport-free controller core as
// control messages, its answers come back to the registered receivers as the
// link hands them over, later, through the event loop.

#include "link/tlinkport.h"
#include "link/tlinkstate.h"
#include "tests/harness/patience.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QVector>

#include <functional>
#include <memory>

class TEmuController;
class TEmuDevice;

namespace harness {

// One request as the port took it.
struct PortRequest
{
    int winId = 0;
    int module = 0, kind = 0, index = 0, len = 0, replyLen = 0;
    QByteArray data;
    bool track = false;
    qint64 at = 0; // ms since the first request

    // Memory offset (big-endian, first two bytes), flash address (bytes 1-3)
    // and flash instruction (byte 0); -1 when the data is too short.
    int offset16() const { return data.size() >= 2 ? (quint8(data[0]) << 8) | quint8(data[1]) : -1; }
    int address24() const
    {
        return data.size() >= 4 ? (quint8(data[1]) << 16) | (quint8(data[2]) << 8) | quint8(data[3]) : -1;
    }
    int instr() const { return data.isEmpty() ? -1 : quint8(data[0]); }
};

// A reply message as the link hands it to a receiver: status byte, the header
// in memory order, the payload.
QByteArray replyMessage(int module, int kind, int index, int len, int replyLen, const QByteArray &payload,
                        int status = 1);

// Login material of the emulated controllers: the shipped settings.
bool loadEmuLogin(TEmuDevice &device);
// Sets a knob of `device`; false, with a warning naming it, when refused.
bool setEmuKnob(TEmuDevice &device, const QString &name, const QString &value);

class EmuPort : public QObject, public TLinkPort
{
    Q_OBJECT
public:
    // Makes the controller and logs in to it.
    explicit EmuPort(QObject *parent = nullptr);
    ~EmuPort() override;

    // The emulated device (its knobs, memory, flash); include
    // emulator/temudevice.h to reach into it.
    TEmuDevice &device() { return *dev; }
    bool setKnob(const QString &name, const QString &value);
    // The configuration memory: the image at offset 0, the rest zero.
    void setMemory(const QByteArray &image);
    // What the controller answers to a descriptor request.
    QByteArray descriptor() const;
    bool loggedIn() const;

    bool isOpen() const override { return open; }
    bool isConnected() const override { return connected; }
    quint32 connectionCount() const override { return connections; }
    TLinkState *stateNotifier() override { return &state; }
    void addReceiver(int winId, WWinData *w) override;
    void removeReceiver(int winId) override;
    bool request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                 const void *data, bool track) override;
    bool requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                     const void *data) override;

    // The link's side. A refused request is not logged; a failed one is
    // logged and its window gets a failure (status 0) in place of the answer;
    // a lost one is logged and never reaches the controller.
    bool open = true;
    bool connected = true;  // down: every tracked request fails
    bool accept = true;     // request() result
    int refuseAfter = -1;   // take this many requests, then refuse
    int failAt = -1;        // request number (from 0) that fails
    int loseAt = -1;        // request number that is lost on the way
    // The link goes down or comes up again and tells its windows, as the
    // link does: the state is changed before they hear of it, and the
    // requests under way are forgotten.
    void setConnected(bool up);
    // The link goes down and is up again before its windows hear of either
    // change; then they hear of both.
    void bounce();
    quint32 connections = 1; // comings up, as the link counts them

    QVector<PortRequest> log;
    QVector<PortRequest> of(int module) const;

    // Replies on their way. Held, they wait here until taken, delivered by
    // deliverNext() or run(); else the event loop delivers them.
    struct Reply
    {
        int winId;
        QByteArray msg;
    };
    bool hold = false;
    QVector<Reply> held;
    void deliverNext();
    int refused = 0; // requests turned away
    int adds = 0;
    int removes = 0;
    WWinData *receiver(int winId) const { return receivers.value(winId, nullptr); }
    int receiverCount() const { return receivers.size(); }

    // Hands the held replies over one by one and runs the event loop until
    // nothing is held and `done` holds, or `ms` have passed; the result of
    // `done` at the end.
    bool run(const std::function<bool()> &done, int ms = StateWaitMs);

private:
    struct Pending
    {
        int winId;
        int module, kind, index;
    };
    void fromController(const QByteArray &wire);
    void deliver(int winId, const QByteArray &msg);
    void flush();
    int findPending(int module, int kind, int index) const;

    std::unique_ptr<TEmuDevice> dev;
    TEmuController *controller = nullptr;
    TLinkState state;
    QHash<int, WWinData *> receivers;
    QVector<Pending> pending;
    QElapsedTimer clock;
    bool flushPosted = false;
    QByteArray loginAnswer;     // the login exchange's last answer
};

} // namespace harness

#endif // HARNESS_EMUPORT_H
