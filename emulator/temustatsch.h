#ifndef TEMUSTATSCH_H
#define TEMUSTATSCH_H

#include "emulator/temumsg.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>

class TEmuDevice;

// Statistics of the connections of the controller's IP channels (modules 17
// and 18, kinds 9-14: LCP, TCP and RTP records with resets, each request
// naming its connection in a one-byte payload and each record preceded by
// that byte) and of its audio decoders' jitter buffers (module 24, kind 1,
// reset kind 0, index = decoder). Counters grow with every read, states and
// buffer loads move, RTCP times follow the clock. Records are written field
// by field, little-endian, from their layouts.
class TEmuStatsCh : public QObject
{
    Q_OBJECT
public:
    // The statistics of `device` (made on first use, owned by the device).
    static TEmuStatsCh &of(TEmuDevice *device);
    static bool handlesConnection(quint8 kind);
    static bool handlesChannel(const TEmuHeader &h);
    static bool handlesDecoder(const TEmuHeader &h);

    explicit TEmuStatsCh(TEmuDevice *device);

    // The payload of the answer to one request; logs the request as the
    // event "stats MODULE KIND INDEX [HEX]".
    QByteArray answer(const TEmuHeader &h, const QByteArray &payload);

private:
    struct Lcp
    {
        quint32 connections = 1, dataTx = 0, dataTxBytes = 0, retransmits = 0, dataRx = 0, dataRxBytes = 0;
        quint32 audioTx = 0, audioTxBytes = 0, audioRx = 0, audioRxBytes = 0, audioLost = 0;
        quint16 state = 0;
    };
    struct Tcp
    {
        quint32 connections = 1, txBytes = 0, tx = 0, rxBytes = 0, rx = 0, rxErrors = 0, ackErrors = 0,
                retransmits = 0;
        quint16 state = 4;
    };
    struct Rtp
    {
        quint32 txSeq = 0, tx = 0, txBytes = 0, rxSeq = 0, rx = 0, rxLost = 0, rxBytes = 0;
        quint32 ssrcTx = 0, ssrcRx = 0;
    };
    struct Dec
    {
        quint32 decoded = 0, lost = 0;
    };

    QByteArray channelAnswer(const TEmuHeader &h, quint8 connection);
    QByteArray lcpRecord(quint16 module, quint8 channel, Lcp &s);
    QByteArray tcpRecord(quint16 module, quint8 channel, quint8 connection, Tcp &s);
    QByteArray rtpRecord(quint16 module, quint8 channel, quint8 connection, Rtp &s);
    QByteArray decRecord(Dec &s);
    // Key of one connection's state.
    static quint32 key(quint16 module, quint8 channel, quint8 connection)
    {
        return (quint32(module) << 16) | (quint32(channel) << 8) | connection;
    }

    TEmuDevice *device;
    QHash<quint32, Lcp> lcps;
    QHash<quint32, Tcp> tcps;
    QHash<quint32, Rtp> rtps;
    QHash<quint8, Dec> decs;
    QElapsedTimer clock;
};

#endif // TEMUSTATSCH_H
