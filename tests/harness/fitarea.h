#ifndef FITAREA_H
#define FITAREA_H

// The main window as a user has it, for the tests of the document-area
// windows' sizes: shown at a given size, in an access mode, with a request
// log in the place of its link.

#include "tests/reports/reporttest.h"

#include "app/tz740.h"
#include "app/wwinsub.h"
#include "source/accessmode.h"

#include <QAction>
#include <QComboBox>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QRect>
#include <QSize>
#include <QString>

namespace fitarea {

// Lets posted events (layout requests, queued fits) run.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString sizeText(const QSize &s)
{
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

struct MainArea
{
    explicit MainArea(int mode, const QSize &size = QSize(1100, 800))
    {
        main.setLinkPort(&log);
        main.resize(size);
        main.show();
        main.newConfig();
        if (mode != ModeUser)
            main.setMode(mode);
        settle();
    }
    WWinSub *open(int id)
    {
        main.slWinOpen(id);
        settle();
        return main.window(id);
    }
    QMdiArea *area() const { return main.documentArea(); }
    // The room the area gives its windows.
    QRect room() const { return area()->viewport()->rect(); }
    // Moves `w` to the right edge of the document area, as the area places a
    // window opened next to another.
    void toRightEdge(QWidget *w)
    {
        w->move(area()->viewport()->width() - w->width(), 0);
        settle();
    }

    RequestLog log;
    TZ740 main;
};

// Chooses item `i` of a combo box as the user does, and lets the window
// settle.
inline void choose(QComboBox *combo, int i)
{
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    settle();
}

// Records for a statistics window: empty tables, then longer ones.
inline QByteArray zeros() { return QByteArray(1600, '\0'); }
inline QByteArray ones() { return QByteArray(1600, '\xFF'); }

// One poll of `w` answered with `record` (a port window is told `portMode`).
inline void reply(MainArea &m, WReportPoll *w, const QByteArray &record, quint8 portMode = 0)
{
    const int kind = winIdKind(w->property("z740TestId").toInt());
    answerTick(w, kind, pollTick(m.log, w), record, portMode);
    settle();
}

inline WReportPoll *openStats(MainArea &m, int id)
{
    WReportPoll *w = qobject_cast<WReportPoll *>(m.open(id));
    if (w)
        w->setProperty("z740TestId", id);
    return w;
}

// Drags the bottom right corner of `w` by `by`, as the user does with the
// mouse.
inline void dragCorner(QWidget *w, const QPoint &by)
{
    const QPoint from(w->width() - 2, w->height() - 2);
    const QPoint to = from + by;
    // The pointer comes over the corner first, which the window takes for
    // the place to resize from.
    QMouseEvent over(QEvent::MouseMove, from, w->mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &over);
    QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + by * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(from) + by * step / 4, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(from) + by, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    settle();
}


// The main window's "Окно" action `name` ("tileAct", "cascadeAct"), as the
// user chooses it.
inline bool arrange(MainArea &m, const char *name)
{
    QAction *act = m.main.findChild<QAction *>(QString::fromLatin1(name));
    if (!act)
        return false;
    act->trigger();
    settle();
    return true;
}

} // namespace fitarea

#endif // FITAREA_H
