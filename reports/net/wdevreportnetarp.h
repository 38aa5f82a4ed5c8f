#ifndef WDEVREPORTNETARP_H
#define WDEVREPORTNETARP_H

#include "reports/common/treportrows.h"
#include "reports/common/wdevreportpage.h"

// Command 3: the ARP cache, up to 24 entries of address, MAC and time left.
class WDevReportNetArp : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportNetArp(QWidget *tabs, int mode);

    void setReport(QByteArray &payload) override;
    const TReportRows &table() const { return rows; }

private:
    QWidget *grid;
    TReportRows rows;
};

#endif // WDEVREPORTNETARP_H
