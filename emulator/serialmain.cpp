// z740-serial-bridge: the serial front end of the controller emulator. Run it
// (as root) inside the network namespace that holds the TAP device and the
// emulator listening on the TAP's address; the terminal opens the printed
// pseudo-terminal link as its port.
//
//   ip netns exec NS z740-serial-bridge --pty /tmp/z740/tty --tap z740tap
//
// Standard input takes commands, one per line:
//   unplug MS       close the line; a new one appears at the same path after MS ms (0: stay away)
//   plug            bring the line back now
//   rate N          bytes per second in each direction (0: unpaced)
//   badcrc N | garbage N | dle N | restart N
//                   spoil the next N frames toward the terminal
//   bytewise 0|1    write the line one byte per write
//   loss PPM        lose frames at random, both directions (parts per million)
//   corrupt PPM     flip one bit of bytes at random, both directions (ppm)
//   seed N          restart the random faults from this seed
//   stats           print the counters; need= is the line bytes of the frames
//                   that carried new TCP data, each once (both directions)
//   quit
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "emulator/serialbridge.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    if (::write(signalPipe[1], &c, 1) < 0) {
    }
}

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString stats(const TSerialBridge &b)
{
    const TSerialBridge::Counters c = b.counters();
    return QStringLiteral("stats in=%1 out=%2 need=%3 framesIn=%4 framesOut=%5 badIn=%6 dropped=%7 plugs=%8 lost=%9")
        .arg(c.lineBytesIn)
        .arg(c.lineBytesOut)
        .arg(c.needIn + c.needOut)
        .arg(c.framesIn)
        .arg(c.framesOut)
        .arg(c.badFramesIn)
        .arg(c.dropped)
        .arg(c.plugs)
        .arg(c.lost)
        + QStringLiteral(" corrupted=%1").arg(c.corrupted);
}

void command(TSerialBridge &b, const QString &line)
{
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return;
    bool ok = true;
    const int n = w.size() > 1 ? w.at(1).toInt(&ok) : 1;
    if (!ok || n < 0) {
        say(QStringLiteral("error bad number"));
        return;
    }
    const QString c = w.first();
    if (c == QLatin1String("unplug"))
        b.unplug(n == 1 && w.size() == 1 ? 0 : n);
    else if (c == QLatin1String("plug"))
        b.plug();
    else if (c == QLatin1String("rate"))
        b.setRate(n);
    else if (c == QLatin1String("badcrc"))
        b.badCrc(n);
    else if (c == QLatin1String("garbage"))
        b.garbage(n);
    else if (c == QLatin1String("dle"))
        b.dlePattern(n);
    else if (c == QLatin1String("restart"))
        b.restart(n);
    else if (c == QLatin1String("bytewise"))
        b.setBytewise(n != 0);
    else if (c == QLatin1String("loss"))
        b.setLoss(n);
    else if (c == QLatin1String("corrupt"))
        b.setCorruption(n);
    else if (c == QLatin1String("seed"))
        b.setSeed(quint32(n));
    else if (c == QLatin1String("stats"))
        say(stats(b));
    else if (c == QLatin1String("quit"))
        QCoreApplication::quit();
    else {
        say(QStringLiteral("error unknown command ") + c);
        return;
    }
    say(QStringLiteral("ok ") + c);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("z740-serial-bridge"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serial front end of the Z-740 controller emulator"));
    parser.addHelpOption();
    const QCommandLineOption ptyOpt(QStringLiteral("pty"), QStringLiteral("path of the pseudo-terminal link"),
                                    QStringLiteral("PATH"));
    const QCommandLineOption tapOpt(QStringLiteral("tap"), QStringLiteral("TAP device to attach to"),
                                    QStringLiteral("NAME"));
    const QCommandLineOption rateOpt(QStringLiteral("rate"),
                                     QStringLiteral("bytes per second in each direction (300000; 0 unpaced)"),
                                     QStringLiteral("N"), QString::number(TSerialBridge::DefaultRate));
    parser.addOption(ptyOpt);
    parser.addOption(tapOpt);
    parser.addOption(rateOpt);
    parser.process(app);
    if (!parser.isSet(ptyOpt)) {
        std::fprintf(stderr, "--pty is required\n");
        return 2;
    }
    bool ok = false;
    const int rate = parser.value(rateOpt).toInt(&ok);
    if (!ok || rate < 0) {
        std::fprintf(stderr, "bad --rate\n");
        return 2;
    }

    TSerialBridge bridge;
    bridge.setRate(rate);
    QObject::connect(&bridge, &TSerialBridge::sgEvent, [](const QString &text) { say(text); });
    QString error;
    if (!bridge.start(parser.value(ptyOpt), parser.value(tapOpt), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }

    if (::pipe(signalPipe) == 0) {
        auto *sn = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(sn, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }

    auto *in = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QByteArray pending;
    QObject::connect(in, &QSocketNotifier::activated, [&]() {
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            in->setEnabled(false); // standard input closed: keep running
            return;
        }
        pending.append(buf, int(n));
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            command(bridge, QString::fromLocal8Bit(pending.left(nl)));
            pending.remove(0, nl + 1);
        }
    });

    say(QStringLiteral("ready %1").arg(parser.value(ptyOpt)));
    const int rc = app.exec();
    say(stats(bridge));
    bridge.stop();
    return rc;
}
