/*
 * Converts between form values and the bit fields of codec records, and supplies presets and
 * readout texts. The store functions write value bytes by pair position and the load functions
 * read them back, clamping where a field can hold more than its dial. The gain and AGC pages share
 * one input record but own different bits, so storeGain and storeAgc can run in either order.
 * Outputs differ: storeOut rebuilds its whole record.
 */
#include "source/audio/codecvalues.h"

#include <QtMath>

#include <cstring>

namespace Codec {

namespace {
// Input record pairs.
constexpr int In1 = 0, In2 = 1, Amp = 2, AgcMax = 3, Gate = 4, Fall = 5, Rise = 6, Detect = 7, Agc = 8;

// A pair is register number then value, hence the odd byte; register numbers are not touched
// through this.
quint8 &val(quint8 *record, int pair) { return record[2 * pair + 1]; }
quint8 val(const quint8 *record, int pair) { return record[2 * pair + 1]; }

// Bits of v beyond the field are cut off, so they cannot spill into neighbours. Shift 3 and width
// 4 give mask 0x78, and v = 5 is stored as 0x28.
void setBits(quint8 &b, int shift, int width, int v)
{
    const quint8 mask = quint8(((1 << width) - 1) << shift);
    b = quint8((b & ~mask) | ((v << shift) & mask));
}
int bits(quint8 b, int shift, int width) { return (b >> shift) & ((1 << width) - 1); }

// Presets differ in three dials and four boxes only; AGC target code 2, maximum gain code 64, and
// AGC and limiter off are common to them.
GainValues makeGain(int d0, int d1, int d2, bool b0, bool b1, bool b2, bool b3)
{
    GainValues g;
    g.dial[0] = d0;
    g.dial[1] = d1;
    g.dial[2] = d2;
    g.dial[3] = 2;
    g.dial[4] = 64;
    g.box[0] = b0;
    g.box[1] = b1;
    g.box[2] = b2;
    g.box[3] = b3;
    g.box[4] = false;
    g.box[5] = false;
    return g;
}

const double targetLevels[8] = {-5.5, -8, -10, -12, -14, -17, -20, -24};
const double targetSteps[8] = {2.5, 2, 2, 2, 2, 3, 3, 4};
// Codes 104-117, which no longer follow the half-dB steps.
const double attenuationTail[14] = {52.2, 52.7, 53.7, 54.2, 55.3, 56.7, 58.3,
                                    60.2, 62.7, 64.3, 66.2, 68.7, 72.2, 78.3};

OutValues makeOut(bool routed0, int code0, bool amp, int gain)
{
    OutValues o;
    for (int i = 0; i < 4; ++i) {
        o.routed[i] = false;
        o.code[i] = AttenuationOff;
    }
    o.routed[0] = routed0;
    o.code[0] = code0;
    o.ampOn = amp;
    o.gain = gain;
    return o;
}
} // namespace

const int gainDialMax[5] = {8, 8, 119, 7, 119};
const int agcDialMax[5] = {7, 7, 7, 31, 31};

bool GainValues::operator==(const GainValues &o) const
{
    return std::equal(dial, dial + 5, o.dial) && std::equal(box, box + 6, o.box);
}

bool AgcValues::operator==(const AgcValues &o) const
{
    return std::equal(dial, dial + 5, o.dial) && hysteresis == o.hysteresis;
}

bool OutValues::operator==(const OutValues &o) const
{
    return std::equal(routed, routed + 4, o.routed) && std::equal(code, code + 4, o.code) && ampOn == o.ampOn
           && gain == o.gain;
}

// The low byte is the port mode, the high byte the model. Word 0x0502 is mode 2 with model 5 and
// selects single5; an unlisted mode gets everything switched off except the common dials.
GainValues gainPreset(quint16 word)
{
    const GainValues off = makeGain(8, 8, 0, false, false, false, false);
    const GainValues standard = makeGain(0, 8, 0, true, true, false, true);
    const GainValues single5 = makeGain(0, 8, 10, true, false, false, true);
    const GainValues gain6 = makeGain(0, 8, 12, true, true, false, true);
    const GainValues gain4 = makeGain(0, 8, 8, true, true, false, true);
    const GainValues gain19 = makeGain(0, 8, 38, true, true, false, true);
    const GainValues gain1 = makeGain(0, 8, 2, true, true, false, true);
    const GainValues input2 = makeGain(8, 0, 0, false, false, true, true);
    const int p = word & 0xFF;
    const int m = word >> 8;
    switch (p) {
    case 1:
        return standard;
    case 2:
        return m == 5 ? single5 : m == 6 ? gain6 : standard;
    case 3:
        return (m == 1 || m == 2) ? gain4 : standard;
    case 4:
        return m == 1 ? input2 : standard;
    case 5:
        if (m == 1 || m == 2)
            return gain19;
        return m == 3 ? gain1 : m == 4 ? gain4 : standard;
    case 6:
    case 7:
        return (m == 4 || m == 5) ? single5 : m == 6 ? gain6 : standard;
    default:
        return off;
    }
}

// Levels go in first and a cleared input box then overwrites them with 15, the off code. Reversing
// that order would switch the input on again.
void storeGain(const GainValues &v, int port, quint8 *r)
{
    setBits(val(r, In1), 3, 4, v.dial[0]);
    if (port == 0)
        val(r, In2) = quint8(v.dial[1] * 16 + 15);
    else if (port == 1)
        val(r, In2) = quint8(240 + v.dial[1]);
    else
        val(r, In2) = 255;
    setBits(val(r, Amp), 0, 7, v.dial[2]);
    setBits(val(r, Agc), 4, 3, v.dial[3]);
    // Bit 0 is not part of the dial and is carried over: code 64 becomes 128 or 129.
    val(r, AgcMax) = quint8(v.dial[4] * 2 + (val(r, AgcMax) & 1));
    if (!v.box[0])
        setBits(val(r, In1), 3, 4, 15);
    setBits(val(r, In1), 7, 1, v.box[1]);
    if (!v.box[2])
        val(r, In2) = 255;
    setBits(val(r, In1), 2, 1, v.box[3]);
    // The amplifier box is kept twice, here inverted in bit 7; loadGain reads only the copy in the
    // first pair.
    setBits(val(r, Amp), 7, 1, !v.box[3]);
    setBits(val(r, Agc), 7, 1, v.box[4]);
    setBits(val(r, Gate), 0, 1, v.box[5]);
}

GainValues loadGain(const quint8 *r, int port)
{
    GainValues g;
    const int in1 = bits(val(r, In1), 3, 4);
    const int in2 = port == 0 ? bits(val(r, In2), 4, 4) : port == 1 ? bits(val(r, In2), 0, 4) : 15;
    // An input that is off holds 15, so its dial comes back as 8 whatever level was set before.
    // Codes 9-14 also show as 8, but with the box checked.
    g.dial[0] = qMin(8, in1);
    g.dial[1] = (port == 0 || port == 1) ? qMin(8, in2) : 8;
    g.dial[2] = qMin(gainDialMax[2], bits(val(r, Amp), 0, 7));
    g.dial[3] = bits(val(r, Agc), 4, 3);
    g.dial[4] = qMin(gainDialMax[4], bits(val(r, AgcMax), 1, 7));
    g.box[0] = in1 != 15;
    g.box[1] = bits(val(r, In1), 7, 1);
    g.box[2] = in2 != 15;
    g.box[3] = bits(val(r, In1), 2, 1);
    g.box[4] = bits(val(r, Agc), 7, 1);
    g.box[5] = bits(val(r, Gate), 0, 1);
    return g;
}

double targetLevel(int code)
{
    return targetLevels[qBound(0, code, 7)];
}

double targetStep(int code)
{
    return targetSteps[qBound(0, code, 7)];
}

// The strict comparison lets each exact level find its own code, while values between go to the
// lower level: -12 and -11 both give code 3, -12 dB. Anything from -6 up gives code 0.
int targetCode(double db)
{
    const double limits[7] = {-20, -17, -14, -12, -10, -8, -6};
    for (int i = 0; i < 7; ++i)
        if (db < limits[i])
            return 7 - i;
    return 0;
}

AgcValues agcDefaults()
{
    AgcValues a;
    // As readouts these codes are 800, 112, 4, 64 and -70.
    const int d[5] = {4, 4, 4, 8, 21};
    std::copy(d, d + 5, a.dial);
    a.hysteresis = 2;
    return a;
}

void storeAgc(const AgcValues &v, quint8 *r)
{
    // Bit 7 of both bytes is set on each store and is not read back by loadAgc. Note that dial 0
    // is rise and dial 1 is fall, the reverse of the pair order.
    setBits(val(r, Fall), 7, 1, 1);
    setBits(val(r, Rise), 7, 1, 1);
    setBits(val(r, Fall), 2, 3, v.dial[1]);
    setBits(val(r, Rise), 2, 3, v.dial[0]);
    setBits(val(r, Detect), 0, 3, v.dial[2]);
    setBits(val(r, Detect), 3, 5, v.dial[3]);
    setBits(val(r, Gate), 1, 5, v.dial[4]);
    // With no box checked (-1) the stored hysteresis bits stay as they were.
    if (v.hysteresis >= 0 && v.hysteresis <= 3)
        setBits(val(r, Gate), 6, 2, v.hysteresis);
}

AgcValues loadAgc(const quint8 *r)
{
    AgcValues a;
    a.dial[0] = bits(val(r, Rise), 2, 3);
    a.dial[1] = bits(val(r, Fall), 2, 3);
    a.dial[2] = bits(val(r, Detect), 0, 3);
    a.dial[3] = bits(val(r, Detect), 3, 5);
    a.dial[4] = bits(val(r, Gate), 1, 5);
    a.hysteresis = bits(val(r, Gate), 6, 2);
    return a;
}

QString agcReadout(int dial, int code)
{
    auto detection = [](int c) {
        // Code 0 would be 0.25 and is shown as "0"; code 1 gives 0.5 and code 7 gives 32.
        const double t = double(1 << c) / 4;
        return t < 0.5 ? QStringLiteral("0") : QString::number(t, 'g', 6);
    };
    switch (dial) {
    case 0:
        // Doubles with each code up to 3200 at code 6; code 7 would be 6400 and is capped.
        return QString::number(qMin(50 << qBound(0, code, 7), 4000));
    case 1:
        return QString::number(7 << qBound(0, code, 7));
    case 2:
        return detection(qBound(0, code, 7));
    case 3:
        // Doubling steps up to code 7, then linear ones of 64: code 8 reads 64 and code 31 reads
        // 1536.
        return code <= 7 ? detection(qBound(0, code, 7)) : QString::number(64 * (code - 7));
    case 4:
        return code == 0 ? QString() : QString::number(-(2 * code + 28));
    default:
        return QString();
    }
}

OutValues output1Defaults(quint16 word)
{
    switch (word & 0xFF) {
    case 1:
        return makeOut(true, 0, true, 0);
    case 2:
    case 4:
    case 6:
    case 7:
        return makeOut(true, 0, true, 1);
    case 3:
    case 5:
        return makeOut(true, 4, true, 0);
    default:
        return makeOut(false, AttenuationOff, false, 0);
    }
}

OutValues output2Defaults(quint16 word)
{
    switch (word & 0xFF) {
    case 1:
        return makeOut(true, 4, true, 0);
    case 3:
        return makeOut(true, 0, true, 0);
    case 5:
        // Not routed, yet the source keeps code 4 instead of the off code.
        return makeOut(false, 4, false, 0);
    default:
        return makeOut(false, AttenuationOff, false, 0);
    }
}

OutValues recorderDefaults()
{
    OutValues o;
    for (int i = 0; i < 4; ++i) {
        o.routed[i] = true;
        // Code 24 is 12 dB of attenuation.
        o.code[i] = 24;
    }
    o.ampOn = true;
    o.gain = 0;
    return o;
}

void storeOut(const OutValues &v, const quint8 *regs, quint8 *r)
{
    // Clearing comes first because the last value byte is built up by OR and bit field writes;
    // with null regs the register bytes stay zero.
    std::memset(r, 0, 10);
    if (regs)
        for (int i = 0; i < 5; ++i)
            r[2 * i] = regs[i];
    for (int i = 0; i < 4; ++i)
        val(r, i) = quint8((v.routed[i] ? 0x80 : 0) | (v.code[i] & 0x7F));
    if (v.ampOn)
        val(r, 4) |= 0x09;
    setBits(val(r, 4), 4, 4, v.gain);
}

OutValues loadOut(const quint8 *r)
{
    OutValues o;
    for (int i = 0; i < 4; ++i) {
        o.routed[i] = val(r, i) & 0x80;
        o.code[i] = qMin(AttenuationOff, val(r, i) & 0x7F);
    }
    // Bits 0 and 3 act as one switch, so a record with just one of them set loads as off.
    o.ampOn = (val(r, 4) & 0x09) == 0x09;
    o.gain = qMin(9, bits(val(r, 4), 4, 4));
    return o;
}

bool attenuation(int code, double *db)
{
    if (code < 0 || code >= AttenuationOff)
        return false;
    double x;
    if (code <= 103)
        x = code / 2.0 + (code >= 99 ? 0.3 : code >= 72 ? 0.2 : code >= 38 ? 0.1 : 0.0);
    else
        x = attenuationTail[code - 104];
    if (db)
        *db = x;
    return true;
}

QString attenuationNumber(int code)
{
    double x = 0;
    if (!attenuation(code, &x))
        return QString();
    // Zero is handled apart, since negating it gives a negative zero that may print with a minus
    // sign.
    return x == 0 ? QStringLiteral("0") : QString::number(-x, 'g', 6);
}

} // namespace Codec
