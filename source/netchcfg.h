#ifndef NETCHCFG_H
#define NETCHCFG_H

#include "source/math/tbyteorder.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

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

namespace NetCh {
// Blocks of the record.
constexpr int ConnOffset = 0;       // uint8: 0 forbidden, 1 allowed
constexpr int IpOffset = 4;         // own address, gateway, mask, MTU, TTL
constexpr int IpSize = 16;
constexpr int UdpOffset = 20;       // 13 x uint16 UDP source ports
constexpr int UdpRows = 13;
constexpr int TcpPortOffset = 46;   // 3 x uint16 TCP ports, row = channel type
constexpr int TcpRows = 3;
constexpr int LcpOffset = 52;       // LCP link parameters
constexpr int LcpSize = 48;
constexpr int RtpOffset = 100;      // 6 RTP stream entries
constexpr int RtpStreams = 6;
constexpr int RtpEntrySize = 10;
constexpr int TcpOffset = 160;      // TCP block of channel type 0; types 1, 2 follow
constexpr int TcpSize = 44;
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
constexpr int PeerAddr = 0, PeerName = 4, NameSize = 16, PeerPort = 20, OwnPort = 22;
constexpr int N0 = 24, N1 = 26, N2 = 28, N3 = 30, K = 32;
constexpr int T0 = 34, T1 = 36, T2 = 38, T3 = 40, LossTime = 42, Flags = 44;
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
constexpr int PeerAddr = 0, PeerName = 4, NameSize = 16, PeerPort = 20, OwnPort = 22;
constexpr int KeepInterval = 24, KeepTimer = 26, KeepCount = 28, RetryTimeout = 30, RetryCount = 32;
constexpr int SetupTimer = 34, AckTimeout = 36, CloseTimeout = 38, Flags = 40;
constexpr quint8 FlagServer = 0x01, FlagName = 0x02, FlagAdaptive = 0x04;

// A stored millisecond timer as whole seconds (fractions dropped).
inline int seconds(quint16 ms) { return ms / 1000; }
} // namespace NetChTcp

#endif // NETCHCFG_H
