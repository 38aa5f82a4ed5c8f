#ifndef CODECREGS_H
#define CODECREGS_H

#include <QtGlobal>

// The controller's audio codec is set up by writing its registers (page 0).
// Every codec section of the configuration record is a run of these pairs.
#pragma pack(push, 1)
struct TCodecRegPair
{
    quint8 reg;   // codec register number
    quint8 value; // value written into it
};
#pragma pack(pop)
static_assert(sizeof(TCodecRegPair) == 2, "register pair");

// One codec section of the configuration record.
struct CodecRecordDef
{
    int offset;     // in the 7200-byte configuration record
    int size;       // bytes
    int pairs;      // size / 2
    int imageType;  // record type in the configuration image
    int imageIndex; // record index in the configuration image
    const char *name;
};

namespace Codec {

constexpr int InpPairs = 9;
constexpr int OutPairs = 5;
constexpr int RegsPairs = 20;

// The nine sections, in record order: registers, inputs of ports 1 and 2,
// output 1 of ports 1 and 2, output 2 of ports 1 and 2, recorder, companion.
extern const CodecRecordDef records[9];

// Register numbers by port index (0 = port 1, 1 = port 2), pair by pair.
extern const quint8 inpRegs[2][InpPairs];
extern const quint8 out1Regs[2][OutPairs];
extern const quint8 out2Regs[2][OutPairs];
// The recorder's output and its companion record.
extern const quint8 recorderRegs[OutPairs];
extern const quint8 recorderCompanionRegs[OutPairs];

// The fixed set-up registers: row label, register number, default value.
struct RegRow
{
    const char *label;
    quint8 reg;
    quint8 value;
};
extern const RegRow regRows[RegsPairs];

// Register numbers of a port's input / outputs; nullptr for a port index
// other than 0 and 1.
const quint8 *inputRegs(int port);
const quint8 *output1Regs(int port);
const quint8 *output2Regs(int port);

// Writes the register numbers into bytes 0, 2, ... of a run of `pairs`
// pairs; nothing when regs is null.
void fillRegs(quint8 *record, const quint8 *regs, int pairs);

// Payload of a live trial: the pairs whose bit is set in `dirty`, in
// ascending pair order, taken from `record` (at most `pairs`).
QByteArray trialPayload(const quint8 *record, int pairs, quint32 dirty);

} // namespace Codec

#endif // CODECREGS_H
