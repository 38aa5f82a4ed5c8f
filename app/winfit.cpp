#include "app/winfit.h"

#include <QtGlobal>

#include <cmath>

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
    QSize s = ownSize(f.need.expandedTo(f.held), f.bars, f.area);
    if (f.user.isValid()) {
        // What the user took off the size the window had then stays off;
        // what the user added stays until the contents need more.
        const QSize cut = (ownSize(f.userNeed, f.bars, f.area) - f.user).expandedTo(QSize(0, 0));
        s = f.userHolds ? f.user : f.user.expandedTo(s - cut);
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

namespace {
// `count` lengths that share `room`, each at least its least: even shares
// where every least fits its share, else each its least and an even share
// of the rest. Empty where the leasts do not fit.
QList<int> shares(const QList<int> &leasts, int room)
{
    const int count = leasts.size();
    int sum = 0;
    int most = 0;
    for (int l : leasts) {
        sum += l;
        most = qMax(most, l);
    }
    if (count == 0 || sum > room)
        return {};
    QList<int> out;
    const bool even = most <= room / count;
    const int spare = (room - sum) / count;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int len = even ? (room - used) / (count - i) : leasts.at(i) + spare;
        if (i == count - 1)
            len = room - used;
        out << len;
        used += len;
    }
    return out;
}

// The windows split into rows of at most `perRow` in order, a row ending
// early where the next one's least width would not fit beside the others.
QList<QList<int>> rowsOf(const QList<QSize> &least, int perRow, int width)
{
    QList<QList<int>> rows;
    int used = 0;
    for (int i = 0; i < least.size(); ++i) {
        const int w = least.at(i).width();
        if (rows.isEmpty() || rows.last().size() >= perRow || used + w > width) {
            rows.append(QList<int>());
            used = 0;
        }
        rows.last() << i;
        used += w;
    }
    return rows;
}

// The places of rows `rows` in `area`; empty where their least sizes do
// not fit.
QList<QRect> placeRows(const QList<QList<int>> &rows, const QList<QSize> &least, const QSize &area)
{
    QList<int> rowLeast;
    for (const QList<int> &row : rows) {
        int h = 0;
        for (int i : row)
            h = qMax(h, least.at(i).height());
        rowLeast << h;
    }
    const QList<int> heights = shares(rowLeast, area.height());
    if (heights.isEmpty())
        return {};
    QVector<QRect> out(least.size());
    int y = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QList<int> widthLeast;
        for (int i : rows.at(r))
            widthLeast << least.at(i).width();
        const QList<int> widths = shares(widthLeast, area.width());
        if (widths.isEmpty())
            return {};
        int x = 0;
        for (int k = 0; k < rows.at(r).size(); ++k) {
            out[rows.at(r).at(k)] = QRect(x, y, widths.at(k), heights.at(r));
            x += widths.at(k);
        }
        y += heights.at(r);
    }
    return out.toList();
}
} // namespace

QList<QRect> winTile(const QList<QSize> &least, const QSize &area)
{
    const int n = least.size();
    if (n == 0 || area.isEmpty())
        return QList<QRect>();
    const int square = qMax(1, int(std::ceil(std::sqrt(double(n)))));
    // The square grid first, then fewer to a row, then more.
    QList<int> tries;
    for (int c = square; c >= 1; --c)
        tries << c;
    for (int c = square + 1; c <= n; ++c)
        tries << c;
    for (int perRow : qAsConst(tries)) {
        const QList<QRect> placed = placeRows(rowsOf(least, perRow, area.width()), least, area);
        if (!placed.isEmpty())
            return placed;
    }
    // No rows hold them all: the square grid, each window at least its
    // least size, inside the area where it fits.
    QList<QRect> out;
    const int rowCount = (n + square - 1) / square;
    for (int i = 0; i < n; ++i) {
        const int col = i % square;
        const int row = i / square;
        const QPoint at(col * area.width() / square, row * area.height() / rowCount);
        const QSize cell((col + 1) * area.width() / square - at.x(), (row + 1) * area.height() / rowCount - at.y());
        const QSize size = cell.expandedTo(least.at(i));
        out << QRect(winFitPlace(at, size, area), size);
    }
    return out;
}
