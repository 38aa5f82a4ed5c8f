#ifndef ENCODERVALUES_H
#define ENCODERVALUES_H

#include <QtGlobal>

// Encoder and decoder records: field access, the rate table behind the
// packet length limit, level conversions and the VOX defaults.

namespace Encoder {

// Fields of TEncoderCfg (little-endian uint16 at these offsets).
enum EncField { Flags = 0, Mode = 2, Packet = 4, VadGain = 6, AncGain = 8 };
// Fields of TEncoderVoxCfg.
enum VoxField { VoxFlags = 0, OnLevel = 2, OnTime = 4, OffLevel = 6, OffTime = 8 };
// Fields of TDecoderCfg.
enum DecField { DecFlags = 0, DecLength = 2 };

quint16 field(const quint8 *record, int offset);
void setField(quint8 *record, int offset, quint16 value);

// Largest packet length of a coding mode, in 20 ms units: 4000 / rate entry,
// 0 for a mode without a rate (mode 0) and for a mode above 12 (only the low
// byte of the stored mode counts).
int packetMax(int codingMode);

// Level in mV (1-1000) to the record and back, rounded half up.
quint16 levelToField(int mv);
int fieldToLevel(quint16 field);

// Gain 1-255 to the record and back (bits 7-14).
quint16 gainToField(int gain);
int fieldToGain(quint16 field);

// "Сброс" values of the VOX detector by the port mode word.
struct VoxDefaults
{
    int offLevel; // mV
    bool on;
};
VoxDefaults voxDefaults(quint16 portModeWord);

} // namespace Encoder

#endif // ENCODERVALUES_H
