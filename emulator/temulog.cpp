/*
 * Writes events to standard output and traces and errors to standard error, each line flushed at
 * once so that a reader on a pipe gets it without delay. Two switches shared by the whole process
 * gate events and traces; errors are not gated.
 */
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
    // Reached only with events on, so switching events off also removes them from the trace.
    trace(QStringLiteral("event: ") + line);
}

void error(const QString &line)
{
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "z740-emulator: %s\n", text.constData());
    std::fflush(stderr);
}

} // namespace EmuLog

void EmuLog::statsRequest(quint16 module, quint8 kind, quint8 index, const QByteArray &payload)
{
    // Module 17, kind 3, index 0 with payload bytes 0A 0B gives "stats 17 3 0 0a0b".
    QString line = QStringLiteral("stats %1 %2 %3").arg(module).arg(kind).arg(index);
    if (!payload.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(payload.toHex());
    event(line);
}
