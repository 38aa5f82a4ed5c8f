// z740-emulator: a headless stand-in for the Z-740 controller, for tests and
// for trying the terminal without the hardware.

#include "emulator/temucontrol.h"
#include "emulator/temudevice.h"
#include "emulator/temuimage.h"
#include "emulator/temulog.h"
#include "emulator/temuseed.h"
#include "emulator/temuserver.h"
#include "source/termsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler writes to end 1 and the event loop's notifier reads end 0. Both stay -1 until
// catchSignals() makes the pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed, so it only passes one byte on with
// write(), which is async-signal-safe.
void onSignal(int)
{
    const char c = 1;
    const ssize_t r = ::write(signalPipe[1], &c, 1);
    (void)r;
}

void catchSignals(QCoreApplication *app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *n = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(n, &QSocketNotifier::activated, app, [n] {
        char c;
        const ssize_t r = ::read(signalPipe[0], &c, 1);
        (void)r;
        // One byte is enough to end the program, so bytes from further signals are left unread.
        n->setEnabled(false);
        QCoreApplication::quit();
    });
    // The handlers go in last, when the socket pair and its notifier exist, so a signal always
    // finds a valid descriptor to write to.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

// Returns 2 when a knob, login, image name, memory file, address, port or seed file is refused, 1
// when listening or the final save fails, and otherwise the event loop's code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("z740-emulator"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Z-740 controller emulator"));
    parser.addHelpOption();
    const QCommandLineOption addressOpt(QStringLiteral("address"), QStringLiteral("address to listen on (127.0.0.1)"),
                                        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"),
                                     QStringLiteral("TCP and UDP port (30100; 0 picks a free one)"),
                                     QStringLiteral("PORT"), QStringLiteral("30100"));
    const QCommandLineOption settingsOpt(QStringLiteral("settings"),
                                         QStringLiteral("terminal settings file with the link login"),
                                         QStringLiteral("PATH"));
    const QCommandLineOption memoryOpt(QStringLiteral("memory"),
                                       QStringLiteral("configuration memory file: loaded when it exists, "
                                                      "saved after writes and at exit"),
                                       QStringLiteral("PATH"));
    const QCommandLineOption imageOpt(QStringLiteral("image"),
                                      QStringLiteral("start image: ") + EmuImage::faultNames(),
                                      QStringLiteral("MODE"), QStringLiteral("none"));
    const QCommandLineOption traceOpt(QStringLiteral("trace"),
                                      QStringLiteral("log every message received and sent on stderr"));
    parser.addOption(addressOpt);
    parser.addOption(portOpt);
    parser.addOption(settingsOpt);
    parser.addOption(memoryOpt);
    parser.addOption(imageOpt);
    const QCommandLineOption seedOpt(QStringLiteral("seed-terminal-link"),
                                     QStringLiteral("write a terminal settings file at PATH that links the terminal "
                                                    "to this emulator, unless the file exists"),
                                     QStringLiteral("PATH"));
    parser.addOption(traceOpt);
    parser.addOption(seedOpt);
    // Kept in the order of TEmuKnobs::defs(), because the loop after parsing uses one index for
    // both lists.
    QList<QCommandLineOption> knobOpts;
    for (const TEmuKnobs::Def &d : TEmuKnobs::defs()) {
        // The test looks at the first character of the default, so an empty default is shown as
        // "none".
        const QString help = QStringLiteral("%1 (default %2)")
                                 .arg(QLatin1String(d.help), QLatin1String(*d.defaultValue ? d.defaultValue : "none"));
        if (d.type == TEmuKnobs::Flag)
            knobOpts.append(QCommandLineOption(QLatin1String(d.name), help));
        else
            knobOpts.append(QCommandLineOption(QLatin1String(d.name), help, QStringLiteral("VALUE")));
        parser.addOption(knobOpts.last());
    }
    parser.process(app);

    EmuLog::setTrace(parser.isSet(traceOpt));

    TEmuDevice device;
    // Only knobs given on the command line are set, so the others keep what the device starts
    // with.
    for (int i = 0; i < knobOpts.size(); ++i) {
        const QString name = knobOpts[i].names().constFirst();
        if (!parser.isSet(knobOpts[i]))
            continue;
        // A flag carries no value on the command line, so its presence is passed on as "1".
        const QString value = TEmuKnobs::defs()[i].type == TEmuKnobs::Flag ? QStringLiteral("1") : parser.value(knobOpts[i]);
        QString error;
        if (!device.setKnob(name, value, &error)) {
            EmuLog::error(error);
            return 2;
        }
    }

    // The path has to be set before the first use of global() below, which supplies the login.
    if (parser.isSet(settingsOpt))
        TTermSettings::setGlobalPath(parser.value(settingsOpt));
    QString error;
    if (!device.loadLogin(TTermSettings::global(), &error)) {
        EmuLog::error(error);
        return 2;
    }

    EmuImage::Fault fault;
    if (!EmuImage::faultFromName(parser.value(imageOpt), &fault)) {
        EmuLog::error(QStringLiteral("--image: one of ") + EmuImage::faultNames());
        return 2;
    }
    // The start image goes in first and an existing memory file then replaces it. A file that does
    // not exist yet is no error: the image stays and the path is still handed to the device for
    // saving.
    device.cfg.setImage(EmuImage::defaultImage(fault));
    if (parser.isSet(memoryOpt)) {
        const QString path = parser.value(memoryOpt);
        if (QFileInfo::exists(path) && !device.cfg.load(path, &error)) {
            EmuLog::error(error);
            return 2;
        }
        device.setMemoryFile(path);
    }

    bool portOk = false;
    const uint port = parser.value(portOpt).toUInt(&portOk);
    const QHostAddress address(parser.value(addressOpt));
    // 65535 passes and 65536 is refused before the cast to quint16 could turn it into 0. Port 0
    // itself is allowed and asks for a free port.
    if (!portOk || port > 65535 || address.isNull()) {
        EmuLog::error(QStringLiteral("bad --address or --port"));
        return 2;
    }
    TEmuServer server(&device);
    if (!server.listen(address, quint16(port), &error)) {
        EmuLog::error(error);
        return 1;
    }
    // Seeding waits until the server listens, because with port 0 the real port is known only
    // then.
    if (parser.isSet(seedOpt)) {
        bool written = false;
        if (!emuSeedTerminalLink(parser.value(seedOpt), TTermSettings::global(), server.address(), server.port(),
                                 &written, &error)) {
            EmuLog::error(error);
            return 2;
        }
        if (written)
            EmuLog::event(QStringLiteral("seeded %1").arg(parser.value(seedOpt)));
    }
    // Declared after the device and the server it points to, so it is destroyed before them.
    TEmuControl control(&device, &server);
    catchSignals(&app);
    EmuLog::event(QStringLiteral("listening %1 %2").arg(server.address().toString()).arg(server.port()));

    const int rc = app.exec();
    // Runs after SIGTERM and SIGINT too, since both end the event loop through quit(). A failed
    // save overrides the loop's own exit code.
    if (!device.saveMemory(&error)) {
        EmuLog::error(error);
        return 1;
    }
    return rc;
}
