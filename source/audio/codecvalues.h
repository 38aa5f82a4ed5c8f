#ifndef CODECVALUES_H
#define CODECVALUES_H

#include <QString>
#include <QtGlobal>

// What the codec windows show and store, without the widgets: the values of
// each form, their bit layout in the records, the presets chosen by the port
// mode word ((model code << 8) | port mode code) and the readouts.

namespace Codec {

// Gain page of a codec input: the five dials (input 1 level, input 2 level,
// amplifier gain, AGC target level, AGC maximum gain) and six boxes (input 1
// on, input 1 differential, input 2 on, amplifier on, AGC mode, limiter).
struct GainValues
{
    int dial[5];
    bool box[6];
    bool operator==(const GainValues &o) const;
};

// Dial ranges of the gain page, by channel.
extern const int gainDialMax[5];

// The preset of a port mode word (the "Сброс" values of the gain page).
GainValues gainPreset(quint16 portModeWord);

// Writes the gain page's bit fields into an input record (18 bytes), leaving
// every other bit as it stands. `port` 0 or 1 chooses input 2's nibble.
void storeGain(const GainValues &v, int port, quint8 *record);
// Reads them back, brought into the dials' ranges.
GainValues loadGain(const quint8 *record, int port);

// AGC target level by code 0-7: level in dB and the spin box step there.
double targetLevel(int code);
double targetStep(int code);
// The code of a typed target level (levels between two codes go to the
// lower code's neighbour as the spin box snaps).
int targetCode(double db);

// AGC page: dials rise, fall, signal detection, noise detection, gate level,
// and the checked hysteresis box (-1 when none is checked).
struct AgcValues
{
    int dial[5];
    int hysteresis;
    bool operator==(const AgcValues &o) const;
};
extern const int agcDialMax[5];
AgcValues agcDefaults();
void storeAgc(const AgcValues &v, quint8 *record);
AgcValues loadAgc(const quint8 *record);

// Readouts of the AGC dials, as numbers without the unit; the gate level's
// off state gives an empty text (the window shows its own "Откл.").
QString agcReadout(int dial, int code);

// Codec output (also the recorder's): four sources, each routed or not with
// an attenuation code, and the output amplifier.
struct OutValues
{
    bool routed[4];
    int code[4];
    bool ampOn;
    int gain;
    bool operator==(const OutValues &o) const;
};
constexpr int AttenuationOff = 118;

// "Сброс" values of the first and the second output of a port by its port
// mode code (the low byte of the word), and of the recorder.
OutValues output1Defaults(quint16 portModeWord);
OutValues output2Defaults(quint16 portModeWord);
OutValues recorderDefaults();

// Clears the 10 bytes, writes the register numbers (none when regs is null)
// and the values.
void storeOut(const OutValues &v, const quint8 *regs, quint8 *record);
OutValues loadOut(const quint8 *record);

// Attenuation of a source code: false for the off code (118 and above),
// else true with the attenuation in dB (a positive number, shown negated).
bool attenuation(int code, double *db);
// The attenuation as shown: "-18.5", "0"; empty for the off code.
QString attenuationNumber(int code);

} // namespace Codec

#endif // CODECVALUES_H
