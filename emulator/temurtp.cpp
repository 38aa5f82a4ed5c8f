/*
 * Runs the emulator's side of one RTP session with a terminal. arm sets the addresses and SSRCs
 * but not the port, which receive learns from the first valid RTCP packet; until then sendStream
 * and sendRaw fail and no report goes out. Once the port is known, a sender report is sent at once
 * and then each second. Packets leave through the callback given to the constructor.
 */
#include "emulator/temurtp.h"

#include "emulator/temuknobs.h"
#include "emulator/temulog.h"

#include <QDateTime>
#include <QtEndian>

// The knobs are used through the pointer for later reports, so they must outlive this object.
TEmuRtp::TEmuRtp(const TEmuKnobs *k, SendFn s, QObject *parent) : QObject(parent), knobs(k), send(std::move(s))
{
    reportTimer.setInterval(1000);
    connect(&reportTimer, &QTimer::timeout, this, &TEmuRtp::slReport);
}

void TEmuRtp::arm(const void *o, const QHostAddress &p, quint32 tSsrc, quint8 tPt, quint32 oSsrc)
{
    reportTimer.stop();
    owner = o;
    peer = p;
    // Port 0 means not yet learnt, which holds back sending even if an earlier session had a port.
    peerPort = 0;
    terminalSsrc = tSsrc;
    terminalPt = tPt & 0x7F;
    ownSsrc = oSsrc;
    sequence = 1;
    packetsSent = 0;
    octetsSent = 0;
    haveSr = false;
    lastSr = lastSrArrival = 0;
    EmuLog::trace(QStringLiteral("RTP armed: peer %1, terminal SSRC %2 payload type %3, own SSRC %4")
                      .arg(peer.toString())
                      .arg(terminalSsrc)
                      .arg(terminalPt)
                      .arg(ownSsrc));
}

void TEmuRtp::disarm(const void *o)
{
    // The owner is a mere token. If another owner has armed since, a late disarm from the former
    // one must not end the new session.
    if (o != owner)
        return;
    reportTimer.stop();
    owner = nullptr;
    peer.clear();
    peerPort = 0;
}

quint32 TEmuRtp::timeOfDay()
{
    const QTime t = QTime::currentTime();
    // Seconds since midnight in 16.16 fixed point: 00:00:01.500 gives 65536 + 32768 = 98304. The
    // unsigned product wraps after 65536 s, at 18:12:16.
    return quint32((t.hour() * 3600 + t.minute() * 60 + t.second()) * 65536u + t.msec() * 65536u / 1000u);
}

quint64 TEmuRtp::ntpTime()
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // NTP counts from 1900 and Unix time from 1970, 2208988800 s apart. The fraction is in units
    // of 2^-32 s, so 500 ms becomes 0x80000000.
    const quint64 secs = quint64(ms / 1000) + 2208988800ull;
    const quint64 frac = (quint64(ms % 1000) << 32) / 1000;
    return (secs << 32) | (frac & 0xFFFFFFFFull);
}

void TEmuRtp::receive(const QByteArray &d, const QHostAddress &from, quint16 port)
{
    // An IPv4 peer may show up as ::ffff:a.b.c.d on a dual-stack socket, so mapped addresses are
    // compared as IPv4.
    if (!owner || !from.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4)) {
        EmuLog::trace(QStringLiteral("<- UDP from %1:%2 ignored (%3 bytes, not the peer)")
                          .arg(from.toString())
                          .arg(port)
                          .arg(d.size()));
        return;
    }
    const uchar *p = reinterpret_cast<const uchar *>(d.constData());
    if (d.size() < 8 || (p[0] & 0xC0) != 0x80) {
        EmuLog::trace(QStringLiteral("<- UDP %1 bytes ignored (not RTP version 2)").arg(d.size()));
        return;
    }
    if (p[1] != 200 && p[1] != 201) {
        EmuLog::trace(QStringLiteral("<- RTP %1 bytes from the terminal (not used)").arg(d.size()));
        return;
    }
    const quint32 ssrc = qFromBigEndian<quint32>(p + 4);
    const quint16 words = qFromBigEndian<quint16>(p + 2);
    // The terminal labels its packets with the SSRC this side announced, just as sendReport uses
    // the terminal's. The RTCP length is in 32-bit words minus one: 12 means 4 * 13 = 52 bytes,
    // which must fit in the datagram.
    if (ssrc != ownSsrc || 4 * (int(words) + 1) > d.size()) {
        EmuLog::trace(QStringLiteral("<- RTCP %1 %2 bytes ignored (SSRC %3, length %4)")
                          .arg(p[1])
                          .arg(d.size())
                          .arg(ssrc)
                          .arg(words));
        return;
    }
    EmuLog::trace(QStringLiteral("<- RTCP %1 %2 bytes from %3:%4")
                      .arg(p[1] == 200 ? QStringLiteral("SR") : QStringLiteral("RR"))
                      .arg(d.size())
                      .arg(from.toString())
                      .arg(port));
    if (p[1] == 200 && d.size() >= 28) {
        // The middle 32 bits of the NTP timestamp at bytes 8 to 15, the form in which sendReport
        // returns them as "last SR".
        lastSr = qFromBigEndian<quint32>(p + 10);
        lastSrArrival = timeOfDay();
        haveSr = true;
    }
    // Also true when the terminal moves to another port, which announces the new one and restarts
    // the timer. Packets from the known port change nothing here.
    if (port != peerPort) {
        peerPort = port;
        EmuLog::event(QStringLiteral("rtp-peer %1 %2").arg(peer.toString()).arg(peerPort));
        sendReport();
        reportTimer.start();
    }
}

void TEmuRtp::slReport()
{
    sendReport();
}

void TEmuRtp::sendReport()
{
    // The knob is read at each report while the timer keeps running, so a change takes effect at
    // the next tick.
    if (!owner || !peerPort || knobs->flag("no-rtcp"))
        return;
    uchar p[52] = {};
    const quint64 ntp = ntpTime();
    const quint32 now = timeOfDay();
    // Version 2 with one report block; the length below is 52 / 4 - 1 = 12.
    p[0] = 0x81;
    p[1] = 200;
    qToBigEndian<quint16>(12, p + 2);
    qToBigEndian<quint32>(terminalSsrc, p + 4);
    qToBigEndian<quint32>(quint32(ntp >> 32), p + 8);
    qToBigEndian<quint32>(quint32(ntp), p + 12);
    qToBigEndian<quint32>(now, p + 16);
    qToBigEndian<quint32>(packetsSent, p + 20);
    qToBigEndian<quint32>(octetsSent, p + 24);
    qToBigEndian<quint32>(ownSsrc, p + 28);
    // Fraction lost, cumulative lost, highest sequence and jitter stay 0:
    // the terminal sends no data on this channel.
    qToBigEndian<quint32>(haveSr ? lastSr : 0, p + 44);
    // Delay since the last SR in 1/65536 s, the unit of timeOfDay. Both fields are 0 until an SR
    // has arrived.
    qToBigEndian<quint32>(haveSr ? quint32(now - lastSrArrival) : 0, p + 48);
    send(QByteArray(reinterpret_cast<const char *>(p), sizeof(p)), peer, peerPort);
    EmuLog::trace(QStringLiteral("-> RTCP SR 52 bytes to %1:%2").arg(peer.toString()).arg(peerPort));
}

bool TEmuRtp::sendStream(const TEmuHeader &h, const QByteArray &payload, QString *error)
{
    if (!owner || !peerPort) {
        *error = QStringLiteral("no RTP peer yet");
        return false;
    }
    uchar p[12] = {};
    p[0] = 0x80;
    // arm masked the type to 7 bits, so the marker bit stays clear.
    p[1] = terminalPt;
    qToBigEndian<quint16>(quint16(sequence), p + 2);
    qToBigEndian<quint32>(timeOfDay(), p + 4);
    qToBigEndian<quint32>(terminalSsrc, p + 8);
    QByteArray d(reinterpret_cast<const char *>(p), sizeof(p));
    d.append(EmuMsg::toMemory(h, payload));
    ++sequence;
    ++packetsSent;
    octetsSent += quint32(d.size());
    send(d, peer, peerPort);
    EmuLog::trace(QStringLiteral("-> RTP seq %1 %2").arg(sequence - 1).arg(EmuMsg::describe(h, payload, false)));
    return true;
}

bool TEmuRtp::sendRaw(const QByteArray &d, QString *error)
{
    if (!owner || !peerPort) {
        *error = QStringLiteral("no RTP peer yet");
        return false;
    }
    // Sent as it is, without touching the sequence number or the packet counters, so the next
    // sendStream continues its numbering.
    send(d, peer, peerPort);
    EmuLog::trace(QStringLiteral("-> UDP raw %1").arg(EmuMsg::hex(d)));
    return true;
}
