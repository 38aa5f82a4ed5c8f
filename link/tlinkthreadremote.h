#ifndef TLINKTHREADREMOTE_H
#define TLINKTHREADREMOTE_H

#include <QString>

#include "link/tlinkcfg.h"
#include "link/tlinkthread.h"

class QTimer;
class TNetRtpThread;
class TNetTcpThread;

// Link thread of the remote ("NETWORK") link: a TCP control connection and
// an RTP session (channel 5) over UDP, with the keep-alive of the connection
// and the reconnect after a loss.
class TLinkThreadRemote : public TLinkThread
{
    Q_OBJECT

public:
    TLinkThreadRemote(int mode, const TLinkRemoteCfg &cfg);
    ~TLinkThreadRemote() override;

    // Timings of the connection (milliseconds).
    struct Timings
    {
        int keepAliveFirstMs = 5000;  // no control message for this long: first probe
        int keepAliveNextMs = 500;    // the further probes
        int reconnectLostMs = 1000;   // a new attempt after a lost connection
        int reconnectFailedMs = 5000; // after an attempt that did not connect
        int replyMs = 5000;           // how long an exchange waits for its reply
    };
    // The timings a link thread takes when it is made. Tests that do not
    // look at them make them shorter.
    static Timings timings();
    static void setTimings(const Timings &t);
    static const int KeepAliveSteps = 5;
    static const int CloseWaitMs = 5000;
    static const int RtpChannel = 5;

    // The host the control connection is made to, and the local address
    // bound to (for tests and the log).
    QString hostText() const { return host; }
    QString localText() const { return local; }

public slots:
    void slTcpConnect();
    void slTcpMessage();
    void slTcpReceive();
    void slTmrKeepAlive();
    void slTmrConnect();
    // Reports of the RTP thread; only the link's channel is looked at.
    void slRtpConnect();
    void slRtpReceive();
    void slRtpMessage();

protected:
    void open() override;
    void close() override;
    bool write(const void *msg, quint16 len) override;
    quint16 read(void *buf, quint16 max, int timeoutMs) override;
    bool isTcpUp() override;
    void getRtpParams(TRtpParams &own) override;
    void setRtpParams(const TRtpParams &peer) override;

private:
    void dropRtpSession();
    // Passes on the stream messages waiting in the RTP session and counts
    // its losses.
    void takeRtpData();
    void stopKeepAlive();

    TLinkRemoteCfg cfg;
    TNetTcpThread *tcp = nullptr;
    TNetRtpThread *rtp = nullptr;
    QTimer *keepAliveTimer = nullptr;
    QTimer *reconnectTimer = nullptr;
    quint8 rtpChannel = RtpChannel;
    quint8 keepAliveTicks = KeepAliveSteps;
    Timings times;
    QString local;
    QString host;
};

#endif // TLINKTHREADREMOTE_H
