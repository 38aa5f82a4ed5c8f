#include "app/winfit.h"

#include <QtGlobal>

namespace {
// The size of a window left alone with contents that need `need`: that,
// within the area, where the other direction takes the room of the scroll
// bar that shows where the contents are cut.
QSize ownSize(const QSize &need, const QSize &bars, const QSize &area)
{
    if (!area.isValid())
        return need;
    QSize s = need.boundedTo(area);
    if (s.height() < need.height())
        s.setWidth(qMin(area.width(), need.width() + bars.width()));
    if (s.width() < need.width())
        s.setHeight(qMin(area.height(), need.height() + bars.height()));
    return s;
}
} // namespace

QSize winFitSize(const TWinFit &f)
{
    QSize s = ownSize(f.need, f.bars, f.area);
    if (f.user.isValid()) {
        // What the user took off the size the window had then stays off;
        // what the user added stays until the contents need more.
        const QSize cut = (ownSize(f.userNeed, f.bars, f.area) - f.user).expandedTo(QSize(0, 0));
        s = f.user.expandedTo(s - cut);
        if (f.area.isValid())
            s = s.boundedTo(f.area);
    }
    return s.expandedTo(f.least);
}

QPoint winFitPlace(const QPoint &at, const QSize &size, const QSize &area)
{
    const int x = size.width() <= area.width() ? qBound(0, at.x(), area.width() - size.width()) : 0;
    const int y = size.height() <= area.height() ? qBound(0, at.y(), area.height() - size.height()) : 0;
    return QPoint(x, y);
}
