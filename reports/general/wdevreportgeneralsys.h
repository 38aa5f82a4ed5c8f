#ifndef WDEVREPORTGENERALSYS_H
#define WDEVREPORTGENERALSYS_H

#include "reports/general/treportgeneral.h"
#include "reports/general/wdevreportgeneralpage.h"

class WGraphicsLed;

// Tab "Система" (command 3): processor clock, load and running time, and the
// three memory regions. The full service mode adds each region's size and
// use in bytes.
class WDevReportGeneralSys : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralSys(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

private:
    QLabel *clockLabel;
    QLabel *daysLabel;
    QLabel *timeLabel;
    QProgressBar *cpuBar;
    QLabel *memLabels[GeneralMemRegions];
    QProgressBar *memBars[GeneralMemRegions];
    WGraphicsLed *lamps;
};

#endif // WDEVREPORTGENERALSYS_H
