#ifndef EMULINK_H
#define EMULINK_H

// The real link on loopback to the controller emulator: the one way tests and
// benchmarks start the emulator for a link. Tests that build their own link
// object (log sinks or receivers attached before it opens) start an
// EmuProcess and open the link with remoteCfg(emu.port).

#include "link/tlinkcfg.h"
#include "tests/harness/emutest.h"
#include "tests/harness/patience.h"

class TLink;

// The remote link's settings for a controller at `addr`:`port`, by address.
inline TLinkCfg remoteCfg(quint16 port, quint32 addr = 0x7F000001u)
{
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = addr;
    cfg.remote.localAddr = 0;
    cfg.remote.port = port;
    return cfg;
}

namespace harness {

class EmuLink
{
public:
    ~EmuLink();
    // Starts the emulator (with `args`) and a remote link object to it in the
    // given access mode; waits until the link is up (false when it is not
    // within the time-out).
    bool start(int mode, const QStringList &args = QStringList(), int timeoutMs = StateWaitMs);

    // The same in steps, for callers that watch the link before it is up.
    bool startEmulator(const QStringList &args = QStringList());
    TLink *openLink(int mode);
    // Waits until the link is up; when it is not, the link's log lines and
    // the emulator's error output (Z740_EMU_TRACE set) go to the test log.
    bool waitUp(int timeoutMs = StateWaitMs);

    void stop();

    TLink *link = nullptr;
    EmuProcess emu;
};

} // namespace harness

#endif // EMULINK_H
