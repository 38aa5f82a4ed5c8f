// The three device operations (devbench.h) over the local link: the link
// object's serial port is a pseudo-terminal that the serial bridge paces at
// 300,000 bytes/s each way and joins to the emulator in a private network
// namespace (tests/harness/localnet.h). Each floor is the fixed waits plus the
// line time of the frames the operation needs, as the bridge counts them:
// each request and each reply once, with their Ethernet, IP and TCP headers
// and the line framing; no pure acknowledgement, no retransmission.
//
// Needs root, /dev/net/tun and `ip netns`; without them the program says so
// and exits.
#include "tests/harness/devbench.h"
#include "tests/harness/localnet.h"

#include "link/tlinkcfg.h"
#include "source/math/fields.h"
#include "source/termsettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!LocalNet::available()) {
        std::printf("bench_device_local: needs root, /dev/net/tun and ip netns; skipped\n");
        return 0;
    }
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    QTemporaryDir dir;
    if (!devbench::setUp(&argc, argv, dir))
        return 1;

    LocalNet net;
    if (!net.start(QStringLiteral(EMULATOR_PATH), QStringLiteral(BRIDGE_PATH), QStringLiteral(SETTINGS_PATH),
                   QStringList() << "--erase-ms" << "30")) {
        std::fprintf(stderr, "bench_device_local: set-up failed\n");
        return 1;
    }
    devbench::lineRate = LocalNet::LineRate;
    devbench::lineBytes = [&net](quint64 *carried, quint64 *needed) {
        quint64 in = 0, out = 0;
        if (!net.lineBytes(&in, &out, needed))
            return false;
        *carried = in + out;
        return true;
    };

    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindLocal;
    strToField(net.pty(), cfg.portName, sizeof cfg.portName);
    devbench::link = new TLink(nullptr, ModeUser, &cfg);
    const int rc = devbench::runWhenUp(30000, "bench_device_local");
    delete devbench::link;
    devbench::link = nullptr;
    net.stop();
    return rc;
}
