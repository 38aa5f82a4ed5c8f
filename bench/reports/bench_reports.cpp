// bench_reports [ticks]: a shown port statistics window of a DM radio in the
// full service mode (twelve pages) and a shown general statistics window
// (six pages), each fed the replies of one poll tick again and again, the
// counters moving from tick to tick; the event loop runs after each tick as
// it does between the timer's ticks. Prints the GUI-thread CPU time per tick
// and per reply, with the page in view refitted to its values.
#include "tests/reports/reporttest.h"

#include "app/appsetup.h"
#include "reports/common/wreportpoll.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportport.h"
#include "source/accessmode.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <ctime>

namespace {

double threadCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A record whose 32-bit counters all hold `value`.
QByteArray record(quint32 value)
{
    QByteArray b;
    while (b.size() < 600)
        for (int i = 0; i < 4; ++i)
            b.append(char((value >> (8 * i)) & 0xFF));
    return b;
}

void run(QMdiArea &area, RequestLog &log, WReportPoll *w, int kind, const char *name, int ticks)
{
    area.addSubWindow(w);
    w->show();
    QCoreApplication::processEvents();
    QList<TReportRequest> requests = pollTick(log, w);
    answerTick(w, kind, requests, record(1), PortRecordMode::Dm);
    requests = pollTick(log, w);
    QCoreApplication::processEvents();
    int replies = 0;
    const double start = threadCpu();
    for (int t = 0; t < ticks; ++t) {
        // Counters grow by a digit now and then, as real ones do.
        const quint32 value = quint32(t) * 2654435761u % (t % 50 == 0 ? 0xFFFFFFFFu : 100000u);
        answerTick(w, kind, requests, record(value), PortRecordMode::Dm);
        replies += requests.size();
        QCoreApplication::processEvents();
    }
    const double cpu = threadCpu() - start;
    std::printf("%-34s %3d pages  %6d ticks  %8.1f us/tick  %6.1f us/reply\n", name, w->tabWidget()->count(), ticks,
                cpu / ticks * 1e6, cpu / qMax(1, replies) * 1e6);
    w->detach();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    const int ticks = argc > 1 ? qMax(1, atoi(argv[1])) : 2000;
    QMdiArea area;
    area.resize(1100, 760);
    area.show();
    RequestLog log;
    run(area, log, new WDevReportPort(nullptr, 20, &log, ModeService), 20, "port window, DM radio, service", ticks);
    run(area, log, new WDevReportGeneral(nullptr, 19, &log, ModeService), 19, "general window, service", ticks);
    return 0;
}
