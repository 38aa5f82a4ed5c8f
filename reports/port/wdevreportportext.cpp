#include "reports/port/wdevreportportext.h"

TReportView *newPortExtraPage(quint8 code, quint8 command, QWidget *tabs, int mode)
{
    Q_UNUSED(code);
    Q_UNUSED(command);
    Q_UNUSED(tabs);
    Q_UNUSED(mode);
    return nullptr;
}
