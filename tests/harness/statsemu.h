#ifndef STATSEMU_H
#define STATSEMU_H

// Statistics windows against the controller emulator: the link they poll
// through, the requests the emulator logs and the tabs a window shows.

#include "tests/harness/emulink.h"
#include "tests/harness/windowharness.h"

#include "reports/common/wreportpoll.h"
#include "source/accessmode.h"

#include <QObject>
#include <QStringList>
#include <QTabWidget>

namespace harness {

// The tab titles of a statistics window, left to right.
inline QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

// The emulator and the link to it for one test function: a test starts it
// with connectLink() and its cleanup() calls stopLink().
class StatsEmu
{
public:
    bool connectLink(int mode = ModeService, const QStringList &emuArgs = QStringList())
    {
        if (!el.start(mode, emuArgs))
            return false;
        link = el.link;
        return true;
    }
    void stopLink()
    {
        link = nullptr;
        el.stop();
    }
    // The next `n` statistics requests the emulator logged.
    QStringList nextRequests(int n)
    {
        QStringList out;
        QString line;
        while (out.size() < n && emu.waitLine(QStringLiteral("stats "), StateWaitMs, &line))
            out << line;
        return out;
    }

    EmuLink el;
    EmuProcess &emu = el.emu;
    TLink *link = nullptr;
};

// The base of a test class for statistics windows against the emulator: the
// application is set up once, and every test function ends with the link
// and the emulator gone.
class StatsEmuTest : public QObject, public StatsEmu
{
    Q_OBJECT

private slots:
    void initTestCase() { initApp(); }
    void cleanup() { stopLink(); }
};

} // namespace harness

#endif // STATSEMU_H
