#ifndef NETCHCFG_H
#define NETCHCFG_H

#include "source/math/tbyteorder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstddef>

// The network channel record TNetChCfg (292 bytes, little-endian) as the
// channel pages see it: block offsets, port table rows, the choices that the
// record does not store but that follow from its ports and flags, and the
// values a channel starts with. No widgets here.

// Channel types (bits 24-31 of a channel window id).
enum NetChType {
    NetChRadio = 0,   // radio IP channels, configuration channels 0-7
    NetChDmLink = 1,  // the own network link of a radio on a radio port
    NetChService = 2  // service channels, configuration channels 8-11
};

// Choices shown on the address page; their values are the combo box data.
enum NetProtocol { NetLcp = 0, NetTcpRtp = 1, NetProtocolNone = 2 };
enum NetMode { NetClient = 0, NetServer = 1 };
enum NetAddr { NetStatic = 0, NetDhcp = 1 };

// The LCP block of a channel record: the link to the peer when the channel
// runs LCP over UDP.
#pragma pack(push, 1)
struct TNetChLcpCfg
{
    quint32 peerAddr;      // first octet in the most significant byte
    char peerName[16];     // Latin-1, zero-padded
    quint16 peerPort;
    quint16 ownPort;
    quint16 n0, n1, n2, n3; // N1 as a packet size code
    quint16 k;
    quint16 t0, t1, t2, t3; // ms
    quint16 lossTime;      // ms, T3 x (N3 + 1)
    quint8 flags;
    quint8 reserved[3];
};

// A TCP block of a channel record (one per channel type): the link to the
// peer when the channel runs over TCP.
struct TNetChTcpCfg
{
    quint32 peerAddr;
    char peerName[16];
    quint16 peerPort;
    quint16 ownPort;
    quint16 keepInterval, keepTimer, keepCount; // ms, ms, count
    quint16 retryTimeout, retryCount;           // ms, count
    quint16 setupTimer, ackTimeout, closeTimeout; // ms
    quint8 flags;
    quint8 reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(TNetChLcpCfg) == 48, "LCP block");
static_assert(sizeof(TNetChTcpCfg) == 44, "TCP block");

namespace NetCh {
// Blocks of the record.
constexpr int ConnOffset = 0;       // uint8: 0 forbidden, 1 allowed
constexpr int IpOffset = 4;         // own address, gateway, mask, MTU, TTL
constexpr int IpSize = 16;
constexpr int UdpOffset = 20;       // 13 x uint16 UDP source ports
constexpr int UdpRows = 13;
constexpr int TcpPortOffset = 46;   // 3 x uint16 TCP ports, row = channel type
constexpr int TcpRows = 3;
constexpr int LcpOffset = 52;       // LCP link parameters, TNetChLcpCfg
constexpr int LcpSize = int(sizeof(TNetChLcpCfg));
constexpr int RtpOffset = 100;      // 6 RTP stream entries
constexpr int RtpStreams = 6;
constexpr int RtpEntrySize = 10;
constexpr int TcpOffset = 160;      // TNetChTcpCfg of channel type 0; types 1, 2 follow
constexpr int TcpSize = int(sizeof(TNetChTcpCfg));
constexpr int Size = 292;

// Rows of the UDP source port table.
enum UdpRow {
    RowDhcp = 0, RowDns = 1, RowLcp = 2,
    RowRtpAudio = 3, RowRtpArs = 4, RowRtpTms = 5, RowRtpLoc = 6, RowRtpTel = 7, RowRtpMon = 8,
    RowMotArs = 9, RowMotTms = 10, RowMotLoc = 11, RowMotTel = 12
};

constexpr quint16 DhcpClientPort = 68;
constexpr quint16 DnsPort = 53;

// The TCP block of a channel type (its row in the TCP port table is the type
// itself); -1 for a type without one.
int tcpBlockOffset(int channelType);
// The channel type's own TCP port row, 3 (no row) for an unknown type.
int tcpRow(int channelType);
// The UDP row that carries the RTP port of the address page: stream 0 for
// radio channels, the monitor stream for service channels, -1 otherwise.
int rtpRow(int channelType);

// Fixed port texts of the socket tables: the number, "-----" for 0; a text
// that is not a number reads as 0.
QString portText(quint16 port);
quint16 portFromText(const QString &text);
} // namespace NetCh

// What the address page shows for a record: the choices that follow from
// the record's ports and flags.
struct NetChChoice
{
    bool connected;
    NetProtocol protocol;
    NetMode role;
    NetAddr addressing;
    int peerType; // how the peer is given: 0 address, 1 name (IpAddrType)
};

NetChChoice deriveNetCh(const quint8 *record, int channelType);

// Sections of the address page, keyed 0-7 in their order on the page.
enum NetChSection {
    SecConn = 0, SecAddressing = 1, SecOwnAddr = 2, SecProtocol = 3,
    SecRtpSrc = 4, SecRole = 5, SecServer = 6, SecRtpDst = 7
};
bool netChSectionShown(int key, NetProtocol protocol, NetMode role, NetAddr addressing, int channelType);

// Tab titles of the channel window: the address page alone below the full
// service mode, the pages the protocol uses at it.
QStringList netChTabs(NetProtocol protocol, int level);

// Start values of the address page by channel type.
struct NetChDefaults
{
    int connection;
    NetProtocol protocol;
    NetMode role;
    NetAddr addressing;
    int peerType; // 0 address, 1 name (IpAddrType)
    const char *ipAddr;
    const char *ipMask;
    const char *ipGate;
    const char *peer;
    quint16 port;
};
const NetChDefaults &netChDefaults(int channelType);

// LCP block: field offsets, conversions and the corrections made at load.
namespace NetChLcp {
constexpr int PeerAddr = offsetof(TNetChLcpCfg, peerAddr), PeerName = offsetof(TNetChLcpCfg, peerName);
constexpr int NameSize = int(sizeof(TNetChLcpCfg::peerName));
constexpr int PeerPort = offsetof(TNetChLcpCfg, peerPort), OwnPort = offsetof(TNetChLcpCfg, ownPort);
constexpr int N0 = offsetof(TNetChLcpCfg, n0), N1 = offsetof(TNetChLcpCfg, n1);
constexpr int N2 = offsetof(TNetChLcpCfg, n2), N3 = offsetof(TNetChLcpCfg, n3), K = offsetof(TNetChLcpCfg, k);
constexpr int T0 = offsetof(TNetChLcpCfg, t0), T1 = offsetof(TNetChLcpCfg, t1);
constexpr int T2 = offsetof(TNetChLcpCfg, t2), T3 = offsetof(TNetChLcpCfg, t3);
constexpr int LossTime = offsetof(TNetChLcpCfg, lossTime), Flags = offsetof(TNetChLcpCfg, flags);
static_assert(PeerPort == 20 && N0 == 24 && K == 32 && T0 == 34 && LossTime == 42 && Flags == 44,
              "LCP block fields");
constexpr quint8 FlagAck = 0x01, FlagAdaptive = 0x02, FlagServer = 0x10, FlagName = 0x20;

// Maximum packet size code: bytes / 16 - 1; the code back to bytes.
int n1Code(int bytes);
int n1Bytes(int code);
// Connection loss detection time T3 x (N3 + 1) in ms, at most 65535.
quint16 lossTime(int t3, int n3);
// Counters above 255, an N1 code above 31 and K above 8 become the largest
// value the page can show, written into the block. True when it changed.
bool correct(quint8 *block);
} // namespace NetChLcp

// TCP block: field offsets; timers entered in seconds are kept in ms.
namespace NetChTcp {
constexpr int PeerAddr = offsetof(TNetChTcpCfg, peerAddr), PeerName = offsetof(TNetChTcpCfg, peerName);
constexpr int NameSize = int(sizeof(TNetChTcpCfg::peerName));
constexpr int PeerPort = offsetof(TNetChTcpCfg, peerPort), OwnPort = offsetof(TNetChTcpCfg, ownPort);
constexpr int KeepInterval = offsetof(TNetChTcpCfg, keepInterval), KeepTimer = offsetof(TNetChTcpCfg, keepTimer);
constexpr int KeepCount = offsetof(TNetChTcpCfg, keepCount), RetryTimeout = offsetof(TNetChTcpCfg, retryTimeout);
constexpr int RetryCount = offsetof(TNetChTcpCfg, retryCount), SetupTimer = offsetof(TNetChTcpCfg, setupTimer);
constexpr int AckTimeout = offsetof(TNetChTcpCfg, ackTimeout), CloseTimeout = offsetof(TNetChTcpCfg, closeTimeout);
constexpr int Flags = offsetof(TNetChTcpCfg, flags);
static_assert(PeerPort == 20 && KeepInterval == 24 && RetryCount == 32 && CloseTimeout == 38 && Flags == 40,
              "TCP block fields");
constexpr quint8 FlagServer = 0x01, FlagName = 0x02, FlagAdaptive = 0x04;

// A stored millisecond timer as whole seconds (fractions dropped).
inline int seconds(quint16 ms) { return ms / 1000; }
} // namespace NetChTcp

#endif // NETCHCFG_H
