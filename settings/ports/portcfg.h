#ifndef PORTCFG_H
#define PORTCFG_H

// The radio port record TDevPortCfg (device/tdevcfg.h): port mode codes and
// the port mode word. The record is packed, its fields may lie at odd
// addresses: they are read and written with tbyteorder.h.

#include "source/math/tbyteorder.h"

#include <QtGlobal>

// Port mode codes, byte 0 of the port record.
enum PortMode {
    PortApx = 0,      // APX radio; stands in a record but is not offered
    PortAud = 1,      // audio transit
    PortDm = 2,       // DM radio
    PortGmp = 3,      // GM control panel
    PortGmr = 4,      // GM transmitter
    PortMic = 5,      // microphone terminal
    PortRep = 6,      // repeater
    PortIo = 7,       // radio IO
    PortOff = 8,      // port off
    PortTest = 127    // test; stands in a record but is not offered
};

// Model code stored by a mode page without a model list.
constexpr quint8 PortNoModel = 0xFF;

// A connector pin pair: function code and active level (0 low, 1 high) of
// one contact. The pages hold eight pairs back to back, one per contact.
#pragma pack(push, 1)
struct TDevPortPinCfg
{
    quint8 function;
    quint8 level;
};
#pragma pack(pop)
static_assert(sizeof(TDevPortPinCfg) == 2, "pin pair");
constexpr int PortPinPairs = 8;

// Port mode word of a record: mode code in the low byte, model in the high.
inline quint16 portModeWord(const quint8 *record) { return loadLe16(record); }

#endif // PORTCFG_H
