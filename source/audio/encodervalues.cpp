/*
 * Converts encoder and decoder settings to and from 16-bit record fields, and derives the packet
 * limit and VOX defaults from mode codes.
 */
#include "source/audio/encodervalues.h"

#include "source/math/tbyteorder.h"

#include <QtMath>

namespace Encoder {

namespace {
const quint16 rates[13] = {0, 120, 120, 144, 160, 220, 236, 300, 352, 364, 2565, 1280, 1280};
constexpr double MvScale = 32.767;
} // namespace

quint16 field(const quint8 *record, int offset)
{
    return loadLe16(record + offset);
}

void setField(quint8 *record, int offset, quint16 value)
{
    storeLe16(record + offset, value);
}

int packetMax(int codingMode)
{
    const int mode = codingMode & 0xFF;
    // Zero rates must be caught before the division; mode 1 gives 4000 / 120 = 33.
    if (mode > 12 || rates[mode] == 0)
        return 0;
    return quint8(4000 / rates[mode]);
}

quint16 levelToField(int mv)
{
    // 1000 mV becomes 32767 and converts back to 1000.
    return quint16(qBound(0.0, std::floor(mv * MvScale + 0.5), 65535.0));
}

int fieldToLevel(quint16 f)
{
    return int(std::floor(f / MvScale + 0.5));
}

quint16 gainToField(int gain)
{
    // Gain 255 becomes 0x7F80, leaving bit 15 clear.
    return quint16((gain << 7) & 0x7FFF);
}

int fieldToGain(quint16 f)
{
    return (f >> 7) & 0xFF;
}

VoxDefaults voxDefaults(quint16 word)
{
    const int p = word & 0xFF;
    const int m = word >> 8;
    if (p == 2 || p == 4 || p == 6 || p == 7) {
        if (m == 1 || m == 2 || m == 3 || m == 6 || m == 7)
            return {2, true};
        if (m == 4 || m == 5)
            return {5, true};
    }
    return {1, false};
}

} // namespace Encoder
