/*
 * Tells the user that a value was refused, in a box whose title stays empty when no window is
 * given.
 */
#include "settings/common/wsettingswarn.h"

#include "app/tmodalscope.h"

#include <QCoreApplication>
#include <QMessageBox>

void warnInvalidParams(QWidget *window)
{
    QMessageBox box(QMessageBox::Warning, window ? window->windowTitle() : QString(),
                    QCoreApplication::translate("WDevPage", "Недопустимое значение параметров"),
                    QMessageBox::Ok, window);
    runModalBox(window, &box);
}
