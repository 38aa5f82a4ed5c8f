#ifndef TNETRTPTHREAD_H
#define TNETRTPTHREAD_H

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QPair>
#include <mutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include "source/math/tcrc.h"
#include "link/trtplosstracker.h"
#include "source/math/trtpseq.h"

class QTimer;
class QUdpSocket;
class TFifo;

// 16.16 time of day of the local clock (restarts at local midnight): the RTP
// timestamp of every packet sent and the clock of the jitter and of DLSR.
quint32 rtpTimeOfDay();
// NTP-style 64-bit time of the local clock: high word an approximate count of
// seconds since 1900, low word the milliseconds as a binary fraction.
quint64 rtpNtpTime();

// Payloads of a session lost before `read` could hand them on, of one kind
// and reason: a payload that found the receive queue full, a datagram longer
// than any packet of the link, a packet that never arrived (a number the
// peer skipped that no late packet filled: lost on the way or dropped by the
// system's socket buffer), or a packet that arrived and was refused (an
// extension or CSRC list, a wrong payload type or checksum, a number far
// from the sequence). `head` is the payload's first two bytes, little-endian
// (on the link's channel the module of the message): for a packet that never
// arrived that of the packets on both sides of it when they agree;
// UnknownHead when not known.
struct TRtpLoss
{
    enum Reason { QueueFull, TooLong, Missing, Refused };
    static constexpr quint16 UnknownHead = TRtpLossTracker::UnknownTag;
    quint16 head;
    int reason;
    quint32 count;
};

// One RTP session ("channel") of the stream transport.
struct TRtpSession
{
    quint8 channel = 0;
    quint32 serial = 0;     // which add made it
    bool started = false;   // RTCP reports are sent and accepted
    bool connected = false; // the peer has sent a report: data flows
    QHostAddress peerAddress;
    quint16 peerPort = 0;
    quint8 receivePt = 0;   // payload type the peer must use
    quint8 sendPt = 0;      // payload type the peer asked for
    quint32 receiveSsrc = 0; // the peer must use it in everything it sends
    // Reception statistics.
    quint32 packetsReceived = 0;
    quint32 extHighestSeq = 0;
    quint32 cumulativeLost = 0;
    quint32 octetsReceived = 0;
    qint32 lastTransit = 0;
    quint32 jitter = 0;     // scaled by 16
    quint32 priorReceived = 0;
    quint32 priorExtHighest = 0;
    TRtpSeq seq = TRtpSeq(); // sequence numbers of the peer's packets
    // Last sender report of the peer.
    quint32 lastSrArrival = 0; // 16.16 time of day, 0 = none yet
    quint32 lastSrInfo[5] = {0, 0, 0, 0, 0};
    // Sending.
    quint32 sendSeq = 0;
    quint32 sendSsrc = 0;
    quint32 packetsSent = 0;
    quint32 octetsSent = 0;
    QTimer *rtcpTimer = nullptr;
    TFifo *rxQueue = nullptr;
    TFifo *txQueue = nullptr;
    QStringList messages;
    QMap<quint32, quint32> lost; // head << 2 | reason -> payloads lost
    // Which numbers never came; its timer counts the gaps that waited long
    // enough when no packet follows them.
    TRtpLossTracker track;
    QTimer *reorderTimer = nullptr;
    // The packets the tracker holds back (far from the sequence) until one
    // shows that the numbers go on from them, in the tracker's slots; a held
    // packet that was too long is kept as its head alone (length 0).
    static constexpr int MaxDatagram = 520; // longest datagram taken in
    struct HeldPacket
    {
        quint8 data[MaxDatagram];
        int length;
        quint16 head;
    };
    HeldPacket held[TRtpLossTracker::HoldCount] = {};
};

// Stream transport of the remote link: RTP data and RTCP reports over one
// UDP socket, for sessions called channels 0 to 5. Runs in a thread of its
// own; the link thread adds, starts, stops and deletes sessions through
// blocking operations that post a request and poll (in 20 ms steps, for a
// limited time) for its effect.
class TNetRtpThread : public QThread
{
    Q_OBJECT

public:
    TNetRtpThread(const QString &localAddress, quint16 localPort);
    ~TNetRtpThread() override;

    // --- link thread (never from the channel's own thread) ---
    // Makes a new session on `channel` (replacing one that exists) with a
    // fresh SSRC and sets its receive payload type; false when the channel
    // thread did not act within the time limit.
    bool addChannel(int channel, quint8 receivePt);
    // Receive payload type and SSRC of the session (0 without a session).
    void localParams(int channel, quint8 *pt, quint32 *ssrc);
    // Starts the session toward the peer; false for SSRC 0, an empty or
    // invalid peer address or no session.
    bool startChannel(int channel, const QString &peer, quint32 ssrc, quint16 port, quint8 pt);
    void stopChannel(int channel);
    void deleteChannel(int channel);
    bool isConnected(int channel);
    // One received payload without waiting; 0 when none, when it is longer
    // than `max` or when the session is not connected.
    int read(int channel, void *buf, int max);
    int write(int channel, const void *data, quint16 len);
    // The payloads of the session lost since the last call; sgReceive()
    // follows every loss. A stop counts the gaps still waiting as never
    // arrived: they are here until the session is deleted.
    QList<TRtpLoss> takeLosses(int channel);
    // Oldest log text of the session with "RTP->" in front.
    bool readMessage(int channel, QString &text);
    // Local port of the socket (0 until it is bound).
    quint16 boundPort();

    // Limit of the blocking polls above.
    static const int PollLimitMs = 2000;

signals:
    // A session has log texts, changed its state, received payloads. The
    // receiver asks the sessions it owns (no argument crosses the threads).
    void sgMessage();
    void sgConnect();
    void sgReceive();
    // A request of the link thread waits (add, delete, start, stop).
    void sgRequest();

private slots:
    void slSockRead();
    void slSockError(QAbstractSocket::SocketError error);
    void slRequests();
    void slAdd(int channel);
    void slDel(int channel);
    void slStt(int channel);
    void slStp(int channel);
    void slRtpSend(int channel);
    void slRtpcSend(int channel);

protected:
    void run() override;

private:
    void removeSession(int channel);
    void stopSession(TRtpSession *s);
    void sendReport(TRtpSession *s);
    void rtcpReceive(TRtpSession *s, const quint8 *p, int n);
    void rtpReceive(TRtpSession *s, const quint8 *p, int n);
    void putMessage(TRtpSession *s, const QString &text);
    void noteLoss(TRtpSession *s, quint16 head, int reason);
    // Enters the number and timestamp of the packet `p` (`n` bytes, at
    // least 8; only its head when `tooLong`) into the session's tracker:
    // true when the packet is to be taken (neither a repeat nor far from the
    // sequence). The held packets that this one confirms are passed on
    // first, in the order they came.
    bool takeNumber(TRtpSession *s, const quint8 *p, int n, quint16 head, bool tooLong);
    // Passes on a packet taken in the sequence (its payload type, checksum
    // and channel permitting). `order` is what the receive statistics made
    // of it: it adds to the jitter unless Rejected or a repeat.
    void deliver(TRtpSession *s, const quint8 *p, int n, quint16 head, TRtpSeq::Result order);
    void slReorder(int channel);
    static quint16 payloadHead(const quint8 *p, int n, int channel);
    bool fromPeer(const TRtpSession *s, const QHostAddress &addr, quint16 port) const;
    static quint32 newSsrc();

    QHostAddress localAddress;
    quint16 localPort;
    QUdpSocket *socket = nullptr;
    QMap<int, TRtpSession *> sessions;
    std::mutex mutex;
    // Held by run() for its whole body and taken by the destructor, so that
    // everything the thread did is ordered before the object goes.
    std::mutex runLock;
    TCrc crc;
    quint32 addCount = 0;
    // Requests of the link thread: (operation, channel), in order.
    enum Op { OpAdd, OpDel, OpStt, OpStp };
    QList<QPair<int, int>> requests;
    void postRequest(int op, int channel);
    quint16 socketPort = 0;
    QElapsedTimer clock; // of the reorder window
};

#endif // TNETRTPTHREAD_H
