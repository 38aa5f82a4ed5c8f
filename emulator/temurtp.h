#ifndef TEMURTP_H
#define TEMURTP_H

#include "emulator/temumsg.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>

class TEmuKnobs;

// The controller's end of the stream channel. After the RTP parameter
// exchange it waits for the terminal's first RTCP report (sent to the
// controller's own SSRC from the address of the control connection), learns
// the terminal's UDP port from it, answers with a sender report that carries
// the terminal's SSRC and then sends one every 1000 ms. Stream messages go
// out as RTP packets with the terminal's SSRC and payload type, sequence
// numbers from 1, the little-endian link header and no CRC.
class TEmuRtp : public QObject
{
    Q_OBJECT
public:
    using SendFn = std::function<void(const QByteArray &datagram, const QHostAddress &to, quint16 port)>;

    TEmuRtp(const TEmuKnobs *knobs, SendFn send, QObject *parent = nullptr);

    // Takes the peer of the control connection `owner`; a later arm by
    // another connection replaces it.
    void arm(const void *owner, const QHostAddress &peer, quint32 terminalSsrc, quint8 terminalPt, quint32 ownSsrc);
    // Forgets the peer when it belongs to `owner`.
    void disarm(const void *owner);

    void receive(const QByteArray &datagram, const QHostAddress &from, quint16 port);

    bool hasPeer() const { return peerPort != 0; }
    bool sendStream(const TEmuHeader &h, const QByteArray &payload, QString *error);
    bool sendRaw(const QByteArray &datagram, QString *error);

    // 16.16 local time of day and the 64-bit NTP time (seconds since 1900).
    static quint32 timeOfDay();
    static quint64 ntpTime();

private slots:
    void slReport();

private:
    void sendReport();

    const TEmuKnobs *knobs;
    SendFn send;
    QTimer reportTimer;
    const void *owner = nullptr;
    QHostAddress peer;
    quint16 peerPort = 0;
    quint32 terminalSsrc = 0;
    quint8 terminalPt = 0;
    quint32 ownSsrc = 0;
    quint32 sequence = 1;
    quint32 packetsSent = 0;
    quint32 octetsSent = 0;
    quint32 lastSr = 0;        // middle 32 bits of the terminal's last sender report
    quint32 lastSrArrival = 0; // its arrival, 16.16 time of day
    bool haveSr = false;
};

#endif // TEMURTP_H
