/*
 * Turns raw statistics payloads into records with host-order fields. Each reader checks the length
 * before it touches the output, then picks fields at fixed offsets, so a false result means the
 * output still holds its earlier contents.
 */
#include "reports/net/treportnet.h"

#include "reports/common/treportfmt.h"

bool readCounters(const QByteArray &payload, int count, QVector<quint32> &out)
{
    // A count of 0 passes and gives an empty list.
    if (count < 0 || payload.size() < count * 4)
        return false;
    TRecordReader r(payload);
    out.resize(count);
    for (int i = 0; i < count; ++i)
        out[i] = r.u32(4 * i);
    return true;
}

bool readArp(const QByteArray &payload, TReportNetArp &out)
{
    if (payload.isEmpty())
        return false;
    TRecordReader r(payload);
    out.count = r.u8(0);
    out.entries.clear();
    // Only entries the count announces and the payload holds whole.
    for (int i = 0; i < out.count && i < ArpRows; ++i) {
        // Entries follow the count byte, so entry 1 starts at 13. With a count of 10 and a payload
        // of 30 bytes, entries 0 and 1 fit, entry 2 would end at 37 and stops the loop; the result
        // is still true and count stays 10.
        const int at = 1 + ArpEntrySize * i;
        if (!r.has(at, ArpEntrySize))
            break;
        TArpEntry e;
        e.ip = r.u32(at);
        e.time = r.u16(at + 4);
        e.mac = r.bytes(at + 6, 6);
        out.entries.append(e);
    }
    return true;
}

bool readDhcp(const QByteArray &payload, TReportNetDhcp &out)
{
    if (payload.size() < NetDhcpSize)
        return false;
    TRecordReader r(payload);
    out.address = r.u32(0);
    out.mask = r.u32(4);
    out.gateway = r.u32(8);
    out.dhcpServer = r.u32(12);
    out.dnsServer = r.u32(16);
    out.lease = r.u32(20);
    out.leaseLeft = r.u32(24);
    out.renewal = r.u32(28);
    out.rebinding = r.u32(32);
    out.connections = r.u32(36);
    out.state = r.u8(40);
    return true;
}

QString dhcpStateText(quint8 state)
{
    static const char *const texts[DhcpStates] = {
        "Поиск сервера", "Запрос адреса", "Присвоение адреса", "Аренда адреса", "Продление аренды"};
    // States 0 to 4 index the table; the test keeps larger values from reading past it.
    return state < DhcpStates ? QString::fromUtf8(texts[state]) : QStringLiteral("-");
}

bool readDns(const QByteArray &payload, TReportNetDns &out)
{
    if (payload.size() < NetDnsSize)
        return false;
    TRecordReader r(payload);
    out.server = r.u32(0);
    out.connections = r.u32(4);
    out.count = r.u8(8);
    out.entries.resize(DnsRows);
    for (int i = 0; i < DnsRows; ++i) {
        // The last entry, 11, starts at 320 and ends at 348, the record size, so the one length
        // check above covers all of them.
        const int at = 12 + DnsEntrySize * i;
        TDnsEntry &e = out.entries[i];
        e.ip = r.u32(at);
        e.ttl = r.u32(at + 4);
        e.timer = r.u16(at + 8);
        const QByteArray field = r.bytes(at + 10, DnsNameSize);
        // A name that fills its whole field has no zero byte, and then all 16 bytes are taken.
        const int end = field.indexOf('\0');
        e.name = recordText(QString::fromLatin1(end < 0 ? field : field.left(end)));
    }
    return true;
}
