#ifndef FITAREA_H
#define FITAREA_H

// The main window as a user has it, for the tests of the document-area
// windows' sizes: shown at a given size, in an access mode, with a request
// log in the place of its link.

#include "tests/reports/reporttest.h"

#include "app/tz740.h"
#include "app/wwinsub.h"
#include "source/accessmode.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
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

} // namespace fitarea

#endif // FITAREA_H
