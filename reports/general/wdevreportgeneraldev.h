#ifndef WDEVREPORTGENERALDEV_H
#define WDEVREPORTGENERALDEV_H

#include "reports/general/wdevreportgeneralpage.h"

// Tab "Датчики" (command 5): supply and reference voltages and the processor
// temperature; the full service mode adds the controller's state word, the
// backup supply and the board-version voltage.
class WDevReportGeneralDev : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralDev(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

private:
    enum Field { State, V50, V33, V18, VRef, Temp, VBackup, VBoard, Fields };
    QLabel *labels[Fields];
};

#endif // WDEVREPORTGENERALDEV_H
