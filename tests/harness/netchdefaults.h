/*
 * Builds a channel configuration record directly in its raw bytes, so a test can state the
 * expected content offset by offset. The setters store little-endian values into the same buffer
 * and return the record itself, so calls chain and a later write to the same bytes wins. They
 * check no bounds, so rows, streams and offsets must lie inside the record. The default record is
 * composed from these setters according to the channel type.
 */
#ifndef NETCHDEFAULTS_H
#define NETCHDEFAULTS_H

// The channel record that building defaults leaves, shared by the channel
// window tests and the whole-configuration tests.

#include "device/tdevcfg.h"
#include "source/netchcfg.h"

#include <cstring>

namespace netchfix {

// A channel record written field by field.
struct Rec
{
    TNetChCfg cfg;
    // Bytes that no setter touches keep the fill value, zero by default.
    explicit Rec(quint8 fill = 0) { std::memset(cfg.raw, fill, sizeof cfg.raw); }
    quint8 *b() { return cfg.raw; }
    const quint8 *b() const { return cfg.raw; }
    Rec &u8(int at, quint8 v) { cfg.raw[at] = v; return *this; }
    Rec &u16(int at, quint16 v) { storeLe16(cfg.raw + at, v); return *this; }
    Rec &u32(int at, quint32 v) { storeLe32(cfg.raw + at, v); return *this; }
    Rec &udp(int row, quint16 v) { return u16(NetCh::UdpOffset + 2 * row, v); }
    Rec &tcpPort(int row, quint16 v) { return u16(NetCh::TcpPortOffset + 2 * row, v); }
    Rec &ip(quint32 addr, quint32 gate, quint32 mask, quint16 mtu, quint16 ttl)
    {
        return u32(4, addr).u32(8, gate).u32(12, mask).u16(16, mtu).u16(18, ttl);
    }
    Rec &rtp(int stream, quint16 flags, quint16 dst, quint16 pt, quint16 rtcp, quint16 reserved)
    {
        // Five 16-bit fields take bytes 0 to 9 of the stream's entry; streams count from 0.
        const int at = NetCh::RtpOffset + NetCh::RtpEntrySize * stream;
        return u16(at, flags).u16(at + 2, dst).u16(at + 4, pt).u16(at + 6, rtcp).u16(at + 8, reserved);
    }
    // TCP block timers in ms, in the order of the block.
    Rec &tcpTimers(int type, quint16 keepInterval, quint16 keepTimer, quint16 keepCount, quint16 retryTimeout,
                   quint16 retryCount, quint16 setup, quint16 ack, quint16 close)
    {
        const int at = NetCh::tcpBlockOffset(type);
        return u16(at + 24, keepInterval).u16(at + 26, keepTimer).u16(at + 28, keepCount)
            .u16(at + 30, retryTimeout).u16(at + 32, retryCount).u16(at + 34, setup).u16(at + 36, ack)
            .u16(at + 38, close);
    }
    // The flags byte follows the last timer, which ends at byte 39; byte 41 is cleared whatever
    // the fill was.
    Rec &tcpFlags(int type, quint8 flags) { return u8(NetCh::tcpBlockOffset(type) + 40, flags).u8(NetCh::tcpBlockOffset(type) + 41, 0); }
    Rec &lcp(int offset, quint16 v) { return u16(NetCh::LcpOffset + offset, v); }
};

// Golden defaults of a new record: a DHCP server on TCP/RTP.
inline Rec defaultRecord(int type)
{
    Rec r;
    r.u8(0, type == NetChService ? 1 : 0);
    // The 576 lands in bytes 16 and 17 as 0x40, 0x02.
    r.ip(0, 0, 0, 576, 127);
    r.udp(NetCh::RowDhcp, 68);
    if (type == NetChRadio) {
        for (int row = NetCh::RowRtpAudio; row <= NetCh::RowRtpTel; ++row)
            r.udp(row, 30010);
        r.tcpPort(0, 30010);
    } else {
        r.udp(NetCh::RowRtpMon, 30100);
        r.tcpPort(2, 30100);
    }
    // Payload types rise with the stream: 96 for stream 0, 97 for stream 1.
    for (int i = 0; i < NetCh::RtpStreams; ++i)
        r.rtp(i, 1, 0, quint16(96 + i), 1, 0);
    r.tcpTimers(type, 5000, 1000, 25, 1000, 10, 5000, 50, 5000).tcpFlags(type, 0x05);
    return r;
}

} // namespace netchfix

#endif // NETCHDEFAULTS_H
