#ifndef TLINKTHREAD_H
#define TLINKTHREAD_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <mutex>
#include <QString>
#include <QThread>
#include <atomic>

#include "link/tlinkmsg.h"
#include "source/termsettings.h"

class QTimer;
class TFifo;
class TFifoByteArray;

// One routed request key: replies of (module, kind, index) go to winId.
struct TLinkPending
{
    int winId;
    quint16 track;
    quint16 module;
    quint8 kind;
    quint8 index;
};

// Base of the link threads. The object moves itself into the thread it
// starts, so its slots, its timers and those of its subclasses run in that
// thread's event loop. It owns the three queues shared with the GUI thread
// (tasks, replies, log texts), sends the windows' requests on the control
// channel, routes the replies by pending entries, runs the connect sequence
// (login, RTP parameters, device check) and writes the link's log lines.
// Subclasses supply the control and RTP channels.
class TLinkThread : public QThread
{
    Q_OBJECT

public:
    explicit TLinkThread(int mode);
    ~TLinkThread() override;

    // --- GUI thread -----------------------------------------------------
    void setMode(int m) { mode.store(m); }
    bool isLinkUp() const { return linkUp.load(); }
    // How many times the link has come up (counted before isLinkUp() turns
    // true).
    quint32 connectionCount() const { return ups.load(); }
    // Queue a device request (header and payload in memory order); false
    // when the task queue stays full for 100 ms or the message is malformed.
    bool putRequest(int winId, const TLinkHeader *msg, bool track);
    // Queue a link request, answered by the link thread itself.
    bool putLinkRequest(int winId, const TLinkHeader *msg);
    // Queue the removal of the window's pending entries.
    void putDropTask(int winId);
    // Oldest reply: its window id and the reply message [status][header][payload].
    bool readReply(int &winId, QByteArray &msg);
    // Oldest log text.
    bool getMessage(QString &text);

signals:
    void sgConnect();
    void sgMessage();
    void sgRead();

public:
    // Why a message was lost.
    enum LossReason {
        LossQueueFull, // a queue on its way to the windows had no room
        LossTooLong,   // longer than the stream channel carries
        LossMissing,   // never reached the terminal (gaps in the stream)
        LossRefused,   // reached it, but the transport refused the packet
        LossReasons
    };
    // The module of stream messages that never arrived: not known (the
    // trace's or the oscilloscope's).
    static const quint16 LinkModUnknown = 0xFFFF;
    // The loss lines of the log: lost messages are reported once per burst,
    // when none has been lost for LossQuietMs, at the latest LossReportMs
    // after the burst began, and when the link goes down.
    static const int LossQuietMs = 500;
    static const int LossReportMs = 5000;
    // The line for `count` messages of `module` lost for `reason`.
    static QString lossLine(quint16 module, int reason, quint64 count);

public slots:
    void slTsk();
    void slAuth();
    void slMes(const QString &text);
    void slLoss();

protected:
    void run() override;

    // --- transport, supplied by the subclasses (link thread) -------------
    virtual void open() = 0;
    virtual void close() = 0;
    // Queue one control message (header already in wire order).
    virtual bool write(const void *msg, quint16 len) = 0;
    // One control message, waiting at most timeoutMs; 0 when none.
    virtual quint16 read(void *buf, quint16 max, int timeoutMs) = 0;
    virtual bool isTcpUp() = 0;
    // Open the terminal's RTP session and report its SSRC and payload type
    // (SSRC 0 when no session could be made).
    virtual void getRtpParams(TRtpParams &own);
    // Start the RTP session toward the controller.
    virtual void setRtpParams(const TRtpParams &peer);
    // Answer a link request in place; `len` is 8 plus the request payload on
    // entry and 8 plus the answer on return. The base answers nothing.
    virtual bool localCommand(TLinkHeader *msg, quint16 &len);

    // --- offered to the subclasses (link thread) -------------------------
    // Send the message in `msg` (a buffer of LinkMaxMessage bytes starting
    // with the header in memory order). Without wait: 1 or a negative code.
    // With wait: the usable reply payload length (the reply overwrites the
    // request in `msg`) or a negative code: -2 channel down, -3 not queued,
    // -4 no or bad reply.
    int transact(void *msg, bool wait);
    void sendKeepAlive();
    // A message taken from the control channel outside a blocking exchange.
    void onTcpData(void *msg, int n);
    // A stream message of the RTP channel (header in memory order).
    void onRtpData(const void *msg, int n);
    void putMessage(const QString &text);
    // Queues a reply message for the window; a message the reply queue
    // refuses is counted as lost.
    bool putRead(int winId, bool ok, const void *data, int len);
    // Counts `count` messages of `module` lost before they reached the
    // reply queue (stream messages the transport had to drop).
    void countLoss(quint16 module, int reason, quint32 count = 1);
    // Writes the loss lines of the burst that is open, if any.
    void reportLoss();
    void setLinkState(bool up);
    // Called by the subclass on every change of the control channel's state
    // (after it has updated tcpUp): starts the login or takes the link down.
    void tcpStateChanged(bool up);

    std::atomic<int> mode;
    std::atomic<bool> tcpUp{false};
    std::atomic<bool> rtpUp{false};
    std::atomic<bool> authOk{false};
    std::atomic<bool> linkUp{false};
    std::atomic<quint32> ups{0};
    std::mutex mutex;
    QTimer *loginTimer = nullptr;
    char loginUser[32];
    char loginPassword[32];
    quint16 replyTimeout = 5000;

private:
    void sendRequest(int winId, quint16 track, quint8 *msg);
    void sendLinkRequest(int winId, quint8 *msg);
    void dropPending(int winId);
    int findPending(quint16 module, quint8 kind, quint8 index) const;
    void reportError(quint16 module, int code);
    bool setupRtp();
    bool checkDevice(bool atConnect);
    bool putTask(quint8 task, int winId, quint16 track, const TLinkHeader *msg);
    void loadLogin();

    // Held by run() for its whole body (see waitRunEnd).
    std::mutex runLock;

public:
    // Returns once run() has ended (at once when it never started). The
    // link object calls it after QThread::wait() and before deleting the
    // thread, so that everything the thread did is ordered before the
    // destructors run (QThread's own hand-over is invisible to thread
    // checkers).
    void waitRunEnd() { std::lock_guard<std::mutex> ended(runLock); }

private:

    TFifo *taskQueue;
    TFifoByteArray *replyQueue;
    // Set when sgRead() has been emitted and the reader has not yet found the
    // reply queue empty since: one signal wakes the reader for every reply
    // that comes before it has drained the queue.
    std::atomic<bool> readSignalled{false};
    TFifoByteArray *messageQueue;
    QList<TLinkPending> pending;

    // Replies still owed to blocking exchanges that gave up waiting: such a
    // reply, should it come late, is dropped instead of being taken by a
    // window or an exchange that asked for something else. A new request of
    // the same kind takes the next reply of that kind. Forgotten after
    // OwedLifeMs, when the control channel goes down, and as soon as the
    // reply to a later request arrives: the controller answers in order, so
    // a reply it skipped then never comes.
    struct TLinkOwed
    {
        quint16 module;
        quint8 kind;
        qint64 until;
    };
    QList<TLinkOwed> owed;
    QElapsedTimer owedClock;
    bool takeOwed(quint16 module, quint8 kind);
    void forgetOwed(quint16 module, quint8 kind);

    // Lost messages of the open burst, by kind (trace frames, oscilloscope
    // samples, other replies, stream messages of no known kind) and reason;
    // the clock runs while it is open.
    enum { LossTrace, LossScope, LossReply, LossStream, LossKinds };
    quint64 lost[LossKinds][LossReasons] = {};
    QElapsedTimer lossClock;
    QTimer *lossTimer = nullptr;

    // Login cipher and credentials from the terminal settings; when one is
    // missing the login is refused with a line naming the setting.
    TCipherParams loginCipher;
    bool loginReady = false;
    QString loginError;
};

#endif // TLINKTHREAD_H
