#include "tests/harness/emulink.h"

#include "link/tlink.h"
#include "link/tlinkcfg.h"

#include <QElapsedTimer>
#include <QTest>

namespace harness {

EmuLink::~EmuLink()
{
    stop();
}

bool EmuLink::start(int mode, const QStringList &args, int timeoutMs)
{
    stop();
    if (!emu.start(args, qEnvironmentVariableIsSet("Z740_EMU_TRACE")))
        return false;
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x7F000001u; // 127.0.0.1
    cfg.remote.localAddr = 0;
    cfg.remote.port = emu.port;
    link = new TLink(nullptr, mode, &cfg);
    QElapsedTimer t;
    t.start();
    while (!link->isConnected() && t.elapsed() < timeoutMs)
        QTest::qWait(20);
    return link->isConnected();
}

void EmuLink::stop()
{
    if (link) {
        link->close();
        delete link;
        link = nullptr;
    }
    emu.stop();
}

} // namespace harness
