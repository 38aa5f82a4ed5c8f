#ifndef WDEVREPORTPORTXNL_H
#define WDEVREPORTPORTXNL_H

#include "reports/common/wdevreportpage.h"

#include <QMap>

class QLabel;
class QProgressBar;
class WGraphicsLed;

// Module 21 command 2, tab "XNL": the XNL link between a radio port and its
// radio.
class WDevReportPortUsbXnl : public WDevReportPage
{
    Q_OBJECT

public:
    enum Row { State, Version, Address, RxErrors, AckErrors, Retries, Rows };

    WDevReportPortUsbXnl(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;
    QString valueOf(Row row) const;
    int txdLoad() const;

private:
    void setState(quint8 state);

    QMap<quint8, QString> states;
    QLabel *labels[Rows];
    QProgressBar *txdBar;
};

// Module 21 command 3, tab "XCMP": the radio's XCMP state, protocol version
// and a table of up to 16 entries (status lamp, identifier, number), one
// column per entry, rebuilt whenever the entry count changes.
class WDevReportPortUsbXcmp : public WDevReportPage
{
    Q_OBJECT

public:
    WDevReportPortUsbXcmp(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;

    QString stateText() const;
    QString versionText() const;
    // Entries of the table shown now (0: no table).
    int shownCount() const { return count; }
    QWidget *table() const { return tableSection; }
    // Entry i's lamp, identifier and number; false / empty without one.
    bool isOn(int i) const;
    QString idText(int i) const;
    QString numberText(int i) const;

private:
    void setState(quint8 state);
    QWidget *createTable(quint8 n);
    void dropTable();

    QMap<quint8, QString> states;
    QLabel *stateLabel;
    QLabel *versionLabel;
    quint8 count = 0;
    QWidget *tableSection = nullptr;
    QMap<quint8, WGraphicsLed *> lamps;
    QMap<quint8, QLabel *> ids;
    QMap<quint8, QLabel *> numbers;
};

#endif // WDEVREPORTPORTXNL_H
