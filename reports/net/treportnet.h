#ifndef TREPORTNET_H
#define TREPORTNET_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Records of a network stack's statistics (modules 17 to 20), read field by
// field from the little-endian payload. Each reader returns false, leaving
// `out` alone, when the payload is shorter than the record; it reads only the
// record's bytes of a longer one.

// A record of N plain unsigned 32-bit counters.
template <int N>
struct TReportCounters
{
    enum { Count = N, Size = 4 * N };
    quint32 counter[N] = {};
};

// Command 0: the protocol summary, control and audio traffic (8 counters).
struct TReportNetStat : TReportCounters<8> {};
// Command 2: the Ethernet (MAC) layer, bytes before packets (7 counters).
struct TReportNetMac : TReportCounters<7> {};
// Command 4: the IP layer, bytes before packets (6 counters).
struct TReportNetIp : TReportCounters<6> {};
// Commands 5 (UDP) and 6 (TCP): the socket layers, packets before bytes (6).
struct TReportNetSocket : TReportCounters<6> {};

static_assert(sizeof(TReportNetStat) == 32 && TReportNetStat::Size == 32, "command 0 record");
static_assert(sizeof(TReportNetMac) == 28 && TReportNetMac::Size == 28, "command 2 record");
static_assert(sizeof(TReportNetIp) == 24 && TReportNetIp::Size == 24, "command 4 record");
static_assert(sizeof(TReportNetSocket) == 24 && TReportNetSocket::Size == 24, "commands 5, 6 record");

enum {
    NetStatCounters = TReportNetStat::Count,
    NetMacCounters = TReportNetMac::Count,
    NetIpCounters = TReportNetIp::Count,
    NetSocketCounters = TReportNetSocket::Count
};
bool readCounters(const QByteArray &payload, int count, QVector<quint32> &out);

// ARP cache (command 3): a count byte and 12-byte entries.
struct TArpEntry
{
    quint32 ip = 0;
    quint16 time = 0;    // seconds left
    QByteArray mac;      // 6 bytes
};
enum { ArpRows = 24, ArpEntrySize = 12 };
struct TReportNetArp
{
    quint8 count = 0;             // as announced
    QVector<TArpEntry> entries;   // the first ArpRows entries the payload holds whole
};
bool readArp(const QByteArray &payload, TReportNetArp &out);

// DHCP client (command 7), 44 bytes.
struct TReportNetDhcp
{
    quint32 address = 0, mask = 0, gateway = 0, dhcpServer = 0, dnsServer = 0;
    quint32 lease = 0, leaseLeft = 0, renewal = 0, rebinding = 0;
    quint32 connections = 0; // bit i: IP connection i uses the client
    quint8 state = 0;
};
enum { NetDhcpSize = 44, DhcpStates = 5 };
bool readDhcp(const QByteArray &payload, TReportNetDhcp &out);
// Text of a client state; "-" for an unknown one.
QString dhcpStateText(quint8 state);

// DNS client (command 8), 348 bytes with 12 entries of 28 bytes.
struct TDnsEntry
{
    quint32 ip = 0;
    quint32 ttl = 0;
    quint16 timer = 0;
    QString name; // Latin-1, up to the first zero byte of its 16
};
enum { NetDnsSize = 348, DnsRows = 12, DnsEntrySize = 28, DnsNameSize = 16 };
struct TReportNetDns
{
    quint32 server = 0;
    quint32 connections = 0;
    quint8 count = 0;             // as announced
    QVector<TDnsEntry> entries;   // all 12 of the record
};
bool readDns(const QByteArray &payload, TReportNetDns &out);

#endif // TREPORTNET_H
