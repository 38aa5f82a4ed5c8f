#ifndef TDEVCFG_H
#define TDEVCFG_H

#include "device/tdevdsc.h"

#include <QtGlobal>

#include <cstddef>
#include <cstring>

// The controller configuration record TDevCfg: 7200 bytes, little-endian,
// always created zero-filled. Bytes 0-108 hold the controller descriptor,
// bytes 112-7199 the configuration block that the read and write tasks move to
// and from the controller.
//
// Every section record below is packed (byte-aligned): sections start at odd
// offsets, so a record that gains typed fields must stay packed and keep its
// size (the static_asserts below hold it to the map).

// Section map: byte offsets and sizes within TDevCfg.
namespace CfgMap {
constexpr int DscHwOffset = 0;        // TDevDscHw; serial number at 4
constexpr int DscHwSize = 32;
constexpr int DscSwOffset = 32;       // TDevDscSw
constexpr int DscSwSize = 65;
constexpr int DscUidOffset = 97;      // TDevDscUid
constexpr int DscUidSize = 12;
constexpr int DscSize = 109;          // the whole descriptor part
constexpr int Pad0Offset = 109;       // zero
constexpr int Pad0Size = 3;

constexpr int BlockOffset = 112;      // the configuration block
constexpr int BlockSize = 7088;

constexpr int StampOffset = 112;      // TCfgStamp
constexpr int StampSize = 12;
constexpr int CodecRegsOffset = 124;  // TCodecRegsCfg
constexpr int CodecRegsSize = 40;
constexpr int CodecInpOffset = 164;   // TCodecInpCfg x 2 (ports 1, 2)
constexpr int CodecInpSize = 18;
constexpr int CodecInpCount = 2;
constexpr int CodecOutOffset = 200;   // TCodecOutCfg x 6
constexpr int CodecOutSize = 10;
constexpr int CodecOutCount = 6;
constexpr int CodecOut1Offset = 200;  //   audio output 1 of ports 1, 2 (records 0, 1)
constexpr int CodecOut2Offset = 220;  //   audio output 2 of ports 1, 2 (records 2, 3)
constexpr int RecorderOffset = 240;   //   the recorder's two records (records 4, 5)
constexpr int PortOffset = 260;       // TDevPortCfg x 2 (260 port 1, 1576 port 2)
constexpr int PortSize = 1316;
constexpr int PortCount = 2;
constexpr int EncoderVoxOffset = 2892; // TEncoderVoxCfg x 4
constexpr int EncoderVoxSize = 10;
constexpr int EncoderVoxCount = 4;
constexpr int EncoderOffset = 2932;   // TEncoderCfg x 4
constexpr int EncoderSize = 10;
constexpr int EncoderCount = 4;
constexpr int DecoderOffset = 2972;   // TDecoderCfg x 8
constexpr int DecoderSize = 6;
constexpr int DecoderCount = 8;
constexpr int NetOffset = 3020;       // TNetCfg; ARP hold time first
constexpr int NetSize = 84;
constexpr int NetNameOffset = 3022;   //   controller network name, Latin-1
constexpr int NetNameSize = 64;
constexpr int NetChOffset = 3104;     // TNetChCfg x 12 (8-11 the service channels)
constexpr int NetChSize = 292;
constexpr int NetChCount = 12;
constexpr int MuxOffset = 6608;       // TMuxCfg
constexpr int MuxSize = 8;
constexpr int PhyOffset = 6616;       // TPhyCfg
constexpr int PhySize = 4;
constexpr int UserOffset = 6620;      // TUserCfg
constexpr int UserSize = 65;
constexpr int BoardTextOffset = 6685; // board description text (strToField)
constexpr int BoardTextSize = 512;
constexpr int Pad1Offset = 7197;      // zero
constexpr int Pad1Size = 3;

constexpr int TotalSize = 7200;

// Mode blocks within a port record, by port mode code.
constexpr int PortHeadSize = 10;      // byte 0 port mode code, byte 1 model code
constexpr int PortApxOffset = 12;     // mode 0: TDevPortDmCfg
constexpr int PortAudOffset = 212;    // mode 1: TDevPortAudCfg
constexpr int PortDmOffset = 260;     // mode 2: TDevPortDmCfg
constexpr int PortGmpOffset = 460;    // mode 3: TDevPortGmpCfg
constexpr int PortGmrOffset = 516;    // mode 4: TDevPortGmrCfg
constexpr int PortMicOffset = 538;    // mode 5: TDevPortMicCfg
constexpr int PortRepOffset = 602;    // mode 6: TDevPortRepCfg
constexpr int PortIoOffset = 666;     // mode 7: TDevPortIoCfg
constexpr int PortTstOffset = 1268;   // mode 127: TDevPortTstCfg

// Each section starts where the one before it ends.
static_assert(DscHwOffset + DscHwSize == DscSwOffset, "map chains");
static_assert(DscSwOffset + DscSwSize == DscUidOffset, "map chains");
static_assert(DscUidOffset + DscUidSize == DscSize && DscSize == Pad0Offset, "map chains");
static_assert(Pad0Offset + Pad0Size == BlockOffset, "map chains");
static_assert(BlockOffset + BlockSize == TotalSize, "map chains");
static_assert(StampOffset == BlockOffset, "map chains");
static_assert(StampOffset + StampSize == CodecRegsOffset, "map chains");
static_assert(CodecRegsOffset + CodecRegsSize == CodecInpOffset, "map chains");
static_assert(CodecInpOffset + CodecInpCount * CodecInpSize == CodecOutOffset, "map chains");
static_assert(CodecOut1Offset == CodecOutOffset && CodecOut2Offset == CodecOutOffset + 2 * CodecOutSize
              && RecorderOffset == CodecOutOffset + 4 * CodecOutSize, "map chains");
static_assert(CodecOutOffset + CodecOutCount * CodecOutSize == PortOffset, "map chains");
static_assert(PortOffset + PortCount * PortSize == EncoderVoxOffset, "map chains");
static_assert(EncoderVoxOffset + EncoderVoxCount * EncoderVoxSize == EncoderOffset, "map chains");
static_assert(EncoderOffset + EncoderCount * EncoderSize == DecoderOffset, "map chains");
static_assert(DecoderOffset + DecoderCount * DecoderSize == NetOffset, "map chains");
static_assert(NetOffset + 2 == NetNameOffset && NetNameOffset + NetNameSize <= NetOffset + NetSize, "map chains");
static_assert(NetOffset + NetSize == NetChOffset, "map chains");
static_assert(NetChOffset + NetChCount * NetChSize == MuxOffset, "map chains");
static_assert(MuxOffset + MuxSize == PhyOffset, "map chains");
static_assert(PhyOffset + PhySize == UserOffset, "map chains");
static_assert(UserOffset + UserSize == BoardTextOffset, "map chains");
static_assert(BoardTextOffset + BoardTextSize == Pad1Offset, "map chains");
static_assert(Pad1Offset + Pad1Size == TotalSize, "map chains");
} // namespace CfgMap

#pragma pack(push, 1)

// The first 12 bytes of the configuration block: format and the date and time
// of the last write.
struct TCfgStamp
{
    quint16 format;   // 257
    quint8 zero;      // 0
    quint8 reserved0; // not written by the stamp
    quint16 year;
    quint8 month;     // 1-12
    quint8 day;
    quint8 hour;
    quint8 minute;
    quint8 second;
    quint8 reserved1; // not written by the stamp
};

// Sections whose fields belong to the windows that edit them; here they are
// byte ranges of the right size.
struct TCodecRegsCfg { quint8 raw[CfgMap::CodecRegsSize]; };
struct TCodecInpCfg { quint8 raw[CfgMap::CodecInpSize]; };
struct TCodecOutCfg { quint8 raw[CfgMap::CodecOutSize]; };
struct TEncoderVoxCfg { quint8 raw[CfgMap::EncoderVoxSize]; };
struct TEncoderCfg { quint8 raw[CfgMap::EncoderSize]; };
struct TDecoderCfg { quint8 raw[CfgMap::DecoderSize]; };
struct TNetChCfg { quint8 raw[CfgMap::NetChSize]; };
struct TMuxCfg { quint8 raw[CfgMap::MuxSize]; };
struct TPhyCfg { quint8 raw[CfgMap::PhySize]; };
struct TUserCfg { quint8 raw[CfgMap::UserSize]; };

struct TNetCfg
{
    quint16 arpHold;                  // ARP hold time
    char netName[CfgMap::NetNameSize]; // controller network name, Latin-1
    quint8 rest[CfgMap::NetSize - 2 - CfgMap::NetNameSize];
};

// Mode blocks of a port record.
struct TDevPortDmCfg { quint8 raw[200]; };  // DM block, also the APX block
struct TDevPortAudCfg { quint8 raw[48]; };  // audio transit block (46 bytes carried)
struct TDevPortGmpCfg { quint8 raw[56]; };  // GM control panel
struct TDevPortGmrCfg { quint8 raw[22]; };  // GM transmitter
struct TDevPortMicCfg { quint8 raw[64]; };  // microphone terminal
struct TDevPortRepCfg { quint8 raw[64]; };  // repeater
struct TDevPortIoCfg { quint8 raw[602]; };  // radio IO
struct TDevPortTstCfg { quint8 raw[48]; };  // test

struct TDevPortCfg
{
    quint8 portMode;                // port mode code
    quint8 model;                   // model code
    quint8 head[CfgMap::PortHeadSize - 2]; // the rest of the common head
    quint8 reserved[CfgMap::PortApxOffset - CfgMap::PortHeadSize];
    TDevPortDmCfg apx;              // mode 0
    TDevPortAudCfg aud;             // mode 1
    TDevPortDmCfg dm;               // mode 2
    TDevPortGmpCfg gmp;             // mode 3
    TDevPortGmrCfg gmr;             // mode 4
    TDevPortMicCfg mic;             // mode 5
    TDevPortRepCfg rep;             // mode 6
    TDevPortIoCfg io;               // mode 7
    TDevPortTstCfg tst;             // mode 127
};

// Aligned to 8 so that the 16-bit fields at even record offsets are aligned
// wherever a record lives.
struct alignas(8) TDevCfg
{
    // Zero-filled at creation, as every record must be.
    TDevCfg() { std::memset(static_cast<void *>(this), 0, sizeof(TDevCfg)); }

    quint8 *data() { return reinterpret_cast<quint8 *>(this); }
    const quint8 *data() const { return reinterpret_cast<const quint8 *>(this); }

    TDevDscHw dscHw;
    TDevDscSw dscSw;
    TDevDscUid dscUid;
    quint8 pad0[CfgMap::Pad0Size];
    TCfgStamp stamp;
    TCodecRegsCfg codecRegs;
    TCodecInpCfg codecInp[CfgMap::CodecInpCount];
    TCodecOutCfg codecOut[CfgMap::CodecOutCount];
    TDevPortCfg port[CfgMap::PortCount];
    TEncoderVoxCfg encoderVox[CfgMap::EncoderVoxCount];
    TEncoderCfg encoder[CfgMap::EncoderCount];
    TDecoderCfg decoder[CfgMap::DecoderCount];
    TNetCfg net;
    TNetChCfg netCh[CfgMap::NetChCount];
    TMuxCfg mux;
    TPhyCfg phy;
    TUserCfg user;
    char boardText[CfgMap::BoardTextSize];
    quint8 pad1[CfgMap::Pad1Size];
};

#pragma pack(pop)

static_assert(sizeof(TCfgStamp) == CfgMap::StampSize, "section size");
static_assert(sizeof(TCodecRegsCfg) == 40, "section size");
static_assert(sizeof(TCodecInpCfg) == 18, "section size");
static_assert(sizeof(TCodecOutCfg) == 10, "section size");
static_assert(sizeof(TEncoderVoxCfg) == 10, "section size");
static_assert(sizeof(TEncoderCfg) == 10, "section size");
static_assert(sizeof(TDecoderCfg) == 6, "section size");
static_assert(sizeof(TNetCfg) == 84, "section size");
static_assert(sizeof(TNetChCfg) == 292, "section size");
static_assert(sizeof(TMuxCfg) == 8, "section size");
static_assert(sizeof(TPhyCfg) == 4, "section size");
static_assert(sizeof(TUserCfg) == 65, "section size");
static_assert(sizeof(TDevPortDmCfg) == 200, "section size");
static_assert(sizeof(TDevPortAudCfg) == 48, "section size");
static_assert(sizeof(TDevPortGmpCfg) == 56, "section size");
static_assert(sizeof(TDevPortGmrCfg) == 22, "section size");
static_assert(sizeof(TDevPortMicCfg) == 64, "section size");
static_assert(sizeof(TDevPortRepCfg) == 64, "section size");
static_assert(sizeof(TDevPortIoCfg) == 602, "section size");
static_assert(sizeof(TDevPortTstCfg) == 48, "section size");
static_assert(sizeof(TDevPortCfg) == CfgMap::PortSize, "section size");
static_assert(sizeof(TDevCfg) == CfgMap::TotalSize, "TDevCfg is 7200 bytes");
static_assert(alignof(TDevCfg) == 8, "TDevCfg is 8-byte aligned");

// The typed members lie exactly where the map puts them.
static_assert(offsetof(TDevPortCfg, apx) == CfgMap::PortApxOffset, "port block");
static_assert(offsetof(TDevPortCfg, aud) == CfgMap::PortAudOffset, "port block");
static_assert(offsetof(TDevPortCfg, dm) == CfgMap::PortDmOffset, "port block");
static_assert(offsetof(TDevPortCfg, gmp) == CfgMap::PortGmpOffset, "port block");
static_assert(offsetof(TDevPortCfg, gmr) == CfgMap::PortGmrOffset, "port block");
static_assert(offsetof(TDevPortCfg, mic) == CfgMap::PortMicOffset, "port block");
static_assert(offsetof(TDevPortCfg, rep) == CfgMap::PortRepOffset, "port block");
static_assert(offsetof(TDevPortCfg, io) == CfgMap::PortIoOffset, "port block");
static_assert(offsetof(TDevPortCfg, tst) == CfgMap::PortTstOffset, "port block");
static_assert(offsetof(TDevCfg, dscHw) == CfgMap::DscHwOffset, "section offset");
static_assert(offsetof(TDevCfg, dscSw) == CfgMap::DscSwOffset, "section offset");
static_assert(offsetof(TDevCfg, dscUid) == CfgMap::DscUidOffset, "section offset");
static_assert(offsetof(TDevCfg, pad0) == CfgMap::Pad0Offset, "section offset");
static_assert(offsetof(TDevCfg, stamp) == CfgMap::StampOffset, "section offset");
static_assert(offsetof(TDevCfg, codecRegs) == CfgMap::CodecRegsOffset, "section offset");
static_assert(offsetof(TDevCfg, codecInp) == CfgMap::CodecInpOffset, "section offset");
static_assert(offsetof(TDevCfg, codecOut) == CfgMap::CodecOutOffset, "section offset");
static_assert(offsetof(TDevCfg, port) == CfgMap::PortOffset, "section offset");
static_assert(offsetof(TDevCfg, encoderVox) == CfgMap::EncoderVoxOffset, "section offset");
static_assert(offsetof(TDevCfg, encoder) == CfgMap::EncoderOffset, "section offset");
static_assert(offsetof(TDevCfg, decoder) == CfgMap::DecoderOffset, "section offset");
static_assert(offsetof(TDevCfg, net) == CfgMap::NetOffset, "section offset");
static_assert(offsetof(TDevCfg, net) + offsetof(TNetCfg, netName) == CfgMap::NetNameOffset, "section offset");
static_assert(offsetof(TDevCfg, netCh) == CfgMap::NetChOffset, "section offset");
static_assert(offsetof(TDevCfg, mux) == CfgMap::MuxOffset, "section offset");
static_assert(offsetof(TDevCfg, phy) == CfgMap::PhyOffset, "section offset");
static_assert(offsetof(TDevCfg, user) == CfgMap::UserOffset, "section offset");
static_assert(offsetof(TDevCfg, boardText) == CfgMap::BoardTextOffset, "section offset");
static_assert(offsetof(TDevCfg, pad1) == CfgMap::Pad1Offset, "section offset");

// Typed access to the sections. An index out of range gives nullptr.
inline TDevDscHw *dscHw(TDevCfg *c) { return c ? &c->dscHw : nullptr; }
inline TDevDscSw *dscSw(TDevCfg *c) { return c ? &c->dscSw : nullptr; }
inline TDevDscUid *dscUid(TDevCfg *c) { return c ? &c->dscUid : nullptr; }
inline TCfgStamp *cfgStamp(TDevCfg *c) { return c ? &c->stamp : nullptr; }
inline TCodecRegsCfg *codecRegsCfg(TDevCfg *c) { return c ? &c->codecRegs : nullptr; }
inline TCodecInpCfg *codecInpCfg(TDevCfg *c, int port)
{
    return (c && port >= 0 && port < CfgMap::CodecInpCount) ? &c->codecInp[port] : nullptr;
}
// Record i of the six codec output records: 0, 1 audio output 1 of ports 1, 2;
// 2, 3 audio output 2 of ports 1, 2; 4, 5 the recorder's two records.
inline TCodecOutCfg *codecOutCfg(TDevCfg *c, int i)
{
    return (c && i >= 0 && i < CfgMap::CodecOutCount) ? &c->codecOut[i] : nullptr;
}
inline TCodecOutCfg *codecOut1Cfg(TDevCfg *c, int port)
{
    return (port >= 0 && port < 2) ? codecOutCfg(c, port) : nullptr;
}
inline TCodecOutCfg *codecOut2Cfg(TDevCfg *c, int port)
{
    return (port >= 0 && port < 2) ? codecOutCfg(c, 2 + port) : nullptr;
}
inline TCodecOutCfg *recorderCfg(TDevCfg *c, int i)
{
    return (i >= 0 && i < 2) ? codecOutCfg(c, 4 + i) : nullptr;
}
inline TDevPortCfg *portCfg(TDevCfg *c, int port)
{
    return (c && port >= 0 && port < CfgMap::PortCount) ? &c->port[port] : nullptr;
}
inline TEncoderVoxCfg *encoderVoxCfg(TDevCfg *c, int encoder)
{
    return (c && encoder >= 0 && encoder < CfgMap::EncoderVoxCount) ? &c->encoderVox[encoder] : nullptr;
}
inline TEncoderCfg *encoderCfg(TDevCfg *c, int encoder)
{
    return (c && encoder >= 0 && encoder < CfgMap::EncoderCount) ? &c->encoder[encoder] : nullptr;
}
inline TDecoderCfg *decoderCfg(TDevCfg *c, int decoder)
{
    return (c && decoder >= 0 && decoder < CfgMap::DecoderCount) ? &c->decoder[decoder] : nullptr;
}
inline TNetCfg *netCfg(TDevCfg *c) { return c ? &c->net : nullptr; }
// The ARP hold time, the first 16-bit field of TNetCfg (an aligned address).
inline quint16 *arpHoldCfg(TDevCfg *c)
{
    return c ? reinterpret_cast<quint16 *>(c->data() + CfgMap::NetOffset) : nullptr;
}
inline TNetChCfg *netChCfg(TDevCfg *c, int channel)
{
    return (c && channel >= 0 && channel < CfgMap::NetChCount) ? &c->netCh[channel] : nullptr;
}
// Below the full service mode the four service channels are edited as one,
// channel 8: channels 9, 10 and 11 then take its record.
inline void copyServiceChannel8(TDevCfg *c)
{
    if (!c)
        return;
    for (int ch = 9; ch <= 11; ++ch)
        std::memmove(&c->netCh[ch], &c->netCh[8], CfgMap::NetChSize);
}
inline TMuxCfg *muxCfg(TDevCfg *c) { return c ? &c->mux : nullptr; }
inline TPhyCfg *phyCfg(TDevCfg *c) { return c ? &c->phy : nullptr; }
inline TUserCfg *userCfg(TDevCfg *c) { return c ? &c->user : nullptr; }
inline char *boardTextCfg(TDevCfg *c) { return c ? c->boardText : nullptr; }
// The 16-bit serial number of the descriptor (record offset 4).
inline quint16 cfgSerialNumber(const TDevCfg *c) { return c ? c->dscHw.serialNumber : 0; }

#endif // TDEVCFG_H
