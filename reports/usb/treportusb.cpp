/*
 * Turns raw USB, XNL and XCMP payloads into plain values and formats some of them as text. The
 * struct readers test the payload length before they write to the output, then pick fields at
 * fixed byte offsets and skip the bytes between them. The text helpers keep no state and work on
 * values that the readers have filled in.
 */
#include "reports/usb/treportusb.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"

bool readUsbOtg(const QByteArray &payload, QVector<quint32> &out)
{
    return readCounters(payload, UsbOtgChannels * UsbOtgEvents, out);
}

bool readUsbRndis(const QByteArray &payload, TReportUsbRndis &out)
{
    if (payload.size() < UsbRndisSize)
        return false;
    TRecordReader r(payload);
    out.packetSize = r.u32(0);
    out.frameSize = r.u32(4);
    out.blockSize = r.u32(8);
    out.speed = r.u32(12);
    out.state = r.u16(16);
    out.mac = r.bytes(18, 6);
    out.rxSize = r.u16(24);
    out.rxUsed = r.u16(26);
    out.txSize = r.u16(28);
    out.txUsed = r.u16(30);
    return true;
}

QString rndisSpeedText(quint32 speed)
{
    // The product wraps at 32 bits: 1000000 gives 100000000, while 42949673 gives 4.
    return QString::number(quint32(speed * 100u));
}

QString rndisMacText(const QByteArray &six)
{
    return macText(six).toUpper();
}

bool readUsbXnl(const QByteArray &payload, TReportUsbXnl &out)
{
    if (payload.size() < UsbXnlSize)
        return false;
    TRecordReader r(payload);
    out.state = r.u8(0);
    out.version = r.u16(6);
    out.address = r.u16(8);
    out.txdSize = r.u32(12);
    out.txdUsed = r.u32(16);
    out.rxErrors = r.u32(20);
    out.ackErrors = r.u32(24);
    out.retries = r.u32(28);
    return true;
}

QString xnlVersionText(quint16 version)
{
    // Neither part is padded, so 0x010A reads "1.10".
    return QStringLiteral("%1.%2").arg(version >> 8).arg(version & 0xFF);
}

QString xnlAddressText(quint16 address)
{
    // Only the digits pass through toUpper(), which keeps the prefix's x small: 0x1A gives
    // "0x001A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

bool readUsbXcmp(const QByteArray &payload, TReportUsbXcmp &out)
{
    if (payload.size() < UsbXcmpSize)
        return false;
    TRecordReader r(payload);
    for (int i = 0; i < 4; ++i)
        out.version[i] = r.u8(i);
    out.state = r.u8(4);
    out.count = r.u32(8);
    const quint32 mask = r.u32(12);
    // Clamped while still unsigned, so a huge count can't turn negative as an int. With 16 entries
    // the last byte read is 47, the end of the record.
    const int n = int(qMin<quint32>(out.count, UsbXcmpEntries));
    out.entries.resize(n);
    for (int i = 0; i < n; ++i) {
        out.entries[i].number = r.u8(16 + 2 * i);
        out.entries[i].id = r.u8(17 + 2 * i);
        // Bit i belongs to entry i: mask 5 switches on entries 0 and 2.
        out.entries[i].on = (mask >> i) & 1u;
    }
    return true;
}

QString xcmpVersionText(const quint8 version[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}
