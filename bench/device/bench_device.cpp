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
    QTemporaryDir dir;
    if (!devbench::setUp(&argc, argv, dir))
        return 1;

    harness::EmuLink rig;
    if (!rig.startEmulator(QStringList() << "--erase-ms" << "30")) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    devbench::link = rig.openLink(ModeUser);
    const int rc = devbench::runWhenUp(20000, "bench_device");
    devbench::link = nullptr;
    rig.stop();
    return rc;
}
