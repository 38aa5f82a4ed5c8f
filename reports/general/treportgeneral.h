#ifndef TREPORTGENERAL_H
#define TREPORTGENERAL_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// Records of the controller's general state (module 2) and of a serial HDLC
// link, read field by field from the little-endian payload. Each reader
// returns false, leaving `out` alone, when the payload is shorter than the
// record; it reads only the record's bytes of a longer one.

enum {
    GeneralSysSize = 52,
    GeneralTaskEntrySize = 20,
    GeneralTaskNameSize = 12,
    GeneralDevSize = 24,
    GeneralEthSize = 44,
    GeneralPhySize = 12,
    GeneralHdlcSize = 36,
    GeneralMemRegions = 3
};

// Processor and memory (command 3).
struct TReportGeneralSys
{
    quint32 clock = 0;             // Hz
    quint32 idle = 0, busy = 0;    // load counters
    quint32 time = 0;              // running time of day, packed BCD
    quint32 days = 0;              // running days, packed BCD
    quint32 used[GeneralMemRegions] = {};
    quint32 size[GeneralMemRegions] = {};
    quint8 memStatus = 0;          // bit n: region n + 1
};
bool readGeneralSys(const QByteArray &payload, TReportGeneralSys &out);
// Hz as MHz with two decimals ("480.00").
QString clockMhzText(quint32 hz);
// Processor load in percent: busy share of idle + busy, truncated; 0 when
// both are 0 (an idle count of 0 with work done is a full load).
int cpuLoadPercent(quint32 idle, quint32 busy);
// Packed BCD time (hours, minutes, seconds) and date (years, months, days):
// tens and units of each part in decimal, each followed by its unit word
// (three words, largest part first).
QString bcdTimeText(quint32 v, const QStringList &units);
QString bcdDateText(quint32 v, const QStringList &units);

// Task table (command 4).
struct TTaskEntry
{
    QString name;                  // UTF-8 up to the first zero byte
    quint32 stackSize = 0;
    quint32 reserve = 0;           // part of the stack not in use
};
struct TReportGeneralTask
{
    quint16 count = 0;             // as announced
    QVector<TTaskEntry> entries;   // the announced entries the payload holds whole
};
bool readGeneralTask(const QByteArray &payload, TReportGeneralTask &out);

// Sensors (command 5).
struct TReportGeneralDev
{
    quint16 state = 0;
    quint16 v50 = 0, v18 = 0, v33 = 0, vBoard = 0, vBackup = 0, vRef = 0; // 4.12 volts
    qint16 temperature = 0;        // 8.8 degrees Celsius
};
bool readGeneralDev(const QByteArray &payload, TReportGeneralDev &out);
// A 4.12 fixed-point voltage with two decimals ("5.00").
QString volt412Text(quint16 v);
// An 8.8 fixed-point temperature with one decimal ("26.5", "-1.0").
QString temp88Text(qint16 v);

// Ethernet (command 8).
struct TReportGeneralEth
{
    quint32 flags = 0;             // bit 0 link up, bit 1 100 Mbit/s, bit 2 full duplex
    quint32 singleCollisions = 0, multiCollisions = 0, txFrames = 0;
    quint32 txUsed = 0, txSize = 0;
    quint32 crcErrors = 0, alignErrors = 0, rxFrames = 0;
    quint32 rxUsed = 0, rxSize = 0;
};
bool readGeneralEth(const QByteArray &payload, TReportGeneralEth &out);

// PHY (command 10).
struct TReportGeneralPhy
{
    quint32 links = 0;             // connection counter
    quint32 rxErrors = 0;
    quint32 carrierErrors = 0;     // carrier-sense errors
};
bool readGeneralPhy(const QByteArray &payload, TReportGeneralPhy &out);

// HDLC link counters (command 6); the terminal's own serial link answers in
// the same layout.
struct TReportHdlc
{
    quint32 txBytes = 0, txErrors = 0;
    quint32 rxBytes = 0, rxErrors = 0, rxBlocked = 0;
    quint32 rxUsed = 0, rxSize = 0;   // receive buffer
    quint32 txUsed = 0, txSize = 0;   // send buffer
};
bool readHdlc(const QByteArray &payload, TReportHdlc &out);

#endif // TREPORTGENERAL_H
