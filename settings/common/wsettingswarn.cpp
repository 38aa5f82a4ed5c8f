#include "settings/common/wsettingswarn.h"

#include "app/tmodalscope.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
SettingsWarnHook warnHook;
}

void setSettingsWarnHook(SettingsWarnHook hook)
{
    warnHook = std::move(hook);
}

void warnInvalidParams(QWidget *window)
{
    QMessageBox box(QMessageBox::Warning, window ? window->windowTitle() : QString(),
                    QCoreApplication::translate("WDevPage", "Недопустимое значение параметров"),
                    QMessageBox::Ok, window);
    if (warnHook) {
        warnHook(&box);
    } else {
        TModalScope scope(window);
        box.exec();
    }
}
