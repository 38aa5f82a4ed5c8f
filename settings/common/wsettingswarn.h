#ifndef WSETTINGSWARN_H
#define WSETTINGSWARN_H

#include <QtGlobal>

#include <cstring>

class QWidget;

// The warning of a settings window whose page refused a value: a box titled
// with the window's title, "Недопустимое значение параметров", one OK button,
// run modally as a loop of that window (runModalBox).
void warnInvalidParams(QWidget *window);

// Stores a section through a copy: `store` writes the copy and says whether
// every value was accepted; only then is the copy written back, so a refused
// save leaves the section as it was. A null section is refused.
template <int Size, class Store>
bool storeThroughCopy(quint8 *section, Store store)
{
    if (!section)
        return false;
    quint8 copy[Size];
    std::memcpy(copy, section, Size);
    if (!store(copy))
        return false;
    std::memcpy(section, copy, Size);
    return true;
}

#endif // WSETTINGSWARN_H
