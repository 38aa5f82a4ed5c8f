#ifndef HARNESS_TASKPORT_H
#define HARNESS_TASKPORT_H

// The emulated controller as the device task tests use it: its replies are
// held until the test hands them over, its flash is 64 KiB and ready again
// at once after an erase or a program (busy only as the knobs say).

#include "device/wdevtask.h"
#include "tests/harness/emuport.h"

#include <QObject>
#include <QStringList>

namespace harness {

inline void prepareForTasks(EmuPort &port)
{
    port.hold = true;
    port.setKnob(QStringLiteral("flash-size"), QStringLiteral("65536"));
    port.setKnob(QStringLiteral("erase-ms"), QStringLiteral("0"));
    port.setKnob(QStringLiteral("program-ms"), QStringLiteral("0"));
}

// Hands the replies to the task, letting its timers run, until it has
// finished (or the time runs out).
inline bool runTask(EmuPort &port, WDevTask *task, int ms = StateWaitMs)
{
    return port.run([task] { return task->isFinished(); }, ms);
}

// Collects the log lines of a task window.
class LogSink : public QObject
{
    Q_OBJECT
public:
    QStringList lines;
public slots:
    void add(QString text) { lines.append(text); }
};

} // namespace harness

#endif // HARNESS_TASKPORT_H
