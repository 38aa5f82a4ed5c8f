#ifndef TNETTCPTHREAD_H
#define TNETTCPTHREAD_H

#include <QAbstractSocket>
#include <mutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

#include "link/tlinkmsg.h"

class QTcpSocket;
class TFifo;

// Control channel of the remote link: one TCP connection to the controller
// carrying whole control messages, each framed by a 16-bit big-endian length
// (at most 1458 payload bytes; longer frames are discarded whole). Runs in a
// thread of its own; the link thread reaches it through the operations
// below, two packet queues and queued signals.
class TNetTcpThread : public QThread
{
    Q_OBJECT

public:
    TNetTcpThread(const QString &localAddress, const QString &host, quint16 port);
    ~TNetTcpThread() override;

    // --- link thread ---
    bool isConnected() const { return connected.load(); }
    // One received message, waiting at most timeoutMs; 0 when none arrives in
    // time, when it is longer than `max` (it is discarded) or when not connected.
    quint16 read(void *buf, quint16 max, int timeoutMs);
    // Queues one message (waiting at most 5 ms for room); the bytes queued,
    // 0 when not connected, when the queue stayed full, or when the message
    // is empty or longer than one frame.
    quint16 write(const void *msg, quint16 len);
    // Start (true) or stop (false) holding a connection.
    void setRunning(bool on);
    // The controller's address as seen by the connection that was opened last.
    QString peerAddress();
    // Oldest log text with "TCP->" in front; false when none waits.
    bool readMessage(QString &text);

signals:
    void sgConnect();
    void sgMessage();
    void sgReceive();
    // A start or stop request waits (setRunning).
    void sgRun();

private slots:
    void slRun(bool on);
    void slRunRequests();
    void slConnect();
    void slDisconnect();
    void slError(QAbstractSocket::SocketError error);
    void slReceive();
    void slTransmit();

protected:
    void run() override;

private:
    void setState(bool up);
    void putMessage(const QString &text);

    QTcpSocket *socket = nullptr;
    QString localAddress;
    QString host;
    quint16 port;
    std::atomic<bool> connected{false};
    std::atomic<bool> running{false};
    TFifo *rxQueue;
    TFifo *txQueue;
    QStringList messages;
    // Start/stop requests of the link thread, in order; they travel under
    // the mutex rather than as signal arguments.
    QList<bool> runRequests;
    std::mutex mutex;
    // Held by run() for its whole body and taken by the destructor, so that
    // everything the thread did is ordered before the object goes.
    std::mutex runLock;
    // Receive framing: a length is pending (frameLen valid), or `discard`
    // bytes of an over-long frame are still to be thrown away.
    bool lengthPending = false;
    quint16 frameLen = 0;
    int discard = 0;
    quint8 rxBuf[LinkMaxFrame];
    // Endpoints of the current connection, kept for the close line and for
    // the link thread (the socket itself is touched only in this thread).
    QString peerText;
    QString endpoints;
};

#endif // TNETTCPTHREAD_H
