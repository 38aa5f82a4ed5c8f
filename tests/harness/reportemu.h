#ifndef REPORTEMU_H
#define REPORTEMU_H

// Shared pieces of the statistics windows' tests against the controller
// emulator: the emulator and the real link to it, the statistics requests
// the emulator logs, and a window's tab titles.

#include "reports/common/wreportpoll.h"
#include "source/accessmode.h"
#include "tests/harness/emulink.h"

#include <QStringList>
#include <QTabWidget>

namespace harness {

inline QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

// A statistics request as the emulator logs it.
inline QString pollLine(int module, int kind, int index = 0)
{
    return QStringLiteral("stats %1 %2 %3").arg(module).arg(kind).arg(index);
}

// The fixture's part of a test class: its cleanup calls el.stop().
class ReportEmu
{
protected:
    // The emulator (with `emuArgs`) and the link to it, up, in `mode`.
    bool connectLink(const QStringList &emuArgs = QStringList()) { return el.start(ModeService, emuArgs); }
    bool connectLink(int mode, const QStringList &emuArgs = QStringList()) { return el.start(mode, emuArgs); }

    // The next `n` statistics requests the emulator logged.
    QStringList nextRequests(int n)
    {
        QStringList out;
        QString line;
        while (out.size() < n && emu.waitLine(QStringLiteral("stats "), 10000, &line))
            out << line;
        return out;
    }

    EmuLink el;
    EmuProcess &emu = el.emu;
    TLink *&link = el.link;
};

} // namespace harness

#endif // REPORTEMU_H
