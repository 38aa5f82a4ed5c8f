#ifndef WDEVREPORTPORTMODES_H
#define WDEVREPORTPORTMODES_H

#include "reports/port/wdevreportportpage.h"

class QLabel;
class QProgressBar;
class WGraphicsLed;

// The port record pages, one per port mode; each shows the head and its
// mode's record (tab "Общая").

// Mode 2: DM radio.
class WDevReportPortDm : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortDm(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    WGraphicsLed *radioPtt;
    WGraphicsLed *signalLeds;
};

// Mode 7: radio on the port's IO lines.
class WDevReportPortSm : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortSm(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    WGraphicsLed *signalLeds;
    WGraphicsLed *contacts;
};

// Mode 0: APX radio; its first section is its own.
class WDevReportPortApx : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortApx(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    WGraphicsLed *terminals;     // no field lights it
    WGraphicsLed *terminalPtt;
    WGraphicsLed *signalLeds;
    WGraphicsLed *contacts;
};

// Modes 1 (audio transit) and 127 (test).
class WDevReportPortAud : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortAud(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    WGraphicsLed *vox;
};

// Every mode without a page of its own (8, off): the title only.
class WDevReportPortOff : public WDevReportPage
{
    Q_OBJECT
public:
    WDevReportPortOff(QWidget *tabs, int mode);
    void setReport(QByteArray &payload) override;
};

// Mode 3: GM control panel.
class WDevReportPortGmp : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortGmp(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    QLabel *panelState;
    QLabel *panelModel;
    WGraphicsLed *signalLeds;
    WGraphicsLed *hook;
    QProgressBar *txBar;
    QLabel *rxErrors;
    QLabel *retries;
};

// Mode 4: GM radio (transmitter).
class WDevReportPortGmr : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortGmr(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    QLabel *radioState;
    WGraphicsLed *radioPtt;
    WGraphicsLed *signalLeds;
    QProgressBar *txBar;
    QLabel *rxErrors;
    QLabel *retries;
    WGraphicsLed *vddLed;
};

// Mode 5: handset terminal.
class WDevReportPortMic : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortMic(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    WGraphicsLed *signalLeds;
    WGraphicsLed *hook;
    WGraphicsLed *contacts;
};

// Mode 6: repeater.
class WDevReportPortRep : public WDevReportPortPage
{
    Q_OBJECT
public:
    WDevReportPortRep(QWidget *tabs, int mode);

protected:
    void showRecord(const QByteArray &record) override;

private:
    QLabel *pttTimer;
    WGraphicsLed *signalLeds;
    WGraphicsLed *contacts;
};

// The page of a port record for the port mode code (low byte of the mode word).
WDevReportPage *newPortModePage(quint8 portMode, QWidget *tabs, int mode);

#endif // WDEVREPORTPORTMODES_H
