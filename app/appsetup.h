#if !defined(Z740_SHELL)
#error "app/appsetup.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
#ifndef APPSETUP_H
#define APPSETUP_H

class QApplication;
class QRect;

// What the start function prepares on the application object before the
// main window exists: how the memory allocator gives memory back, style,
// Qt's own Russian texts, the text codec and the application font. The tests
// that look at the windows as the user sees them call it too.
void setupApplication(QApplication &app);

// A window's first geometry (x, y, width, height of its client area) as it
// fits `available`: unchanged where it fits; else as large as it may be
// there, moved inside it.
QRect fitIntoArea(const QRect &geometry, const QRect &available);

#endif // APPSETUP_H
