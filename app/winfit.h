#ifndef WINFIT_H
#define WINFIT_H

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// What a document-area window's size is made of. Every size is the whole
// window's, frame and title bar included.
struct TWinFit
{
    QSize need;     // what the contents ask for to show whole, no scroll bar
    QSize held;     // the most they asked for on their own since the user's last act
    QSize least;    // below this the parts that do not scroll would overlap
    QSize bars;     // the room a vertical (width) and a horizontal (height) scroll bar take
    QSize user;     // the size the user gave; invalid when none
    QSize userNeed; // `need` when the user gave it
    bool userHolds = false; // the user's size holds whatever the contents need (a tile)
    QSize area;     // the room of the document area; invalid outside one
};

// The size of a window: what its contents need, within the area, where the
// other direction takes the room of the scroll bar that shows then. What
// they needed since the user last acted on the window (`held`) counts as
// needed still: a poll may grow a window, it never shrinks it back. Given a
// size by the user, the window keeps it, but grows where its contents come
// to need more than the user left them (what the user took off that size
// stays off); a tile holds whatever they need, they scroll in it. Never
// below `least`. A function of its input alone: the same
// contents, held need, user's size and area give the same size.
QSize winFitSize(const TWinFit &f);

// Where a window of `size` at `at` goes in an area of `area`: inside it
// where it fits, else at the area's left or top edge.
QPoint winFitPlace(const QPoint &at, const QSize &size, const QSize &area);

// "Разместить все": the places of windows whose least sizes are `least`,
// in that order, in an area of `area`. Side by side in rows, as many to a
// row as a square grid has (fewer, or more, where their least sizes need
// it), each row and each window in it as large as its share of the area,
// or its least size and an even share of what the others leave. No two
// overlap where any such rows hold every least size; else each has its
// place in the square grid, at least its least size and inside the area
// where that fits.
QList<QRect> winTile(const QList<QSize> &least, const QSize &area);

#endif // WINFIT_H
