/*
 * Turns codec and recorder requests into one shared register table, with a flag per register that
 * tells a written zero from a register not yet written. Both kinds of request fill the same table,
 * so the later write to a register wins whichever kind it came from. The recorder record is also
 * kept whole.
 */
#include "emulator/temuaudio.h"

#include "emulator/temulog.h"

#include <QStringList>

namespace {
constexpr quint16 ModuleCfg = 5;
constexpr quint8 KindCodec = 1;
constexpr quint16 ModuleRecorder = 27;
constexpr int RecorderSize = 10;

// The register is printed in decimal and the value as two hex digits: bytes 05 1f 0a give "5=1f",
// and the unpaired last byte is left out.
QString pairsText(const QByteArray &payload)
{
    QStringList parts;
    for (int i = 0; i + 1 < payload.size(); i += 2)
        parts << QStringLiteral("%1=%2").arg(quint8(payload[i])).arg(quint8(payload[i + 1]), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}
} // namespace

bool TEmuAudio::handles(const TEmuHeader &h)
{
    return (h.module == ModuleCfg && h.kind == KindCodec) || (h.module == ModuleRecorder && h.kind == 0);
}

void TEmuAudio::receive(const TEmuHeader &h, const QByteArray &payload)
{
    if (h.module == ModuleRecorder) {
        // The size is tested before anything is stored, so a refused record leaves the registers
        // and the previous record as they were.
        if (payload.size() != RecorderSize) {
            EmuLog::trace(QStringLiteral("   recorder record of %1 bytes, not %2: ignored")
                              .arg(payload.size()).arg(RecorderSize));
            EmuLog::event(QStringLiteral("recorder-refused %1").arg(payload.size()));
            return;
        }
        recorderRecord = payload;
        for (int i = 0; i + 1 < payload.size(); i += 2) {
            regs[quint8(payload[i])] = quint8(payload[i + 1]);
            written[quint8(payload[i])] = true;
        }
        EmuLog::event(QStringLiteral("recorder ") + pairsText(payload));
        return;
    }
    if (payload.size() % 2 != 0)
        EmuLog::trace(QStringLiteral("   odd codec payload: last byte ignored"));
    for (int i = 0; i + 1 < payload.size(); i += 2) {
        regs[quint8(payload[i])] = quint8(payload[i + 1]);
        written[quint8(payload[i])] = true;
    }
    EmuLog::event(QStringLiteral("codec ") + pairsText(payload));
}

bool TEmuAudio::value(quint8 reg, quint8 *out) const
{
    // An unwritten register leaves `out` untouched; `out` may be null when the caller only asks
    // whether there is a value.
    if (!written[reg])
        return false;
    if (out)
        *out = regs[reg];
    return true;
}

QString TEmuAudio::registersText() const
{
    QStringList parts;
    for (int r = 0; r < 256; ++r)
        if (written[r])
            parts << QStringLiteral("%1=%2").arg(r).arg(regs[r], 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}
