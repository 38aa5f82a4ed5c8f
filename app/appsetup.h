#ifndef APPSETUP_H
#define APPSETUP_H

class QApplication;

// What the start function prepares on the application object before the
// main window exists: how the memory allocator gives memory back, style,
// Qt's own Russian texts, the text codec and the application font. The tests
// that look at the windows as the user sees them call it too.
void setupApplication(QApplication &app);

#endif // APPSETUP_H
