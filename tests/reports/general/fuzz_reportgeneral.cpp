// Arbitrary bytes through every general, USB, XNL and XCMP record reader and
// the texts made from what it read. Byte 0 picks the record; the rest is the
// payload.
#include "reports/general/treportgeneral.h"
#include "reports/usb/treportusb.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is nothing to pick a reader by. A single byte is enough: it
    // leaves an empty payload, which the readers must take as well.
    if (size == 0)
        return 0;
    const QByteArray payload(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QStringList units = {"h", "m", "s"};
    // Collects the texts so that the formatting functions really run on what was read; their
    // content is not checked.
    QString sink;
    // Remainders 5 and 6 share the default branch, so XCMP gets three seventh...
    switch (data[0] % 7) {
    case 0: {
        TReportGeneralSys s;
        if (readGeneralSys(payload, s)) {
            sink += clockMhzText(s.clock) + bcdTimeText(s.time, units) + bcdDateText(s.days, units);
            const int load = cpuLoadPercent(s.idle, s.busy);
            if (load < 0 || load > 100)
                __builtin_trap();
        }
        break;
    }
    case 1: {
        TReportGeneralTask t;
        if (readGeneralTask(payload, t)) {
            // There may be neither more entries than the record states nor more than fit after its
            // 2-byte count. A trap ends the process, which makes the fuzzer keep the input.
            if (t.entries.size() > t.count || 2 + t.entries.size() * GeneralTaskEntrySize > payload.size())
                __builtin_trap();
            for (const TTaskEntry &e : t.entries)
                sink += e.name + QString::number(e.stackSize - e.reserve);
        }
        break;
    }
    case 2: {
        TReportGeneralDev d;
        if (readGeneralDev(payload, d))
            sink += volt412Text(d.v50) + temp88Text(d.temperature);
        TReportGeneralEth e;
        if (readGeneralEth(payload, e))
            sink += QString::number(e.rxFrames);
        // Each reader takes a payload exactly when it holds the whole record.
        TReportHdlc h;
        if (readHdlc(payload, h) != (payload.size() >= GeneralHdlcSize))
            __builtin_trap();
        TReportGeneralPhy p;
        if (readGeneralPhy(payload, p) != (payload.size() >= GeneralPhySize))
            __builtin_trap();
        sink += QString::number(h.txSize) + QString::number(p.carrierErrors);
        break;
    }
    case 3: {
        QVector<quint32> v;
        // A successful read must fill the whole table, one counter for each pair of channel and
        // event.
        if (readUsbOtg(payload, v) && v.size() != UsbOtgChannels * UsbOtgEvents)
            __builtin_trap();
        TReportUsbRndis r;
        if (readUsbRndis(payload, r))
            sink += rndisMacText(r.mac) + rndisSpeedText(r.speed);
        break;
    }
    case 4: {
        TReportUsbXnl x;
        if (readUsbXnl(payload, x))
            sink += xnlVersionText(x.version) + xnlAddressText(x.address);
        break;
    }
    default: {
        TReportUsbXcmp x;
        if (readUsbXcmp(payload, x)) {
            // The entries are bounded twice, by the fixed table size and by the count in the
            // record; the smaller of the two wins.
            if (x.entries.size() > UsbXcmpEntries || quint32(x.entries.size()) > x.count)
                __builtin_trap();
            sink += xcmpVersionText(x.version);
        }
        break;
    }
    }
    Q_UNUSED(sink);
    return 0;
}
