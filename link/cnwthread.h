#ifndef CNWTHREAD_H
#define CNWTHREAD_H

#include <QStringList>
#include <QThread>
#include <atomic>
#include <climits>
#include <mutex>

#include "link/stack/nwstack.h"

class CIODevice;
class QTimer;
class TFifo;
class TThreadJoin;

// Network thread of the local link: runs the in-program IPv4 stack over the
// serial driver device and the loop device, drives its timers, serialises
// every call into it with one mutex, and offers the local link thread the
// stack's TCP control session (interface 0, session 2) and RTP stream
// channel (interface 0, channel 5) through four queues.
//
// Messages to and from the stack are a 16-bit length (host order) followed by
// that many bytes.
class CNwThread : public QThread, public NwHost
{
    Q_OBJECT

public:
    enum {
        QueueSize = 32768,
        Interface = 0,
        ControlSession = 2,
        StreamChannel = 5,
        FastTickMs = 20,
        SlowTickMs = 1000,
        // How long the acknowledgement of a pushed reply waits for the next
        // request to carry it: long enough for the host's answer, short
        // against any retransmission time of the controller.
        AckHoldMs = 5,
        MaxControl = 1458, // one control message, header included
        MaxStream = 1460   // one stream payload
    };

    // driver may be null (no port configured): the driver then counts as down.
    CNwThread(CIODevice *driver, CIODevice *loop);
    ~CNwThread() override;

    // --- local link thread ----------------------------------------------
    bool isTcpConnected();
    bool isRtpConnected();
    // One control message while the session is up, waiting up to timeoutMs;
    // 0 otherwise.
    int tcpRead(void *buf, quint16 max, int timeoutMs);
    // Hands one control message (at most MaxControl bytes) to the session's
    // send FIFO while the session is up, trying once more after 5 ms when it
    // is full; 0 when refused (the caller's request then fails).
    int tcpWrite(const void *msg, quint16 len);
    // One stream payload, no wait; 0 when none.
    int rtpRead(void *buf, int max);
    int rtpWrite(const void *data, quint16 len);
    void openRtp(bool on);
    void rtpParams(quint8 *pt, quint32 *ssrc);
    // False (nothing done) when peer or ssrc is 0.
    bool startRtp(quint32 peer, quint8 pt, quint32 ssrc);
    quint32 peerAddress();
    // Oldest log text with "HDLC->" in front; false when none.
    bool readMessage(QString &text);
    // Answers one statistics request of module 18 in place. `data` holds the
    // request payload (payloadLen bytes) and has room for `len` bytes; on
    // true `len` is the answer's length.
    bool stackCommand(quint8 command, quint8 index, void *data, quint16 &len, quint16 payloadLen = 1);

    // QThread::wait, then makes what the thread did visible to race checkers.
    bool waitFinished(unsigned long ms = ULONG_MAX);

    // --- upcalls of the stack (inside a stack call) ----------------------
    void tcpState(quint8 iface, quint8 session) override;
    void tcpReceived(quint8 iface, quint8 session) override;
    void rtpReady(quint8 iface, quint8 channel) override;
    void rtpReceived(quint8 iface, quint8 channel, const quint8 *data, quint16 len) override;

signals:
    void sgMessage();
    void sgTcpConnect();
    void sgTcpReceive();
    void sgRtpConnect();
    void sgRtpReceive();
    void sgDrvSts();
    void sgDrvRead();
    void sgLoopSts();
    void sgLoopRead();
    void sgTcpRdy();
    void sgTcpRxp();
    void sgRtpRdy();
    void sgRtpRxp();

public slots:
    void slDrv(quint32 code);
    void slLoop(quint32 code);
    void slDrvSts();
    void slDrvRead();
    void slLoopSts();
    void slLoopRead();
    void slTmrFast();
    void slTmrSlow();
    void slTcpSend();
    void slTcpRdy();
    void slTcpRxp();
    void slRtpRdy();
    void slRtpRxp();
    void slRtpSend();

protected:
    void run() override;

private:
    // Holds the stack mutex and marks the holding thread, so that an upcall
    // slot can tell whether it runs inside a stack call.
    class StackLock;
    bool insideStackCall() const;
    void log(const QString &text);
    void tcpReady();
    void tcpReceive();
    void rtpReadyCheck();
    void holdAck();
    void sendHeldAck();

    CIODevice *driver;
    CIODevice *loop;
    QTimer *fastTimer = nullptr;
    QTimer *slowTimer = nullptr;
    QTimer *ackTimer = nullptr;
    NwStack *stack = nullptr;
    std::atomic<bool> tcpUp{false};
    std::atomic<bool> rtpUp{false};
    TFifo *tcpRxQueue;
    TFifo *tcpTxQueue;
    TFifo *rtpRxQueue;
    TFifo *rtpTxQueue;
    QStringList messages;
    std::mutex messageMutex;
    std::mutex mutex;
    std::atomic<Qt::HANDLE> holder{nullptr};
    TThreadJoin *join;
};

#endif // CNWTHREAD_H
