// Configuration read, configuration write with verification and a 256 KiB
// firmware upload, each through the task window, the link object and the
// remote link to the controller emulator on loopback. Each time is printed
// beside its floor, the fixed waits of the operation (1 ms after each
// confirmed configuration piece; 1 ms after each programmed page and 100 ms
// after each sector erase), and the ratio of the two.
#include "../../tests/emulator/emutest.h"

#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/accessmode.h"
#include "source/termsettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

EmuProcess *emu = nullptr;
TLink *link = nullptr;
QTemporaryDir *dir = nullptr;
QString firmwarePath;
constexpr int FirmwareSize = 256 * 1024;

bool waitFinished(WDevTask *t, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!t->isFinished() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(50);
    }
    return t->isFinished();
}

// Loopback adds no line time worth counting, so the floor is the fixed
// waits alone; the read has none and shows its time per exchange instead.
void report(benchmark::State &state, double floorMs, int exchanges, double totalMs, int runs)
{
    const double mean = runs ? totalMs / runs : 0;
    state.counters["ms"] = mean;
    state.counters["floor_ms"] = floorMs;
    if (floorMs > 0)
        state.counters["ratio"] = mean / floorMs;
    state.counters["exchanges"] = exchanges;
    state.counters["ms_per_exchange"] = exchanges ? mean / exchanges : 0;
}

void BM_ConfigRead(benchmark::State &state)
{
    TDevCfg defaults;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WDevTaskRd task(nullptr, 1, link, &defaults, ModeUser);
        if (!waitFinished(&task, 60000) || task.state() != WDevTaskRd::StRead) {
            state.SkipWithError("read failed");
            break;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        task.detach();
        total += ms;
        ++runs;
    }
    report(state, 0, 34, total, runs);
}

void BM_ConfigWrite(benchmark::State &state)
{
    TDevCfg cfg;
    for (int i = CfgMap::BlockOffset; i < CfgMap::TotalSize; ++i)
        cfg.data()[i] = quint8(i * 31);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WDevTaskWd task(nullptr, 2, link, &cfg, ModeUser);
        if (!waitFinished(&task, 60000) || !task.isDone()) {
            state.SkipWithError("write failed");
            break;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        task.detach();
        total += ms;
        ++runs;
    }
    report(state, 128 * 1.0, 161, total, runs);
}

void BM_FirmwareUpload(benchmark::State &state)
{
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        WDevTaskFw::setTestFile(firmwarePath);
        WDevTaskFw task(nullptr, 3, link, ModeFirmware);
        if (!waitFinished(&task, 600000) || !task.isDone()) {
            state.SkipWithError("upload failed");
            break;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        task.detach();
        total += ms;
        ++runs;
    }
    // 1024 pages x 1 ms + 64 sectors x 100 ms; the exchanges counted
    // without busy polls: flash mode twice, identification, per sector an
    // erase with its status and write enable, per page status, write enable
    // and program, one last status, and the read-back.
    const int pages = FirmwareSize / 256;
    const int sectors = FirmwareSize / 4096;
    report(state, pages * 1.0 + sectors * 100.0, 3 + sectors * 3 + pages * 3 + 1 + pages, total,
           runs);
}

} // namespace

BENCHMARK(BM_ConfigRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ConfigWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirmwareUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    benchmark::Initialize(&argc, argv);

    dir = new QTemporaryDir;
    firmwarePath = dir->filePath("fw.bin");
    {
        QFile f(firmwarePath);
        QByteArray fw(FirmwareSize, '\0');
        for (int i = 0; i < fw.size(); ++i)
            fw[i] = char((i * 131) >> 3);
        if (!f.open(QIODevice::WriteOnly) || f.write(fw) != fw.size()) {
            std::fprintf(stderr, "cannot write the firmware file\n");
            return 1;
        }
    }

    emu = new EmuProcess;
    if (!emu->start(QStringList() << "--erase-ms" << "30")) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x7F000001u;
    cfg.remote.localAddr = 0;
    cfg.remote.port = emu->port;
    link = new TLink(nullptr, ModeUser, &cfg);
    QElapsedTimer t;
    t.start();
    while (!link->isConnected() && t.elapsed() < 20000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    if (!link->isConnected()) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }

    benchmark::RunSpecifiedBenchmarks();

    delete link;
    emu->stop();
    delete emu;
    delete dir;
    return 0;
}
