/*
 * Pairs an emulator with a link to it: start() launches the emulator, connects to its port and
 * waits for the connection, while stop() takes the link down before the emulator.
 */
#include "tests/harness/emulink.h"

#include "link/tlink.h"

#include <QElapsedTimer>
#include <QTest>

namespace harness {

EmuLink::~EmuLink()
{
    stop();
}

bool EmuLink::start(int mode, const QStringList &args, int timeoutMs)
{
    if (!startEmulator(args))
        return false;
    openLink(mode);
    return waitUp(timeoutMs);
}

bool EmuLink::startEmulator(const QStringList &args)
{
    stop();
    return emu.start(args, qEnvironmentVariableIsSet("Z740_EMU_TRACE"));
}

TLink *EmuLink::openLink(int mode)
{
    const TLinkCfg cfg = remoteCfg(emu.port);
    delete link;
    link = new TLink(nullptr, mode, &cfg);
    return link;
}

// Needs a link from openLink() first; qWait keeps events running between checks.
bool EmuLink::waitUp(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!link->isConnected() && t.elapsed() < timeoutMs)
        QTest::qWait(10);
    if (!link->isConnected()) {
        QString text;
        while (link->readMessage(text))
            qWarning("link: %s", qPrintable(text));
        qWarning("emulator: %s", emu.stderrText().left(2000).constData());
    }
    return link->isConnected();
}

void EmuLink::stop()
{
    if (link) {
        link->close();
        delete link;
        // Null lets stop() run again, as from startEmulator() and then the destructor, without a
        // second delete.
        link = nullptr;
    }
    emu.stop();
}

} // namespace harness
