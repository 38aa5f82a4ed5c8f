#ifndef DEVDEFAULTS_H
#define DEVDEFAULTS_H

// The device-wide sections that building defaults leaves, shared by the
// settings window tests and the whole-configuration tests. Bytes that no
// window writes keep `fill`.

#include "device/tdevcfg.h"
#include "device/tdevdsc.h"

#include <QByteArray>

namespace devfix {

inline void put16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// The ARP window's part of the network block: the hold time.
inline void putArpDefaults(QByteArray &net)
{
    put16(net, 0, 120);
}

// The network name window's part of the network block: the controller's
// name, DHCP port 67 and wait 10, DNS server 0.0.0.0, port 53, wait 5,
// automatic. Bytes 70, 71 and 81-83 are left alone.
inline void putDhcpDefaults(QByteArray &net, const QByteArray &name)
{
    net.replace(2, CfgMap::NetNameSize, name.leftJustified(CfgMap::NetNameSize, '\0', true));
    put16(net, 66, 67);
    put16(net, 68, 10);
    net.replace(72, 4, QByteArray(4, '\0'));
    put16(net, 76, 53);
    put16(net, 78, 5);
    net[80] = 1;
}

// The whole network block after both windows.
inline QByteArray netDefaults(quint8 fill, const QByteArray &name)
{
    QByteArray net(CfgMap::NetSize, char(fill));
    putArpDefaults(net);
    putDhcpDefaults(net, name);
    return net;
}

// Every channel on neither port.
inline QByteArray muxDefaults()
{
    return QByteArray(CfgMap::MuxSize, char(2));
}

// Automatic cable and speed, fast recovery; the last byte is left alone.
inline QByteArray phyDefaults(quint8 fill)
{
    return QByteArray("\x00\x00\x05", 3) + char(fill);
}

// The account's flag byte: enabled. The ciphered name and password behind
// it carry random filler.
constexpr quint8 UserFlagsDefault = 1;

// The descriptors and the configuration stamp of the board window. The
// stamp's date and time (bytes 116-122) keep `fill`: they are the time of
// building.
constexpr int StampTimeOffset = CfgMap::StampOffset + 4;
constexpr int StampTimeSize = 7;
inline QByteArray boardHead(quint8 fill)
{
    QByteArray head(CfgMap::StampOffset + CfgMap::StampSize, char(fill));
    head.replace(CfgMap::DscHwOffset, CfgMap::DscHwSize,
                 QByteArray(reinterpret_cast<const char *>(&TDevDsc::defaultHw()), CfgMap::DscHwSize));
    head.replace(CfgMap::DscSwOffset, CfgMap::DscSwSize,
                 QByteArray(reinterpret_cast<const char *>(&TDevDsc::defaultSw()), CfgMap::DscSwSize));
    head.replace(CfgMap::DscUidOffset, CfgMap::DscUidSize,
                 QByteArray(reinterpret_cast<const char *>(&TDevDsc::defaultUid()), CfgMap::DscUidSize));
    put16(head, CfgMap::StampOffset, 257);
    head[CfgMap::StampOffset + 2] = 0;
    return head;
}

} // namespace devfix

#endif // DEVDEFAULTS_H
