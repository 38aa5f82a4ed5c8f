#ifndef TLINKTHREADLOCAL_H
#define TLINKTHREADLOCAL_H

#include <QString>

#include "link/tlinkthread.h"

class CLoopThread;
class CNwThread;
class TThreadJoin;
class TUartThread;

// Link thread of the local ("USB HDLC") link: the controller hangs on a
// USB-to-UART bridge. Three transport threads carry it: the serial driver,
// the loop device and the network thread with the in-program IPv4 stack,
// whose TCP control session and RTP stream channel take the place of the
// remote link's connections. Link requests of the serial link's counters
// (module 2 kinds 6 and 7) and of the stack's statistics (module 18) are
// answered here.
class TLinkThreadLocal : public TLinkThread
{
    Q_OBJECT

public:
    enum { LoopQueueSize = 8192, ReplyTimeoutMs = 200 };

    // portNameField: the 32-byte port name field of the link settings.
    TLinkThreadLocal(int mode, const char *portNameField);
    ~TLinkThreadLocal() override;

    QString serialPort() const { return portName; }
    // How long a request waits for its reply, ReplyTimeoutMs unless changed
    // here before start().
    void setReplyTimeout(quint16 ms) { replyTimeout = ms; }
    // QThread::wait in a form race checkers can follow.
    bool waitFinished(unsigned long ms = ULONG_MAX);

public slots:
    void slMessage();
    void slTcpConnect();
    void slTcpReceive();
    void slRtpConnect();
    void slRtpReceive();

protected:
    void open() override;
    void close() override;
    bool write(const void *msg, quint16 len) override;
    quint16 read(void *buf, quint16 max, int timeoutMs) override;
    bool isTcpUp() override;
    void getRtpParams(TRtpParams &own) override;
    void setRtpParams(const TRtpParams &peer) override;
    bool localCommand(TLinkHeader *msg, quint16 &len) override;

private:
    void endTransport();

    QString portName;
    TUartThread *uart = nullptr;
    CLoopThread *loop = nullptr;
    CNwThread *nw = nullptr;
    TThreadJoin *join;
};

#endif // TLINKTHREADLOCAL_H
