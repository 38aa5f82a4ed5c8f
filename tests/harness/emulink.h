#ifndef EMULINK_H
#define EMULINK_H

// The real link on loopback to the controller emulator, for window tests that
// talk to a controller.

#include "tests/harness/emutest.h"

#include <QObject>

class TLink;

namespace harness {

class EmuLink
{
public:
    ~EmuLink();
    // Starts the emulator (with `args`) and a remote link object to it in the
    // given access mode; waits until the link is up (false when it is not
    // within the time-out).
    bool start(int mode, const QStringList &args = QStringList(), int timeoutMs = 20000);
    void stop();

    TLink *link = nullptr;
    EmuProcess emu;
};

} // namespace harness

#endif // EMULINK_H
