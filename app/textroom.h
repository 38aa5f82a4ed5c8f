#ifndef TEXTROOM_H
#define TEXTROOM_H

#include <QVariant>

class QGroupBox;
class QObject;
class QLabel;
class QLineEdit;
class QString;
class QRect;
class QStyleOptionGroupBox;
class QWidget;

// Gives every text of a shown window the room it needs to be read whole, and
// every part of it the room its layout needs.
//
// Windows are laid out in fixed pixel sizes; with a font wider than the one
// they were drawn for, a label, a button, a check or radio box, a group box
// title, a combo box item, or the text of a line edit or spin box (a masked
// edit: every place of its mask) may come out cut. This widens each such
// widget by exactly what its text lacks, then every enclosing widget (grids,
// pages, tab widgets, the window itself) by what its layout now needs. Where
// a layout holds more than its widget may take (rows that came with a
// choice, a page taller than its tab widget's room), the widget and the
// window grow by what they lack, in width and in height. Sizes where
// everything fits stay as they are. Every page of every tab widget is
// visited (the tab widgets' own signals stay silent), and the page shown
// before is shown again.
//
// Call it on a visible window after its contents are built. Hidden widgets
// are not looked at.
void fitTextRoom(QWidget *top);

// After the contents of a window changed (rows that come and go, combo box
// items added, another tab page shown): fits what the document-area window
// holding `inside` shows, once the event loop runs. Nothing while that window
// is hidden; showing it fits it whole.
void refitTextRoom(QWidget *inside);

// The room a line edit (a spin box's own one included) draws its text in.
QRect lineEditTextRect(const QLineEdit *e);
// Width a group box gives its title: the style's label room, cut at the
// box's right edge.
// The text of a label as the user reads it (rich text without its tags).
QString labelPlainText(const QLabel *l);
int groupTitleRoom(const QGroupBox *g);
// The style option a group box draws its frame, title and check box with.
QStyleOptionGroupBox groupTitleOption(const QGroupBox *g);

// The room a caption keeps from its value, and a control from its
// neighbour: one character ("x") of `w`'s font.
int textGap(const QWidget *w);

// A mark set on `o` at run time (setProperty), or an invalid value. Asked
// by name alone, QObject::property first looks through every declared
// property of the class, which over the hundreds of widgets of a window
// costs more than the whole fit.
QVariant markOf(const QObject *o, const char *name);

// Marks `w` (built with a fixed width for its window's own width: a button
// row, a separator) to widen by as much as its window is widened beyond the
// width it was built with. Call after `w` has its width.
void followWindowWidth(QWidget *w);
// Widens what `top` holds marked so by as much as `top`'s fit widened it
// (within the view of a scrolling part). Outside a scrolling part, that is
// the most it takes: where the window is narrower, it is as wide as the
// window lets it be, down to its own least width (followerLeast).
void followWindowWidths(QWidget *top);
// The least width of a widget of `top` marked by followWindowWidth: what
// its layout needs at the least (a button row: its buttons side by side), 0
// without one; -1 inside a scrolling part, where it keeps its width.
int followerLeast(const QWidget *w, const QWidget *top);

#endif // TEXTROOM_H
