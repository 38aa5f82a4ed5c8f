#ifndef TEMUAUDIO_H
#define TEMUAUDIO_H

#include "emulator/temumsg.h"

#include <QByteArray>
#include <QString>

// The controller's audio codec as the terminal's live trial sees it: module 5
// kind 1 writes register/value pairs straight into the codec, module 27 kind
// 0 sets up the recorder output with a whole 10-byte record. The emulator
// keeps the last value written to each register and the last recorder
// record, announces each request as an event line and reports what it keeps
// on the "codec" control command.
class TEmuAudio
{
public:
    // Whether this module handles the request.
    static bool handles(const TEmuHeader &h);

    // Applies a request that `handles` accepted. Pairs are taken two bytes at
    // a time; a trailing odd byte is ignored (and reported in the trace).
    void receive(const TEmuHeader &h, const QByteArray &payload);

    // Last value written to a register; false when none was written.
    bool value(quint8 reg, quint8 *out) const;
    const QByteArray &recorder() const { return recorderRecord; }
    // "REG=VALUE ..." of every written register, ascending, values in hex.
    QString registersText() const;

private:
    quint8 regs[256] = {};
    bool written[256] = {};
    QByteArray recorderRecord;
};

#endif // TEMUAUDIO_H
