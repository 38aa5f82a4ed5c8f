#ifndef TCRC16_H
#define TCRC16_H

#include <QtGlobal>

// CRC-16 with its parameters given at construction. The polynomial is given in
// normal (most significant bit first) form in either mode; the initial value
// is loaded into the register unchanged.
//   CRC-16/USB:       TCrc16(0xFFFF, 0xFFFF, true, 0x8005)
//   CRC-16/IBM-3740:  TCrc16(0xFFFF, 0x0000, false, 0x1021)
class TCrc16
{
public:
    TCrc16(quint16 init, quint16 xorOut, bool reflected, quint16 poly);

    // Feeds bytes into the running register; returns the register (without
    // the final XOR).
    quint16 update(const void *data, unsigned len);
    void reset();
    // Register XOR xorOut; the register is unchanged.
    quint16 result() const;
    // One-shot value of the data; the running register is not touched.
    quint16 calc(const void *data, unsigned len) const;

private:
    using TableFn = void (*)(quint16 *table, quint16 poly);
    using UpdateFn = quint16 (*)(const quint16 *table, quint16 reg, const quint8 *p, unsigned len);

    static void tableMsb(quint16 *table, quint16 poly);
    static void tableReflected(quint16 *table, quint16 poly);
    static quint16 updateMsb(const quint16 *table, quint16 reg, const quint8 *p, unsigned len);
    static quint16 updateReflected(const quint16 *table, quint16 reg, const quint8 *p, unsigned len);

    quint16 init;
    quint16 xorOut;
    quint16 poly;
    quint16 reg;
    quint16 table[256];
    TableFn makeTable;
    UpdateFn step;
};

#endif // TCRC16_H
