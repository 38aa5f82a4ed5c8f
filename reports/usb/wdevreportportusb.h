#ifndef WDEVREPORTPORTUSB_H
#define WDEVREPORTPORTUSB_H

#include "reports/common/wdevreportpage.h"
#include "reports/usb/treportusb.h"

#include <QVector>

class QLabel;
class QProgressBar;

// Pages of a radio port's USB host driver (module 22) for the port window.

// Command 1, tab "OTG": ten event counters of each of the five host
// channels, one column per channel.
class WDevReportPortUsbOtg : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportPortUsbOtg(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;
    QString counterText(int channel, int event) const;

private:
    static void addEventRow(QWidget *grid, const QString &caption, const QVector<QWidget *> &cells);

    QLabel *labels[UsbOtgChannels][UsbOtgEvents];
};

// Command 2, tab "CDC": three transaction counters of each of the control,
// interrupt, data receive and data transmit channels.
class WDevReportPortUsbCdc : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportPortUsbCdc(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;
    // Counter `field` (0-11, record order).
    QString valueOf(int field) const;

private:
    QVector<QLabel *> labels;
};

// Command 3, tab "RNDIS": the driver's state, sizes, speed, MAC address and
// buffer loads.
class WDevReportPortUsbRndis : public WDevReportPage
{
    Q_OBJECT

public:
    enum Row { State, Packet, Block, Frame, Speed, Mac, Rows };

    WDevReportPortUsbRndis(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;
    QString valueOf(Row row) const;
    int rxLoad() const;
    int txLoad() const;

private:
    QLabel *labels[Rows];
    QProgressBar *rxBar;
    QProgressBar *txBar;
};

// The page of a port window's USB, XNL or XCMP record: module 22 commands
// 1-3, module 21 commands 2 and 3; null for any other. Made with `tabs` as
// its parent.
TReportView *newPortUsbPage(quint8 code, quint8 command, QWidget *tabs, int mode);

#endif // WDEVREPORTPORTUSB_H
