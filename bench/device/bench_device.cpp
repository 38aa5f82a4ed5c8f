// The three device operations (devbench.h) over the remote link to the
// controller emulator on loopback. Loopback adds no line time worth
// counting, so each floor is the fixed waits alone.
#include "tests/harness/emutest.h"
#include "bench/device/devbench.h"

#include "link/tlinkcfg.h"
#include "source/termsettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    benchmark::Initialize(&argc, argv);

    QTemporaryDir dir;
    if (!devbench::writeFirmware(dir.filePath("fw.bin"))) {
        std::fprintf(stderr, "cannot write the firmware file\n");
        return 1;
    }

    EmuProcess emu;
    if (!emu.start(QStringList() << "--erase-ms" << "30")) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x7F000001u;
    cfg.remote.localAddr = 0;
    cfg.remote.port = emu.port;
    devbench::link = new TLink(nullptr, ModeUser, &cfg);
    int rc = 0;
    if (devbench::waitConnected(20000)) {
        devbench::registerAll();
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "the link did not come up\n");
        rc = 1;
    }
    delete devbench::link;
    devbench::link = nullptr;
    emu.stop();
    return rc;
}
