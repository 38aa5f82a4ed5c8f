// One control message round trip through the whole local path: link thread
// -> network thread and in-program stack -> serial driver -> pseudo-terminal
// paced at 300,000 bytes/s -> the emulator's serial front end -> TAP -> the
// kernel's TCP/IP stack -> emulator, and back. Reported beside its line-time
// floor: the time the request's and the reply's frames need on the line,
// each once with its Ethernet, IPv4 and TCP headers and the line framing.
//
// Counters: ms, the mean round trip; floor_ms, the line-time floor; ratio,
// the first over the second; floor_bytes, the line bytes the floor counts;
// line_bytes, what the line really carried per round trip (both ways, pure
// acknowledgements and retransmissions included).
//
// Needs root (a private network namespace and a TAP device); without it the
// program says so and exits.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <cstdio>
#include <cstring>

#include "tests/harness/localnet.h"
#include "link/tlinkmsg.h"
#include "link/tlinkthreadlocal.h"
#include "link/tuartframe.h"
#include "source/math/fields.h"
#include "source/termsettings.h"

namespace {

const double lineRate = LocalNet::LineRate;

// Line bytes of one Ethernet frame of the given size (no DLE in it).
int lineBytes(int frame)
{
    QByteArray d(frame, 0x55);
    TUartFramer f;
    quint8 out[UartLine::MaxLine];
    return f.frame(d.constData(), d.size(), out);
}

TLinkThreadLocal *theLink = nullptr;
LocalNet *theNet = nullptr;
QSemaphore replies;

void BM_RoundTrip(benchmark::State &state)
{
    const int replyLen = int(state.range(0));
    TLinkHeader h{5, 0, 0, 2, quint16(replyLen)};
    quint8 msg[sizeof h + 2];
    std::memcpy(msg, &h, sizeof h);
    msg[8] = msg[9] = 0;
    int failures = 0;
    quint64 inBefore = 0, outBefore = 0, inAfter = 0, outAfter = 0;
    const bool counted = theNet->lineBytes(&inBefore, &outBefore);
    for (auto _ : state) {
        theLink->putRequest(7, reinterpret_cast<const TLinkHeader *>(msg), true);
        if (!replies.tryAcquire(1, 5000)) {
            ++failures;
            continue;
        }
        int id;
        QByteArray reply;
        while (theLink->readReply(id, reply)) {
        }
    }
    if (failures)
        state.SkipWithError("replies missing");
    // Ethernet, IPv4 and TCP headers, the length word and the link header.
    const int overhead = 14 + 20 + 20 + 2 + 8;
    const int floorBytes = lineBytes(overhead + 2) + lineBytes(overhead + replyLen);
    const double floorS = floorBytes / lineRate;
    state.counters["floor_ms"] = floorS * 1e3;
    state.counters["floor_bytes"] = floorBytes;
    // The time per round trip and its ratio to the floor, as rates the
    // library divides by the elapsed time.
    state.counters["ms"] = benchmark::Counter(1e-3 * double(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ratio"] = benchmark::Counter(floorS * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (counted && theNet->lineBytes(&inAfter, &outAfter) && state.iterations() > 0)
        state.counters["line_bytes"] = double(inAfter - inBefore + outAfter - outBefore) / double(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!LocalNet::available()) {
        std::printf("bench_local_roundtrip: needs root, /dev/net/tun and ip netns; skipped\n");
        return 0;
    }
    LocalNet net;
    theNet = &net;
    const QString pty = net.pty();
    const bool ok = net.start(QStringLiteral(EMULATOR), QStringLiteral(BRIDGE), QStringLiteral(SHIPPED_SETTINGS));
    int rc = 0;
    if (ok) {
        TTermSettings::setGlobalPath(QStringLiteral(SHIPPED_SETTINGS));
        char field[32];
        strToField(pty, field, sizeof field);
        theLink = new TLinkThreadLocal(1, field);
        QObject::connect(theLink, &TLinkThread::sgRead, theLink, [] { replies.release(); }, Qt::DirectConnection);
        theLink->start();
        QDeadlineTimer dl(30000);
        while (!theLink->isLinkUp() && !dl.hasExpired())
            QThread::msleep(10);
        if (theLink->isLinkUp()) {
            benchmark::RegisterBenchmark("BM_RoundTrip", BM_RoundTrip)->Arg(16)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
        } else {
            std::printf("bench_local_roundtrip: the link did not come up\n");
            rc = 1;
        }
        theLink->quit();
        theLink->waitFinished();
        delete theLink;
    } else {
        std::printf("bench_local_roundtrip: set-up failed\n");
        rc = 1;
    }
    net.stop();
    return rc;
}
