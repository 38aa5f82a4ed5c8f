#ifndef TEXTROOM_H
#define TEXTROOM_H

class QWidget;

// Gives every text of a shown window the room it needs to be read whole.
//
// Windows are laid out in fixed pixel sizes; with a font wider than the one
// they were drawn for, a label, a button, a check or radio box, a group box
// title or a combo box item may come out cut. This widens each such widget by
// exactly what its text lacks, then every enclosing widget (grids, pages, tab
// widgets, the window itself) by what its layout now needs. Widths where the
// text fits stay as they are; heights never change. Every page of every tab
// widget is visited (the tab widgets' own signals stay silent), and the page
// shown before is shown again.
//
// Call it on a visible window after its contents are built; it may be called
// again after the contents change. Hidden widgets are not looked at.
void fitTextRoom(QWidget *top);

#endif // TEXTROOM_H
