#ifndef WDEVREPORTNETDNS_H
#define WDEVREPORTNETDNS_H

#include "reports/common/treportrows.h"
#include "reports/common/wdevreportpage.h"

class QLabel;
class WGraphicsLed;

// Command 8: the DNS client: server, active IP connections and the cached
// names (up to 12).
class WDevReportNetDns : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportNetDns(QWidget *tabs, int mode);

    void setReport(QByteArray &payload) override;

    QString serverText() const;
    const WGraphicsLed *lamps() const { return leds; }
    const TReportRows &table() const { return rows; }

private:
    QWidget *upper;
    QWidget *tableGrid;
    TReportRows rows;
    QLabel *server;
    WGraphicsLed *leds;
};

#endif // WDEVREPORTNETDNS_H
