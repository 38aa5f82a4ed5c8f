#ifndef WSETTINGSWARN_H
#define WSETTINGSWARN_H

#include <functional>

class QMessageBox;
class QWidget;

// The warning of a settings window whose page refused a value: a box titled
// with the window's title, "Недопустимое значение параметров", one OK button.
void warnInvalidParams(QWidget *window);

// With a hook set the box is handed to it instead of being run modally (tests
// record the warning this way); nullptr restores the modal box.
using SettingsWarnHook = std::function<void(QMessageBox *box)>;
void setSettingsWarnHook(SettingsWarnHook hook);

#endif // WSETTINGSWARN_H
