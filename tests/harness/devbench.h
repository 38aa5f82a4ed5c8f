#ifndef BENCH_DEVBENCH_H
#define BENCH_DEVBENCH_H

// Configuration read, configuration write with verification and a 256 KiB
// firmware upload, each through the task window and the link object that
// the program sets up in `devbench::link`. Each time is printed beside its
// floor and the ratio of the two. The floor is the fixed waits of the
// operation (1 ms after each confirmed configuration piece; 1 ms after each
// programmed page and 100 ms after each sector erase) plus, when the program
// sets `devbench::lineBytes`, the time the line needs at `devbench::lineRate`
// for the bytes the operation needs: each request and each reply once, with
// their Ethernet, IPv4 and TCP headers and line framing, no pure
// acknowledgement and no retransmission (floor_bytes). line_bytes is what
// the line really carried, both ways.

#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "link/tlink.h"
#include "source/accessmode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace devbench {

inline TLink *link = nullptr;
inline QString firmwarePath;
constexpr int FirmwareSize = 256 * 1024;

// Bytes the line has carried so far and the part of them the exchanges
// needed, both ways together; unset when the link adds no line time worth
// counting (loopback).
inline std::function<bool(quint64 *carried, quint64 *needed)> lineBytes;
inline double lineRate = 0;

// Runs the event loop as the program's would: woken by each event (a reply,
// a timer), never polling, so the wait adds no time of its own. The tick
// only lets the time limit be checked when nothing happens.
inline bool waitFinished(WDevTask *t, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    tick.start(100);
    while (!t->isFinished() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return t->isFinished();
}

// Runs `op` once per iteration; `op` starts its task, waits for it, stores
// the elapsed milliseconds in its argument and tells whether the task
// succeeded. Without line time the read has no floor and shows its time per
// exchange instead.
inline void run(benchmark::State &state, const char *failure, double fixedMs, int exchanges,
                const std::function<bool(double *)> &op)
{
    double totalMs = 0;
    double totalBytes = 0;
    double totalNeeded = 0;
    int runs = 0;
    for (auto _ : state) {
        quint64 before = 0, after = 0, neededBefore = 0, neededAfter = 0;
        if (lineBytes && !lineBytes(&before, &neededBefore)) {
            state.SkipWithError("no line counters");
            break;
        }
        double ms = 0;
        if (!op(&ms)) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(ms / 1000);
        if (lineBytes && !lineBytes(&after, &neededAfter)) {
            state.SkipWithError("no line counters");
            break;
        }
        totalMs += ms;
        totalBytes += double(after - before);
        totalNeeded += double(neededAfter - neededBefore);
        ++runs;
    }
    const double mean = runs ? totalMs / runs : 0;
    const double bytes = runs ? totalBytes / runs : 0;
    const double needed = runs ? totalNeeded / runs : 0;
    const double lineMs = lineBytes && lineRate > 0 ? needed / lineRate * 1000 : 0;
    const double floorMs = fixedMs + lineMs;
    state.counters["ms"] = mean;
    state.counters["floor_ms"] = floorMs;
    if (floorMs > 0)
        state.counters["ratio"] = mean / floorMs;
    state.counters["exchanges"] = exchanges;
    state.counters["ms_per_exchange"] = exchanges ? mean / exchanges : 0;
    if (lineBytes) {
        state.counters["floor_bytes"] = needed;
        state.counters["line_bytes"] = bytes;
    }
}

inline void BM_ConfigRead(benchmark::State &state)
{
    TDevCfg defaults;
    run(state, "read failed", 0, 34, [&](double *ms) {
        QElapsedTimer t;
        t.start();
        WDevTaskRd task(nullptr, 1, link, &defaults, ModeUser);
        const bool ok = waitFinished(&task, 60000) && task.state() == WDevTaskRd::StRead;
        *ms = t.nsecsElapsed() / 1e6;
        task.detach();
        return ok;
    });
}

inline void BM_ConfigWrite(benchmark::State &state)
{
    TDevCfg cfg;
    for (int i = CfgMap::BlockOffset; i < CfgMap::TotalSize; ++i)
        cfg.data()[i] = quint8(i * 31);
    run(state, "write failed", 128 * 1.0, 161, [&](double *ms) {
        QElapsedTimer t;
        t.start();
        WDevTaskWd task(nullptr, 2, link, &cfg, ModeUser);
        const bool ok = waitFinished(&task, 60000) && task.isDone();
        *ms = t.nsecsElapsed() / 1e6;
        task.detach();
        return ok;
    });
}

inline void BM_FirmwareUpload(benchmark::State &state)
{
    // 1024 pages x 1 ms + 64 sectors x 100 ms; the exchanges counted
    // without busy polls: flash mode twice, identification, per sector an
    // erase with its status and write enable, per page status, write enable
    // and program, one last status, and the read-back.
    const int pages = FirmwareSize / 256;
    const int sectors = FirmwareSize / 4096;
    run(state, "upload failed", pages * 1.0 + sectors * 100.0, 3 + sectors * 3 + pages * 3 + 1 + pages,
        [&](double *ms) {
            QElapsedTimer t;
            t.start();
            WDevTaskFw::setTestFile(firmwarePath);
            WDevTaskFw task(nullptr, 3, link, ModeFirmware);
            const bool ok = waitFinished(&task, 600000) && task.isDone();
            *ms = t.nsecsElapsed() / 1e6;
            task.detach();
            return ok;
        });
}

inline void registerAll()
{
    benchmark::RegisterBenchmark("BM_ConfigRead", BM_ConfigRead)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("BM_ConfigWrite", BM_ConfigWrite)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_FirmwareUpload", BM_FirmwareUpload)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Writes the firmware image the upload sends into `path`.
inline bool writeFirmware(const QString &path)
{
    firmwarePath = path;
    QFile f(path);
    QByteArray fw(FirmwareSize, '\0');
    for (int i = 0; i < fw.size(); ++i)
        fw[i] = char((i * 131) >> 3);
    return f.open(QIODevice::WriteOnly) && f.write(fw) == fw.size();
}

inline bool waitConnected(int ms)
{
    QElapsedTimer t;
    t.start();
    while (!link->isConnected() && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return link->isConnected();
}

// What every program does first: the benchmark options, and the firmware
// image written into `dir`. False (said on the error output) when the image
// cannot be written.
inline bool setUp(int *argc, char **argv, const QTemporaryDir &dir)
{
    benchmark::Initialize(argc, argv);
    if (writeFirmware(dir.filePath(QStringLiteral("fw.bin"))))
        return true;
    std::fprintf(stderr, "cannot write the firmware file\n");
    return false;
}

// Runs every benchmark once `link` is up within `ms`; the program's exit
// code.
inline int runWhenUp(int ms, const char *program)
{
    if (!waitConnected(ms)) {
        std::fprintf(stderr, "%s: the link did not come up\n", program);
        return 1;
    }
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace devbench

#endif
