// bench_tools [options]: the oscilloscope and the trace window fed by the
// controller emulator over the remote link on loopback, windows shown on the
// offscreen platform at the size the main window gives them.
//  --scope SECONDS   scope at 8000 samples/s (an 855 Hz tone), N = 320 and
//                    N = 32767: GUI-thread CPU per second of signal and the
//                    view's redraws a second (default 5; 0 skips it).
//  --trace [idle|starved]
//                    trace of 1000 frames/s of 500 bytes on one LAN channel
//                    for 10 s into a .pcap file with the display on,
//                    (a) on the machine as it is and (b) with the terminal
//                    starved: all its threads and a busy loop pinned to one
//                    core. Frames the emulator sent, frames in the file (by
//                    the numbers the emulator writes into them), frames the
//                    display showed and said it left out, frames the link's
//                    log reports lost, GUI-thread and terminal CPU per second
//                    of capture.
//  --all SECONDS     the 29 statistics windows polling, four oscilloscope
//                    streams and the trace at 300 frames/s (display on, into
//                    a .pcap file): the terminal's CPU and memory, every 30 s
//                    and over the whole run (default 180).
//  --display SECONDS the trace window alone fed in its own thread (no link, no
//                    file) at 1000 frames/s x 500 bytes, 300 x 180 and 10 x 180:
//                    GUI-thread CPU every 10 s as the display fills.
// Without options the first three run. What is measured is what the user gets:
// the display as laid out in a window of its own size, the frames as found
// in the file afterwards, the losses as the log reports them.
#include "tests/harness/emulink.h"
#include "tests/harness/toolhelpers.h"

#include "app/appsetup.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "link/tlinkmsg.h"
#include "reports/common/wreportpoll.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/general/wlinkreportgeneral.h"
#include "reports/net/wdevreportdecch.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreportenetch.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreporthnetch.h"
#include "reports/net/wlinkreporthnet.h"
#include "reports/net/wlinkreporthnetch.h"
#include "reports/port/wdevreportport.h"
#include "source/accessmode.h"
#include "source/termsettings.h"
#include "tools/wdevoscilloscope.h"
#include "tools/wdevtrace.h"

#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QtEndian>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sched.h>

namespace {

// The link reports a burst of losses half a second after its last loss.
const int LossReportWaitMs = 1000;

double threadCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// CPU time of the whole terminal (every thread of this process).
double processCpu()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(key))
            return l.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The load of the machine: other work shares its cores with the run.
QString loadText()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 0);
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

// The link's log, as the main window's log panel gets it.
class LinkLog : public QObject
{
public:
    explicit LinkLog(TLink *link)
    {
        connect(link, &TLink::sgMessage, this, [this, link] {
            QString text;
            while (link->readMessage(text))
                lines.append(text);
        });
    }
    // Trace frames the log reports lost since line `from`.
    qint64 traceLost(int from = 0) const
    {
        static const QRegularExpression re(QString::fromUtf8("^Потеряно кадров трассировки: (\\d+)"));
        qint64 n = 0;
        for (int i = from; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = re.match(lines.at(i));
            if (m.hasMatch())
                n += m.captured(1).toLongLong();
        }
        return n;
    }
    QStringList lines;
};

// Reads the emulator's events away while they are of no interest, so that
// they do not pile up in the terminal's memory.
class EventDrain
{
public:
    explicit EventDrain(EmuProcess &emu)
    {
        timer.setInterval(500);
        QObject::connect(&timer, &QTimer::timeout, [&emu] { emu.proc.readAllStandardOutput(); });
        timer.start();
    }

private:
    QTimer timer;
};

// Pins every thread of the terminal and a busy loop (a shell of its own) to
// one core; the emulator, started before, keeps every core. Undone when it
// goes.
class Starved
{
public:
    Starved()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        sched_getaffinity(0, sizeof(all), &all);
        saved = all;
        for (int c = CPU_SETSIZE - 1; c >= 0; --c)
            if (CPU_ISSET(c, &all)) {
                core = c;
                break;
            }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        setAll(one);
        busy.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        if (busy.waitForStarted(5000))
            sched_setaffinity(pid_t(busy.processId()), sizeof(one), &one);
    }
    ~Starved()
    {
        busy.kill();
        busy.waitForFinished(5000);
        setAll(saved);
    }
    int core = 0;

private:
    static void setAll(const cpu_set_t &set)
    {
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &t : tasks)
            sched_setaffinity(pid_t(t.toInt()), sizeof(set), &set);
    }
    cpu_set_t saved;
    QProcess busy;
};

// The LAN frames of a pcap capture, by the numbers the emulator writes behind
// their UDP or TCP header.
struct Capture
{
    qint64 records = 0;
    qint64 distinct = 0;
    qint64 bytes = 0;
};

Capture readCapture(const QString &path)
{
    Capture c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray all = f.readAll();
    const uchar *p = reinterpret_cast<const uchar *>(all.constData());
    QSet<quint32> seen;
    int at = 24;
    while (at + 16 <= all.size()) {
        const int len = int(qFromLittleEndian<quint32>(p + at + 8));
        if (len < 0 || at + 16 + len > all.size())
            break;
        const uchar *fr = p + at + 16;
        const int data = len > 23 && fr[23] == 6 ? 54 : 42;
        if (len >= data + 4)
            seen.insert(qFromBigEndian<quint32>(fr + data));
        ++c.records;
        at += 16 + len;
    }
    c.distinct = seen.size();
    c.bytes = at;
    return c;
}

// What the display shows: frame lines, and the frames it says it left out.
void readDisplay(QWidget *w, qint64 *shown, qint64 *notShown)
{
    static const QRegularExpression skipped(QString::fromUtf8("; Не показано кадров: (\\d+)$"));
    *shown = *notShown = 0;
    const QString text = w->findChild<QTextEdit *>()->toPlainText();
    for (const QString &l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = skipped.match(l);
        if (m.hasMatch())
            *notShown += m.captured(1).toLongLong();
        else if (l.contains(QLatin1String("=>")))
            ++*shown;
    }
}

void startScope(WDevOscilloscope *w)
{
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
    startScope(w);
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
                " (%.1f s measured; %s; load %s)\n",
                n, 100.0 * cpu / secs, paints / secs, secs, qPrintable(line), qPrintable(loadText()));
    w->detach();
    delete w;
}

// Opens the trace window as a user does: LAN (RX), "Дисплей", "Файл" with
// `path`, Start.
WDevTrace *openTrace(QMdiArea &area, TLink *link, const QString &path)
{
    auto *w = new WDevTrace(nullptr, 27, link);
    area.addSubWindow(w);
    w->show();
    withText<QCheckBox>(w, QStringLiteral("LAN (RX)"))->setChecked(true);
    withText<QCheckBox>(w, QString::fromUtf8("Дисплей"))->setChecked(true);
    {
        DialogAnswers answer({path});
        withText<QCheckBox>(w, QString::fromUtf8("Файл"))->setChecked(true);
    }
    return w;
}

// Stops the trace; the number of frames the emulator sent on channel 2.
qint64 stopTrace(WDevTrace *w, EmuProcess &emu)
{
    withText<QPushButton>(w, QString::fromUtf8("Стоп"))->click();
    QString line;
    emu.waitLine(QStringLiteral("trace-switch 2 0"), 5000, &line);
    return line.section(QLatin1Char(' '), 3).toLongLong();
}

// The longest time the GUI thread took to come back to its event loop: what
// a click ("Стоп") waits at most before it is handled.
class StallMeter
{
public:
    StallMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(TickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longest = qMax(longest, clock.restart() - TickMs);
        });
        clock.start();
        timer.start();
    }
    qint64 longest = 0;

private:
    static const int TickMs = 10;
    QElapsedTimer clock;
    QTimer timer;
};

void trace(QMdiArea &area, TLink *link, LinkLog &log, EmuProcess &emu, const QString &path, bool starve)
{
    const double seconds = 10.0;
    WDevTrace *w = openTrace(area, link, path);
    if (!QTest::qWaitForWindowExposed(&area))
        std::fprintf(stderr, "the window was not exposed\n");
    const QSize size = w->findChild<QTextEdit *>()->viewport()->size();
    emu.command(QStringLiteral("set trace-rate 1000"));
    emu.command(QStringLiteral("set trace-size 500"));
    const int logFrom = log.lines.size();
    std::unique_ptr<Starved> starved(starve ? new Starved : nullptr);
    StallMeter stalls;
    const double gui0 = threadCpu(), all0 = processCpu();
    QElapsedTimer wall;
    wall.start();
    withText<QPushButton>(w, QString::fromUtf8("Старт"))->click();
    emu.waitLine(QStringLiteral("trace-switch 2 1"));
    QTest::qWait(int(seconds * 1000));
    emu.command(QStringLiteral("set trace-rate 0"));
    const double secs = wall.elapsed() / 1000.0;
    const double gui = threadCpu() - gui0, all = processCpu() - all0;
    const qint64 stall = stalls.longest;
    QTest::qWait(1500); // what is on its way arrives
    const int core = starved ? starved->core : -1;
    starved.reset();
    const qint64 sent = stopTrace(w, emu);
    QTest::qWait(LossReportWaitMs);
    const Capture c = readCapture(path);
    qint64 shown, notShown;
    readDisplay(w, &shown, &notShown);
    for (int i = logFrom; i < log.lines.size(); ++i)
        std::printf("  log: %s\n", qPrintable(log.lines.at(i)));
    std::printf("trace 1000 frames/s x 500 bytes, display on (%dx%d), .pcap, %s:\n"
                "  sent %lld, in the file %lld (%lld distinct), missing %lld; shown %lld, said not shown %lld;"
                " reported lost %lld; the GUI thread answered within %lld ms\n"
                "  GUI-thread CPU %.1f %%, terminal CPU %.1f %% of one core per second of capture (%.1f s; load %s)\n",
                size.width(), size.height(),
                starve ? qPrintable(QStringLiteral("starved (terminal and a busy loop on core %1)").arg(core)) : "idle",
                sent, c.records, c.distinct, sent - c.distinct, shown, notShown, log.traceLost(logFrom), stall,
                100.0 * gui / secs, 100.0 * all / secs, secs, qPrintable(loadText()));
    w->detach();
    delete w;
}

// The trace window alone, fed in its own thread at `rate` frames a second of
// `size` bytes for `seconds` (no link, no file): what the display costs, as
// the display fills up to its bound.
void display(QMdiArea &area, int rate, int size, double seconds)
{
    auto *w = new WDevTrace(nullptr, 27, nullptr);
    area.addSubWindow(w);
    w->show();
    if (!QTest::qWaitForWindowExposed(&area))
        std::fprintf(stderr, "the window was not exposed\n");
    withText<QCheckBox>(w, QStringLiteral("LAN (RX)"))->setChecked(true);
    withText<QCheckBox>(w, QString::fromUtf8("Дисплей"))->setChecked(true);
    withText<QPushButton>(w, QString::fromUtf8("Старт"))->setChecked(true);
    QByteArray frame(size, '\x5a');
    TLinkHeader h{25, 2, 1, 0, quint16(size)};
    QByteArray msg = QByteArray(1, char(LinkReplyOk)) + QByteArray(reinterpret_cast<const char *>(&h), sizeof h) + frame;
    qint64 fed = 0;
    QElapsedTimer wall;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    feeder.setInterval(10);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        const qint64 due = wall.elapsed() * rate / 1000;
        for (; fed < due; ++fed) {
            QByteArray m = msg;
            w->readData(m);
        }
    });
    wall.start();
    feeder.start();
    double cpu0 = threadCpu();
    qint64 at = 0;
    const int step = int(qMin(10.0, seconds) * 1000);
    while (wall.elapsed() < qint64(seconds * 1000)) {
        QTest::qWait(step);
        const double cpu = threadCpu();
        const qint64 now = wall.elapsed();
        qint64 shown, notShown;
        readDisplay(w, &shown, &notShown);
        std::printf("display %d frames/s x %d bytes, %3lld s: GUI-thread CPU %5.1f %% of one core; %lld lines shown"
                    " (load %s)\n",
                    rate, size, now / 1000, 100.0 * (cpu - cpu0 - 0) * 1000 / (now - at), shown, qPrintable(loadText()));
        cpu0 = threadCpu(); // the count of the lines is not the display's
        at = wall.elapsed();
    }
    w->detach();
    delete w;
}

// The 29 statistics windows: kind and index.
const int Reports[][2] = {{19, 0}, {20, 0}, {20, 1}, {21, 0}, {22, 0},  {22, 1},  {22, 2}, {22, 3}, {22, 4}, {22, 5},
                          {22, 6}, {22, 7}, {22, 8}, {22, 9}, {22, 10}, {22, 11}, {23, 0}, {24, 0}, {25, 0}, {25, 1},
                          {25, 2}, {25, 3}, {25, 4}, {25, 5}, {25, 6},  {25, 7},  {30, 0}, {31, 0}, {32, 0}};

WReportPoll *report(int kind, int index, TLink *link)
{
    const int id = kind | index << 16;
    switch (kind) {
    case 19:
        return new WDevReportGeneral(nullptr, id, link, ModeService);
    case 20:
        return new WDevReportPort(nullptr, id, link, ModeService);
    case 21:
        return new WDevReportENet(nullptr, id, link, ModeService);
    case 22:
        return new WDevReportENetCh(nullptr, id, link, ModeService);
    case 23:
        return new WDevReportHNet(nullptr, id, link, ModeService);
    case 24:
        return new WDevReportHNetCh(nullptr, id, link, ModeService);
    case 25:
        return new WDevReportDecCh(nullptr, id, link, ModeService);
    case 30:
        return new WLinkReportGeneral(nullptr, id, link, ModeService);
    case 31:
        return new WLinkReportHNet(nullptr, id, link, ModeService);
    default:
        return new WLinkReportHNetCh(nullptr, id, link, ModeService);
    }
}

void everything(QMdiArea &area, TLink *link, LinkLog &log, EmuProcess &emu, const QString &path, double seconds)
{
    QList<WWinSub *> windows;
    for (const auto &r : Reports) {
        WReportPoll *w = report(r[0], r[1], link);
        area.addSubWindow(w);
        w->show();
        w->startButton()->setChecked(true);
        windows.append(w);
    }
    for (int i = 0; i < 4; ++i) {
        auto *w = new WDevOscilloscope(nullptr, 26 | i << 16, link);
        area.addSubWindow(w);
        w->show();
        startScope(w);
        windows.append(w);
    }
    emu.command(QStringLiteral("set trace-rate 300"));
    emu.command(QStringLiteral("set trace-size 0"));
    WDevTrace *trace = openTrace(area, link, path);
    windows.append(trace);
    area.tileSubWindows();
    withText<QPushButton>(trace, QString::fromUtf8("Старт"))->click();
    emu.waitLine(QStringLiteral("trace-switch 2 1"));
    const int logFrom = log.lines.size();
    {
        EventDrain drain(emu);
        QTest::qWait(5000); // every window has its pages
        std::printf("all open: %d windows; RSS %ld kB after 5 s\n", int(windows.size()), statusKb("VmRSS"));
        StallMeter stalls;
        const double gui0 = threadCpu(), all0 = processCpu();
        QElapsedTimer wall;
        wall.start();
        double gui1 = gui0, all1 = all0;
        qint64 at = 0;
        while (wall.elapsed() < qint64(seconds * 1000)) {
            QTest::qWait(int(qMin<qint64>(30000, qint64(seconds * 1000) - wall.elapsed())));
            const double gui = threadCpu(), all = processCpu();
            const qint64 now = wall.elapsed();
            std::printf("  %4lld s: terminal CPU %5.1f %%, GUI thread %5.1f %% of one core; RSS %ld kB (load %s)\n",
                        now / 1000, 100.0 * (all - all1) * 1000 / (now - at), 100.0 * (gui - gui1) * 1000 / (now - at),
                        statusKb("VmRSS"), qPrintable(loadText()));
            std::fflush(stdout);
            gui1 = gui;
            all1 = all;
            at = now;
        }
        const double secs = wall.elapsed() / 1000.0;
        std::printf("all open, %.0f s: terminal CPU %.1f %%, GUI thread %.1f %% of one core; RSS %ld kB, peak %ld kB;"
                    " the GUI thread answered within %lld ms\n",
                    secs, 100.0 * (processCpu() - all0) / secs, 100.0 * (threadCpu() - gui0) / secs,
                    statusKb("VmRSS"), statusKb("VmHWM"), stalls.longest);
    }
    emu.command(QStringLiteral("set trace-rate 0"));
    QTest::qWait(1500);
    const qint64 sent = stopTrace(trace, emu);
    QTest::qWait(LossReportWaitMs);
    const Capture c = readCapture(path);
    std::printf("  trace at 300 frames/s: sent %lld, in the file %lld (%lld distinct), reported lost %lld\n", sent,
                c.records, c.distinct, log.traceLost(logFrom));
    for (WWinSub *w : windows) {
        w->detach();
        delete w;
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    // Style and font as the terminal sets them: the display lays out its
    // lines in the terminal's font.
    setupApplication(app);
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    double scopeSeconds = 5.0, allSeconds = 180.0;
    bool doScope = false, doTrace = false, doAll = false;
    QString traceOnly;
    double displaySeconds = 0;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString next = args.value(i + 1);
        if (args[i] == QLatin1String("--scope")) {
            doScope = true;
            scopeSeconds = next.toDouble();
            ++i;
        } else if (args[i] == QLatin1String("--trace")) {
            doTrace = true;
            if (next == QLatin1String("idle") || next == QLatin1String("starved")) {
                traceOnly = next;
                ++i;
            }
        } else if (args[i] == QLatin1String("--display")) {
            displaySeconds = next.toDouble();
            ++i;
        } else if (args[i] == QLatin1String("--all")) {
            doAll = true;
            allSeconds = next.toDouble();
            ++i;
        } else {
            std::fprintf(stderr, "usage: bench_tools [--scope SECONDS] [--trace [idle|starved]] [--all SECONDS] [--display SECONDS]\n");
            return 2;
        }
    }
    if (displaySeconds > 0) {
        QMdiArea area;
        area.resize(1024, 700);
        area.show();
        display(area, 1000, 500, displaySeconds);
        display(area, 300, 180, displaySeconds);
        display(area, 10, 180, displaySeconds);
        if (!doScope && !doTrace && !doAll)
            return 0;
    }
    if (!doScope && !doTrace && !doAll)
        doScope = doTrace = doAll = true;

    QTemporaryDir dir;
    harness::EmuLink rig;
    EmuProcess &emu = rig.emu;
    if (!dir.isValid() || !rig.startEmulator()) {
        std::fprintf(stderr, "the emulator did not start\n");
        return 1;
    }
    TLink *link = rig.openLink(ModeService);
    LinkLog log(link);
    // Up, and the stream channel too: the emulator has the terminal's report.
    if (!rig.waitUp() || !emu.waitLine(QStringLiteral("rtp-peer"), 10000)) {
        std::fprintf(stderr, "the link did not come up\n");
        return 1;
    }
    // The main window's working area.
    QMdiArea area;
    area.resize(1024, 700);
    area.show();
    if (doScope && scopeSeconds > 0) {
        scope(area, link, emu, 320, scopeSeconds);
        scope(area, link, emu, 32767, scopeSeconds);
    }
    if (doTrace) {
        if (traceOnly != QLatin1String("starved"))
            trace(area, link, log, emu, dir.filePath(QStringLiteral("idle.pcap")), false);
        if (traceOnly != QLatin1String("idle"))
            trace(area, link, log, emu, dir.filePath(QStringLiteral("starved.pcap")), true);
    }
    if (doAll && allSeconds > 0)
        everything(area, link, log, emu, dir.filePath(QStringLiteral("all.pcap")), allSeconds);
    rig.stop();
    return 0;
}
