/*
 * Ties the codec sections to their places in the configuration record and prepares runs of
 * register/value pairs. A port's register row goes through fillRegs into the even bytes of a
 * section, while the values live in the odd bytes. trialPayload then picks changed pairs out of
 * such a section.
 */
#include "source/audio/codecregs.h"

#include <QByteArray>

namespace Codec {

// The sections follow each other without gaps: 124 + 40 = 164, 164 + 18 = 182, and so on up to
// 260. Resizing one moves all those after it.
const CodecRecordDef records[9] = {
    {124, 40, 20, 1, 0, "TCodecRegsCfg"},
    {164, 18, 9, 2, 0, "TCodecInpCfg port 1"},
    {182, 18, 9, 2, 1, "TCodecInpCfg port 2"},
    {200, 10, 5, 3, 0, "TCodecOutCfg output 1 port 1"},
    {210, 10, 5, 3, 1, "TCodecOutCfg output 1 port 2"},
    {220, 10, 5, 3, 2, "TCodecOutCfg output 2 port 1"},
    {230, 10, 5, 3, 3, "TCodecOutCfg output 2 port 2"},
    {240, 10, 5, 3, 4, "TCodecOutCfg recorder"},
    {250, 10, 5, 3, 5, "TCodecOutCfg recorder companion"},
};

// Position gives a pair its meaning: the value code addresses pairs by index, so both rows must
// list matching registers in the same order.
const quint8 inpRegs[2][InpPairs] = {
    {19, 17, 15, 27, 28, 103, 104, 34, 26},
    {22, 18, 16, 30, 31, 105, 106, 35, 29},
};

const quint8 out1Regs[2][OutPairs] = {
    {82, 81, 85, 84, 86},
    {92, 91, 89, 88, 93},
};

const quint8 out2Regs[2][OutPairs] = {
    {47, 46, 50, 49, 51},
    {57, 56, 54, 53, 58},
};

const quint8 recorderRegs[OutPairs] = {60, 61, 63, 64, 65};
const quint8 recorderCompanionRegs[OutPairs] = {67, 68, 70, 71, 72};

// Rows are not sorted by register: 101 and 102 come before 4, and 3 follows 11.
const RegRow regRows[RegsPairs] = {
    {"Page", 0, 0x00},    {"Rst", 1, 0x80},      {"Rate", 2, 0x00},     {"Clk", 101, 0x00},
    {"Div", 102, 0x02},   {"PLL J", 4, 0x2C},    {"PLL HD", 5, 0x7C},   {"PLL LD", 6, 0x74},
    {"PLL R", 11, 0x01},  {"PLL", 3, 0xA3},      {"Path", 7, 0x0A},     {"Srl A", 8, 0xC0},
    {"Srl B", 9, 0x00},   {"Flt", 12, 0x50},     {"Power 1", 37, 0xE0}, {"Power 2", 38, 0x06},
    {"Power 3", 40, 0x80}, {"Power 4", 42, 0x4A}, {"DAC L", 43, 0x00},   {"DAC R", 44, 0x00},
};

const quint8 *inputRegs(int port)
{
    // The null result can be passed straight to fillRegs, which then writes nothing.
    return (port == 0 || port == 1) ? inpRegs[port] : nullptr;
}

const quint8 *output1Regs(int port)
{
    return (port == 0 || port == 1) ? out1Regs[port] : nullptr;
}

const quint8 *output2Regs(int port)
{
    return (port == 0 || port == 1) ? out2Regs[port] : nullptr;
}

void fillRegs(quint8 *record, const quint8 *regs, int pairs)
{
    if (!record || !regs)
        return;
    for (int i = 0; i < pairs; ++i)
        record[2 * i] = regs[i];
}

QByteArray trialPayload(const quint8 *record, int pairs, quint32 dirty)
{
    QByteArray out;
    // The limit of 32 matches the bits of the mask; a wider shift would be undefined. A mask of
    // 0x05 yields pairs 0 and 2, four bytes in all.
    for (int i = 0; i < pairs && i < 32; ++i) {
        if (dirty & (quint32(1) << i)) {
            out.append(char(record[2 * i]));
            out.append(char(record[2 * i + 1]));
        }
    }
    return out;
}

} // namespace Codec
