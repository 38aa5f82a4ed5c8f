#include "emulator/temulog.h"

#include <QDateTime>

#include <cstdio>

namespace {
bool traceEnabled = false;
bool eventsEnabled = true;
}

namespace EmuLog {

void setTrace(bool on)
{
    traceEnabled = on;
}

bool traceOn()
{
    return traceEnabled;
}

void trace(const QString &line)
{
    if (!traceEnabled)
        return;
    const QByteArray text = (QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz ")) + line).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

void setEvents(bool on)
{
    eventsEnabled = on;
}

void event(const QString &line)
{
    if (!eventsEnabled)
        return;
    const QByteArray text = line.toUtf8();
    std::fprintf(stdout, "%s\n", text.constData());
    std::fflush(stdout);
    trace(QStringLiteral("event: ") + line);
}

void error(const QString &line)
{
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "z740-emulator: %s\n", text.constData());
    std::fflush(stderr);
}

} // namespace EmuLog
