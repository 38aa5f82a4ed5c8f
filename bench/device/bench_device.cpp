// The three device operations (devbench.h) over the remote link to the
// controller emulator on loopback. Loopback adds no line time worth
// counting, so each floor is the fixed waits alone.
#include "tests/harness/devbench.h"

#include "source/termsettings.h"
#include "tests/harness/emulink.h"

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

    harness::EmuLink rig;
    if (!rig.startEmulator(QStringList() << "--erase-ms" << "30")) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    devbench::link = rig.openLink(ModeUser);
    int rc = 0;
    if (devbench::waitConnected(20000)) {
        devbench::registerAll();
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "the link did not come up\n");
        rc = 1;
    }
    devbench::link = nullptr;
    rig.stop();
    return rc;
}
