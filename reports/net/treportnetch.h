#ifndef TREPORTNETCH_H
#define TREPORTNETCH_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Records of one connection of an IP channel (LCP, TCP, RTP; modules 17 and
// 18 commands 9, 11, 13) and of an audio decoder's jitter buffer (module 24
// command 1), read field by field from the little-endian payload. Each reader
// returns false, leaving `out` alone, when the payload is shorter than the
// record, and reads only the record's bytes of a longer one.

enum {
    NetLcpSize = 72,
    NetTcpSize = 60,
    NetRtpSize = 104,
    DecJBufSize = 20
};

// LCP connection (command 9).
struct TReportNetLcp
{
    quint32 localIp = 0, peerIp = 0;
    quint16 localPort = 0, peerPort = 0;
    quint16 state = 0;      // 0 listening, 1 request sent, 2 connected
    quint16 sendSize = 0, sendUsed = 0;
    quint32 connections = 0;
    quint32 delay = 0;      // mean network delay, 16.16 seconds
    quint32 dataTxPackets = 0, dataTxBytes = 0;
    quint32 retransmits = 0;
    quint32 retransmitTimer = 0; // milliseconds
    quint32 dataRxPackets = 0, dataRxBytes = 0;
    quint32 audioTxPackets = 0, audioTxBytes = 0;
    quint32 audioRxPackets = 0, audioRxBytes = 0;
    quint32 audioLost = 0;
};
bool readLcp(const QByteArray &payload, TReportNetLcp &out);
// "Listen", "SynSent", "Connected"; "Error" for any other state.
QString lcpStateText(quint16 state);

// TCP connection (command 11).
struct TReportNetTcp
{
    quint32 localIp = 0, peerIp = 0;
    quint32 delay = 0;             // 16.16 seconds
    quint16 retransmitTimer = 0;   // milliseconds
    quint16 localPort = 0, peerPort = 0;
    quint16 state = 0;             // index into the TCP state names
    quint16 rxSize = 0, rxUsed = 0, txSize = 0, txUsed = 0;
    quint32 connections = 0;
    quint32 txBytes = 0, txPackets = 0;
    quint32 rxBytes = 0, rxPackets = 0;
    quint32 rxErrors = 0, ackErrors = 0;
    quint32 retransmits = 0;
};
bool readTcp(const QByteArray &payload, TReportNetTcp &out);

// RTP stream pair (command 13): the stream sent, the stream received, the
// last RTCP receiver report block and the last sender information.
struct TReportNetRtp
{
    // Sent stream.
    quint32 peerIp = 0, peerPort = 0, txSsrc = 0, txType = 0;
    quint32 txSeq = 0, txPackets = 0, txBytes = 0;
    // Received stream.
    quint32 localIp = 0, localPort = 0, rxSsrc = 0, rxType = 0;
    quint32 rxSeq = 0, rxPackets = 0, rxLost = 0, rxJitter = 0, rxBytes = 0;
    // Receiver report block.
    quint32 rrLost = 0;        // fraction lost (top byte) and cumulative lost (low 24 bits)
    quint32 rrHighestSeq = 0, rrJitter = 0, rrLsr = 0, rrDlsr = 0;
    // Sender information.
    quint32 srNtpSeconds = 0, srNtpFraction = 0, srRtpTime = 0, srPackets = 0, srOctets = 0;
};
bool readRtp(const QByteArray &payload, TReportNetRtp &out);

// Decoder jitter buffer (module 24 command 1).
struct TReportDecJBuf
{
    quint32 jitter = 0;    // 16.16 seconds
    quint32 size = 0;      // 1/8 ms
    quint32 load = 0;      // 1/8 ms
    quint32 decoded = 0;
    quint32 lost = 0;
};
bool readDecJBuf(const QByteArray &payload, TReportDecJBuf &out);
// Lost frames in percent of the decoded ones; 0 when none were decoded.
double lossPercent(quint32 lost, quint32 decoded);

// Address and a 32-bit port: "192.168.1.10 [30100]".
QString endpointText32(quint32 ip, quint32 port);
// "0x" + lower-case hex of the source + " [" + payload type + "]".
QString streamText(quint32 ssrc, quint32 type);
// A 16.16 fixed-point number with 4 decimals.
QString fixed1616Text(quint32 v);
// v / 65536 with 3 decimals (seconds from a 16.16 value).
QString secondsText(quint32 v);
// Milliseconds as seconds with 3 decimals.
QString msAsSecondsText(quint32 ms);
// The NTP time `seconds`.`fraction` as elapsed years (from 1900), months
// (of 2629743 s), days, hours, minutes and seconds, then the fraction in
// 1/10000: "1970:0:0:10:34:21,9179".
QString ntpText(quint32 seconds, quint32 fraction);

#endif // TREPORTNETCH_H
