// bench_tools [seconds]: the oscilloscope and the trace window fed by the
// controller emulator over the remote link on loopback, windows shown on the
// offscreen platform.
//  - Scope at 8000 samples/s (an 855 Hz tone), N = 320 and N = 32767: CPU
//    time of the GUI thread per second of signal and the view's redraws a
//    second.
//  - Trace of 1000 frames/s of 500 bytes on one LAN channel for 10 s into a
//    .pcap file with the display on: frames the emulator sent and frames in
//    the file, and the CPU time of the GUI thread.
#include "../../tests/emulator/emutest.h"
#include "../../tests/tools/toolhelpers.h"

#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/accessmode.h"
#include "source/termsettings.h"
#include "tools/wdevoscilloscope.h"
#include "tools/wdevtrace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double threadCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

template <typename T>
T *withText(QWidget *w, const QString &text)
{
    const QList<T *> all = w->findChildren<T *>();
    for (T *c : all)
        if (c->text() == text)
            return c;
    return nullptr;
}

bool waitConnected(TLink *link, EmuProcess &emu)
{
    QElapsedTimer t;
    t.start();
    while (!link->isConnected() && t.elapsed() < 20000)
        QTest::qWait(10);
    return link->isConnected() && emu.waitLine(QStringLiteral("rtp-peer"), 10000);
}

TLink *openLink(quint16 port)
{
    TLinkCfg cfg;
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x7F000001u;
    cfg.remote.port = port;
    return new TLink(nullptr, ModeService, &cfg);
}

void scope(QMdiArea &area, TLink *link, EmuProcess &emu, int n, double seconds)
{
    auto *w = new WDevOscilloscope(nullptr, 26, link);
    area.addSubWindow(w);
    w->resize(720, 420);
    w->show();
    if (!QTest::qWaitForWindowExposed(&area))
        std::fprintf(stderr, "the window was not exposed\n");
    w->findChild<QSpinBox *>()->setValue(n);
    QGraphicsView *view = w->findChild<QGraphicsView *>();
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    withText<QPushButton>(w, QString::fromUtf8("Старт"))->click();
    const QList<QGroupBox *> groups = w->findChildren<QGroupBox *>();
    for (QGroupBox *g : groups)
        if (g->isCheckable())
            g->setChecked(true);
    // 855 Hz: no whole number of periods in a sweep, so every sweep redraws.
    const QList<QDial *> dials = w->findChildren<QDial *>();
    for (QDial *d : dials)
        if (d->minimum() == 807)
            d->setValue(7000);
    emu.waitLine(QStringLiteral("scope-run 0 1"));
    QTest::qWait(1000); // the first sweep fills the segment list
    counter.paints = 0;
    const double cpu0 = threadCpu();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(int(seconds * 1000));
    const double cpu = threadCpu() - cpu0;
    const double secs = wall.elapsed() / 1000.0;
    const int paints = counter.paints;
    withText<QPushButton>(w, QString::fromUtf8("Стоп"))->click();
    QString line;
    emu.waitLine(QStringLiteral("scope-run 0 0"), 5000, &line);
    std::printf("scope N=%-5d  GUI-thread CPU %5.1f %% of one core per second of signal, %5.1f redraws/s"
                " (%.1f s measured; %s)\n",
                n, 100.0 * cpu / secs, paints / secs, secs, qPrintable(line));
    w->detach();
    delete w;
}

void trace(QMdiArea &area, TLink *link, EmuProcess &emu, const QString &path, double seconds)
{
    auto *w = new WDevTrace(nullptr, 27, link);
    area.addSubWindow(w);
    w->resize(720, 420);
    w->show();
    if (!QTest::qWaitForWindowExposed(&area))
        std::fprintf(stderr, "the window was not exposed\n");
    withText<QCheckBox>(w, QStringLiteral("LAN (RX)"))->setChecked(true);
    withText<QCheckBox>(w, QString::fromUtf8("Дисплей"))->setChecked(true);
    {
        DialogAnswers answer({path});
        withText<QCheckBox>(w, QString::fromUtf8("Файл"))->setChecked(true);
    }
    emu.command(QStringLiteral("set trace-rate 1000"));
    emu.command(QStringLiteral("set trace-size 500"));
    const double cpu0 = threadCpu();
    QElapsedTimer wall;
    wall.start();
    withText<QPushButton>(w, QString::fromUtf8("Старт"))->click();
    QTest::qWait(int(seconds * 1000));
    emu.command(QStringLiteral("set trace-rate 0"));
    const double secs = wall.elapsed() / 1000.0;
    const double cpu = threadCpu() - cpu0;
    QTest::qWait(1500); // what is on its way arrives
    const qint64 records = (QFileInfo(path).size() - 24) / (16 + 500);
    withText<QPushButton>(w, QString::fromUtf8("Стоп"))->click();
    QString line;
    emu.waitLine(QStringLiteral("trace-switch 2 0"), 5000, &line);
    const qint64 sent = line.section(QLatin1Char(' '), 3).toLongLong();
    std::printf("trace 1000 frames/s x 500 bytes, display on, .pcap: sent %lld, in the file %lld, lost %lld;"
                " GUI-thread CPU %.1f %% of one core (%.1f s)\n",
                sent, records, sent - records, 100.0 * cpu / secs, secs);
    w->detach();
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 5.0;
    QTemporaryDir dir;
    EmuProcess emu;
    if (!dir.isValid() || !emu.start()) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    TLink *link = openLink(emu.port);
    if (!waitConnected(link, emu)) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }
    QMdiArea area;
    area.resize(1024, 700);
    area.show();
    if (!qEnvironmentVariableIsSet("BENCH_TRACE_ONLY")) {
        scope(area, link, emu, 320, seconds);
        scope(area, link, emu, 32767, seconds);
    }
    trace(area, link, emu, dir.filePath(QStringLiteral("bench.pcap")), 10.0);
    delete link;
    emu.stop();
    return 0;
}
