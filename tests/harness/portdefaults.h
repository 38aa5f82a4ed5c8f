#ifndef PORTDEFAULTS_H
#define PORTDEFAULTS_H

// The port record that building defaults leaves, shared by the port window
// tests and the whole-configuration tests.

#include "device/tdevcfg.h"
#include "settings/ports/portcfg.h"
#include "tests/harness/portfixture.h"

#include <QByteArray>

namespace portfix {

// Every offered mode's block at its default model, port off, the head as
// the GM control panel writes it, on a record whose bytes were all `fill`.
inline QByteArray defaultRecord(quint8 fill)
{
    RecordBytes c(CfgMap::PortSize, fill);
    auto set = [&c](int at, const QByteArray &b) { c.set(at, b); };
    auto u8 = [&c](int at, int v) { c.u8(at, v); };
    auto u16 = [&c](int at, quint16 v) { c.u16(at, v); };
    const quint16 keep = quint16(fill | fill << 8);
    u8(0, PortOff);
    u8(1, 0);
    u8(2, 0x4A);
    u8(3, 1);
    u16(4, 0);
    u16(6, 0);
    u16(8, 38912);
    const QByteArray modelNumber("M50RNF9AA2AN");

    const int aud = CfgMap::PortAudOffset;
    u8(aud, 0);
    set(aud + 2, modelNumber);
    set(aud + 14, utf16(QStringLiteral("АУДИО ТРАНЗИТ"), 16));

    const int dm = CfgMap::PortDmOffset;
    u16(dm, quint16((keep & 0xFE00) | 0x0E));
    set(dm + 2, bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The radio's own link: a TCP client with DHCP, peer 192.168.10.1:8002.
    u8(dm + 20, 1);                                  // connection allowed
    u16(dm + 22, 120);                               // ARP hold time
    set(dm + 24, QByteArray("Z-740").leftJustified(64, '\0')); // DHCP client
    u16(dm + 88, 67);
    u16(dm + 90, 10);
    set(dm + 92, QByteArray(12, '\0'));              // addresses of DHCP
    u16(dm + 104, 576);
    u16(dm + 106, 127);
    const quint16 udp[13] = {68, 0, 0, 0, 0, 0, 0, 0, 0, 4005, 4007, 4001, 4008};
    for (int row = 0; row < 13; ++row)
        u16(dm + 108 + 2 * row, udp[row]);
    u16(dm + 134, 0);                                // TCP ports, own row 1
    u16(dm + 136, 8002);
    u16(dm + 138, 0);
    const quint16 apps[4] = {4005, 4007, 4001, 4008};
    for (int i = 0; i < 4; ++i) {
        u16(dm + 140 + 4 * i, apps[i]);
        u16(dm + 142 + 4 * i, 0);
    }
    const int tcp = dm + 156;                        // the peer name stays as it was
    set(tcp, bytes({1, 10, 168, 192}));
    u16(tcp + 20, 8002);
    u16(tcp + 22, 0);
    const quint16 timers[8] = {5000, 1000, 25, 1000, 10, 5000, 50, 5000};
    for (int i = 0; i < 8; ++i)
        u16(tcp + 24 + 2 * i, timers[i]);
    u16(tcp + 40, 0x0004);                           // client by address, adaptive

    const int gmp = CfgMap::PortGmpOffset;
    u16(gmp, 0);
    u8(gmp + 2, 64);
    u8(gmp + 3, 50);
    set(gmp + 4, QByteArray(8, char(8)));
    set(gmp + 12, modelNumber);
    set(gmp + 24, utf16(QStringLiteral("Оператор 1"), 16));

    const int gmr = CfgMap::PortGmrOffset;
    u8(gmr, 1);
    u16(gmr + 2, 120);
    set(gmr + 4, "M25RHF9AN5AE");
    set(gmr + 16, bytes({32, 8, 82, 1, 3, 1}));

    const int mic = CfgMap::PortMicOffset;
    u16(mic, 0);
    u16(mic + 2, 3);
    set(mic + 4, bytes({0, 0, 0, 0, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    set(mic + 20, modelNumber);
    set(mic + 32, utf16(QStringLiteral("Оператор 1"), 16));

    const int rep = CfgMap::PortRepOffset;
    u16(rep, quint16((keep & 0xFC00) | 0x06));
    set(rep + 2, bytes({1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    set(rep + 18, utf16(QStringLiteral("Ретраслятор 1"), 16));
    u16(rep + 50, 300);
    set(rep + 52, modelNumber);

    const int io = CfgMap::PortIoOffset;
    u16(io, quint16((keep & 0xFE00) | 0x07));
    set(io + 2, QByteArray(16, '\0'));
    for (int k = 0; k < 16; ++k)
        set(io + 18 + 30 * k, utf16(QStringLiteral("Ch%1: Канал %2").arg(k).arg(k == 0 ? 16 : k), 15));
    set(io + 554, modelNumber);
    u16(io + 566, 0);
    set(io + 568, bytes({1, 3, 0, 0, 1, 0, 0}));
    set(io + 582, bytes({1, 3, 0, 0, 2, 0, 0}));
    set(io + 596, bytes({3, 0, 0, 1}));
    u16(io + 600, 5);
    return c.bytes();
}

} // namespace portfix

#endif // PORTDEFAULTS_H
