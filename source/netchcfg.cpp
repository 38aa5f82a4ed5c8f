/*
 * Works out what the channel pages show from a raw channel record and a channel type, and supplies
 * their start values and conversions. The ports and flags of the record settle protocol, role and
 * addressing in deriveNetCh(); choices of these kinds then decide which sections and tabs appear.
 * The record is only read, except by NetChLcp::correct(), which changes an LCP block in place.
 */
#include "source/netchcfg.h"

#include <QCoreApplication>

namespace NetCh {

int tcpBlockOffset(int channelType)
{
    // Type 2 gives 160 + 2 * 44 = 248, and its block ends at 292, the end of the record.
    return channelType >= 0 && channelType < TcpRows ? TcpOffset + TcpSize * channelType : -1;
}

int tcpRow(int channelType)
{
    return channelType >= 0 && channelType < TcpRows ? channelType : TcpRows;
}

int rtpRow(int channelType)
{
    if (channelType == NetChRadio)
        return RowRtpAudio;
    if (channelType == NetChService)
        return RowRtpMon;
    return -1;
}

QString portText(quint16 port)
{
    return port ? QString::number(port) : QStringLiteral("-----");
}

quint16 portFromText(const QString &text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok);
    // Numbers that do not fit give 0 instead of wrapping: 70000 would otherwise become 4464.
    return ok && v <= 0xFFFF ? quint16(v) : 0;
}

} // namespace NetCh

NetChChoice deriveNetCh(const quint8 *record, int channelType)
{
    using namespace NetCh;
    const quint8 *udp = record + UdpOffset;
    NetChChoice c;
    // Combo boxes without the loaded value fall back to their first item.
    c.connected = channelType == NetChDmLink || record[ConnOffset] == 1;
    // The || binds tighter than the ?:, so the link type gets DHCP whatever its port row holds.
    c.addressing = channelType == NetChDmLink || loadLe16(udp + 2 * RowDhcp) ? NetDhcp : NetStatic;
    c.peerType = loadLe16(udp + 2 * RowDns) ? 1 : 0;

    // Only radio channels offer LCP; a TCP port of the channel's own row wins.
    c.protocol = NetTcpRtp;
    // For an unknown type tcpRow() gives 3, and reading that row would run past the port table
    // into the LCP block at offset 52.
    const int tcpPort = tcpRow(channelType) < TcpRows ? loadLe16(record + TcpPortOffset + 2 * tcpRow(channelType)) : 0;
    if (channelType == NetChRadio && !tcpPort && loadLe16(udp + 2 * RowLcp))
        c.protocol = NetLcp;

    switch (channelType) {
    case NetChRadio:
        // The server bit differs between the blocks, 0x10 for LCP and 0x01 for TCP, so the
        // protocol must be settled first.
        if (c.protocol == NetLcp)
            c.role = record[LcpOffset + NetChLcp::Flags] & NetChLcp::FlagServer ? NetServer : NetClient;
        else
            c.role = record[TcpOffset + NetChTcp::Flags] & NetChTcp::FlagServer ? NetServer : NetClient;
        break;
    case NetChDmLink:
        c.role = NetClient;
        break;
    default:
        c.role = NetServer;
        break;
    }
    return c;
}

bool netChSectionShown(int key, NetProtocol protocol, NetMode role, NetAddr addressing, int channelType)
{
    // The link type has no RTP sections even though its protocol is TCP/RTP.
    const bool rtp = protocol == NetTcpRtp && (channelType == NetChRadio || channelType == NetChService);
    switch (key) {
    case SecConn:
    case SecAddressing:
    case SecProtocol:
    case SecRole:
        return true;
    case SecOwnAddr:
        return addressing == NetStatic;
    case SecRtpSrc:
        return rtp;
    case SecServer:
        return role == NetClient;
    case SecRtpDst:
        return role == NetClient && rtp;
    default:
        return false;
    }
}

QStringList netChTabs(NetProtocol protocol, int level)
{
    QStringList tabs;
    tabs << QCoreApplication::translate("WDevNetChAddr", "Сеть");
    // An exact match: any other level, higher ones included, gets the first tab alone.
    if (level != 58314)
        return tabs;
    if (protocol == NetLcp)
        tabs << QStringLiteral("LCP");
    else if (protocol == NetTcpRtp)
        tabs << QStringLiteral("TCP") << QStringLiteral("RTP");
    tabs << QStringLiteral("UDP Socket") << QStringLiteral("TCP Socket") << QStringLiteral("IP");
    return tabs;
}

const NetChDefaults &netChDefaults(int channelType)
{
    static const NetChDefaults radio = {0, NetTcpRtp, NetServer, NetDhcp, 1,
                                        "10.254.254.10", "255.255.255.0", "10.254.254.1", "10.254.254.100", 30010};
    static const NetChDefaults link = {1, NetTcpRtp, NetClient, NetDhcp, 0,
                                       "192.168.10.2", "255.255.255.0", "192.168.1.1", "192.168.10.1", 8002};
    static const NetChDefaults service = {1, NetTcpRtp, NetServer, NetDhcp, 0,
                                          "10.254.254.10", "255.255.255.0", "10.254.254.1", "10.254.254.100", 30100};
    // Types other than link and service, unknown ones included, get the radio values. The
    // reference stays valid because the tables are static.
    if (channelType == NetChDmLink)
        return link;
    if (channelType == NetChService)
        return service;
    return radio;
}

namespace NetChLcp {

int n1Code(int bytes)
{
    // The division drops the remainder: 100 bytes give code 5, which reads back as 96. Sizes from
    // 0 to 15 give -1, which n1Bytes() raises to code 0, 16 bytes.
    return bytes / 16 - 1;
}

int n1Bytes(int code)
{
    return (qBound(0, code, 31) + 1) * 16;
}

quint16 lossTime(int t3, int n3)
{
    // Multiplied in 64 bits and limited before the cast: 30000 ms with n3 = 3 makes 120000,
    // returned as 65535 and not wrapped to 54464.
    const qint64 ms = qint64(t3) * (n3 + 1);
    return quint16(qBound<qint64>(0, ms, 65535));
}

bool correct(quint8 *block)
{
    bool changed = false;
    // Only lowers values, so a zero or any other small value stays as stored.
    auto cap = [&](int offset, quint16 max) {
        if (loadLe16(block + offset) > max) {
            storeLe16(block + offset, max);
            changed = true;
        }
    };
    cap(N0, 255);
    cap(N2, 255);
    cap(N3, 255);
    // Code 31 stands for (31 + 1) * 16 = 512 bytes, the largest size n1Bytes() returns.
    cap(N1, 31);
    cap(K, 8);
    return changed;
}

} // namespace NetChLcp
