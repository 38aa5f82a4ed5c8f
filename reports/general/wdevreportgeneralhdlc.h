#ifndef WDEVREPORTGENERALHDLC_H
#define WDEVREPORTGENERALHDLC_H

#include "reports/general/wdevreportgeneralpage.h"

// Tab "HDLC": the counters of a serial HDLC link, the controller's own
// (command 6) or the terminal's (its link thread's serial counters), in
// the same 36-byte layout.
class WDevReportGeneralHdlc : public WDevReportGeneralPage
{
    Q_OBJECT

public:
    WDevReportGeneralHdlc(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

private:
    QLabel *txBytes;
    QLabel *txErrors;
    QProgressBar *txBar;
    QLabel *rxBytes;
    QLabel *rxErrors;
    QLabel *rxBlocked;
    QProgressBar *rxBar;
};

#endif // WDEVREPORTGENERALHDLC_H
