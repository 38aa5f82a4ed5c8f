#ifndef WDEVREPORTNETCOUNTERS_H
#define WDEVREPORTNETCOUNTERS_H

#include "reports/common/wdevreportpage.h"

#include <QVector>

class QLabel;

// A page of plain 32-bit counters: one grid of titles and rows, each row
// showing one counter of the record in unsigned decimal.
class WDevReportNetCounters : public WDevReportPage
{
    Q_OBJECT

public:
    // A title (field < 0) or a row captioned `text` + ":" showing counter `field`.
    struct Line
    {
        const char *text;
        int field;
    };

    void setReport(QByteArray &payload) override;
    // Text of value row `row`, counting value rows only from the top.
    QString valueOf(int row) const;

protected:
    WDevReportNetCounters(QWidget *tabs, int mode, const QString &name, int fields,
                          const QVector<Line> &lines, bool fixHeight);

private:
    int fields;
    QVector<QLabel *> labels; // by field
    QVector<QLabel *> rowLabels; // in row order
};

// Command 0, TReportNetStat: traffic of the control and audio channels
// ("Приложения").
class WDevReportNetStat : public WDevReportNetCounters
{
    Q_OBJECT
public:
    WDevReportNetStat(QWidget *tabs, int mode);
};

// Command 2, TReportNetMac: Ethernet layer counters ("MAC").
class WDevReportNetMac : public WDevReportNetCounters
{
    Q_OBJECT
public:
    WDevReportNetMac(QWidget *tabs, int mode);
};

// Command 4, TReportNetIp: IP layer counters ("IP").
class WDevReportNetIp : public WDevReportNetCounters
{
    Q_OBJECT
public:
    WDevReportNetIp(QWidget *tabs, int mode);
};

// Command 5, TReportNetSocket: UDP socket counters ("UDP").
class WDevReportNetSocketUdp : public WDevReportNetCounters
{
    Q_OBJECT
public:
    WDevReportNetSocketUdp(QWidget *tabs, int mode);
};

// Command 6, TReportNetSocket: TCP socket counters ("TCP").
class WDevReportNetSocketTcp : public WDevReportNetCounters
{
    Q_OBJECT
public:
    WDevReportNetSocketTcp(QWidget *tabs, int mode);
};

#endif // WDEVREPORTNETCOUNTERS_H
