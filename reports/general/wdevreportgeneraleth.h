#ifndef WDEVREPORTGENERALETH_H
#define WDEVREPORTGENERALETH_H

#include "reports/general/wdevreportgeneralpage.h"

// Tab "Ethernet" (command 8): link state, speed and duplex, the MAC's frame
// counters and buffer loads.
class WDevReportGeneralEth : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralEth(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

private:
    enum Label { State, Speed, Mode, TxFrames, Single, Multi, RxFrames, Crc, Align, Labels };
    QLabel *labels[Labels];
    QProgressBar *txBar;
    QProgressBar *rxBar;
};

// Tab "PHY" (command 10): the PHY's link and error counters.
class WDevReportGeneralPhy : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralPhy(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

private:
    QLabel *labels[3];
};

#endif // WDEVREPORTGENERALETH_H
