#ifndef TEMULOG_H
#define TEMULOG_H

#include <QByteArray>
#include <QString>

// Output of the emulator. Events are single machine-readable lines on
// standard output ("listening 127.0.0.1 30100", "login accepted", ...); the
// trace and errors go to standard error. No credential, login block or
// challenge is ever written.
namespace EmuLog {
void setTrace(bool on);
// Events are on unless turned off (the fuzz target has no reader for them).
void setEvents(bool on);
bool traceOn();
void trace(const QString &line);
void event(const QString &line);
// The event "stats MODULE KIND INDEX [HEX]" of a statistics request.
void statsRequest(quint16 module, quint8 kind, quint8 index, const QByteArray &payload);
void error(const QString &line);
} // namespace EmuLog

#endif // TEMULOG_H
