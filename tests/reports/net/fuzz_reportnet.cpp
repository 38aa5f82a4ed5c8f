// Arbitrary bytes through every network record reader and the texts made
// from what it read. Byte 0 picks the record; the rest is the payload.
#include "reports/common/treportfmt.h"
#include "reports/common/treportreply.h"
#include "reports/net/treportnet.h"

#include <cstddef>
#include <cstdint>

// Each input goes to one record reader, and fields read successfully are turned into text so the
// formatters run on arbitrary values too. There is no expected output: a run fails by crashing or
// by reaching a trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // An input of one byte gives an empty payload, so the readers meet that case too.
    const QByteArray payload(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    QString sink;
    switch (data[0] % 6) {
    case 0: {
        QVector<quint32> v;
        for (int n : {int(NetStatCounters), int(NetMacCounters), int(NetIpCounters)})
            if (readCounters(payload, n, v))
                sink += QString::number(v.last());
        break;
    }
    case 1: {
        TReportNetArp arp;
        if (readArp(payload, arp)) {
            // Entries start after one leading byte, so n of them need 1 + n * ArpEntrySize bytes.
            // More than that means the reader took entries the payload does not hold.
            if (arp.entries.size() > ArpRows || 1 + arp.entries.size() * ArpEntrySize > payload.size())
                __builtin_trap();
            for (const TArpEntry &e : arp.entries)
                sink += ipText(e.ip) + macText(e.mac) + QString::number(e.time);
        }
        break;
    }
    case 2: {
        TReportNetDhcp d;
        if (readDhcp(payload, d))
            sink += ipText(d.address) + dhcpStateText(d.state);
        break;
    }
    case 3: {
        TReportNetDns d;
        if (readDns(payload, d))
            for (const TDnsEntry &e : d.entries)
                sink += e.name + endpointText(e.ip, e.timer);
        break;
    }
    case 4: {
        TReportReply r;
        if (takeReportReply(payload, r) && r.payload.size() > r.header.replyLen)
            __builtin_trap();
        break;
    }
    default: {
        TRecordReader r(payload);
        // Offsets run from -2 to size + 1, so reads begin before, inside and past the payload; an
        // empty one still gets -2 to 1.
        for (int at = -2; at < payload.size() + 2; ++at)
            sink += QString::number(r.u64(at) ^ r.u32(at) ^ r.u16(at) ^ r.u8(at));
        sink += fixedText(fixed1616Ms(r.u32(0)), 2) + QString::number(barPercent(r.u64(0), r.u64(8)));
        break;
    }
    }
    Q_UNUSED(sink);
    return 0;
}
