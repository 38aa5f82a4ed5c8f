#ifndef TREPORTUSB_H
#define TREPORTUSB_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Records of a radio port's USB host driver (module 22) and of the radio's
// XNL and XCMP state (module 21, commands 2 and 3), read field by field from
// the little-endian payload. Each reader returns false, leaving `out` alone,
// when the payload is shorter than the record; it reads only the record's
// bytes of a longer one.

enum {
    UsbOtgChannels = 5,
    UsbOtgEvents = 10,
    UsbOtgSize = UsbOtgChannels * UsbOtgEvents * 4, // 200
    UsbCdcCounters = 12,
    UsbCdcSize = UsbCdcCounters * 4,                // 48
    UsbRndisSize = 32,
    UsbXnlSize = 32,
    UsbXcmpSize = 48,
    UsbXcmpEntries = 16
};

// OTG host channel events (command 1): counter of event e on channel c at
// index c * UsbOtgEvents + e.
bool readUsbOtg(const QByteArray &payload, QVector<quint32> &out);

// RNDIS driver (command 3).
struct TReportUsbRndis
{
    quint32 packetSize = 0, frameSize = 0, blockSize = 0;
    quint32 speed = 0;       // units of 100 bit/s
    quint16 state = 0;       // 0-14
    QByteArray mac;          // 6 bytes
    quint16 rxSize = 0, rxUsed = 0, txSize = 0, txUsed = 0;
};
bool readUsbRndis(const QByteArray &payload, TReportUsbRndis &out);
// Link speed in bit/s, as the 32-bit product the driver's unit gives.
QString rndisSpeedText(quint32 speed);
// Six MAC bytes as upper-case hex pairs joined by ':'.
QString rndisMacText(const QByteArray &six);

// XNL link (module 21, command 2).
struct TReportUsbXnl
{
    quint8 state = 0;
    quint16 version = 0;
    quint16 address = 0;
    quint32 txdSize = 0, txdUsed = 0;
    quint32 rxErrors = 0, ackErrors = 0, retries = 0;
};
bool readUsbXnl(const QByteArray &payload, TReportUsbXnl &out);
// Major (high byte) and minor (low byte) joined by ".".
QString xnlVersionText(quint16 version);
// "0x" and at least four upper-case hex digits.
QString xnlAddressText(quint16 address);

// XCMP state (module 21, command 3).
struct TXcmpEntry
{
    quint8 number = 0;
    quint8 id = 0;
    bool on = false;
};
struct TReportUsbXcmp
{
    quint8 version[4] = {0, 0, 0, 0};
    quint8 state = 0;
    quint32 count = 0;            // as announced
    QVector<TXcmpEntry> entries;  // the first min(count, UsbXcmpEntries)
};
bool readUsbXcmp(const QByteArray &payload, TReportUsbXcmp &out);
// The four version bytes in decimal joined by ".".
QString xcmpVersionText(const quint8 version[4]);

#endif // TREPORTUSB_H
