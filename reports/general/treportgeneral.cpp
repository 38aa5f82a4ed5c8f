/*
 * Turns the payloads of general-state and HDLC replies into plain structs, and the raw numbers in
 * them into display text. Each reader checks the length before it takes fields at fixed offsets,
 * so a refused payload leaves the caller's struct untouched. The text helpers keep no state and
 * take the raw values that the readers store.
 */
#include "reports/general/treportgeneral.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"

bool readGeneralSys(const QByteArray &payload, TReportGeneralSys &out)
{
    if (payload.size() < GeneralSysSize)
        return false;
    TRecordReader r(payload);
    out.clock = r.u32(0);
    out.idle = r.u32(4);
    out.busy = r.u32(8);
    out.time = r.u32(16);
    out.days = r.u32(20);
    // Used and size alternate, eight bytes per region: region 0 sits at 24 and 28, region 2 at 40
    // and 44, so the status byte follows at 48.
    for (int n = 0; n < GeneralMemRegions; ++n) {
        out.used[n] = r.u32(24 + 8 * n);
        out.size[n] = r.u32(28 + 8 * n);
    }
    out.memStatus = r.u8(48);
    return true;
}

QString clockMhzText(quint32 hz)
{
    return fixedText(hz / 1000000.0, 2);
}

int cpuLoadPercent(quint32 idle, quint32 busy)
{
    // The sum is widened to 64 bits because two large 32-bit counters could wrap. Idle 300 and
    // busy 100 give 100 of 400, which is 25.
    return barPercent(busy, quint64(idle) + busy);
}

namespace {

// Parts from the most significant byte down: tens under `tensMask`, units
// in the low nibble.
QString generalBcdText(quint32 v, const quint8 tensMask[3], const QStringList &units)
{
    QString out;
    for (int part = 0; part < 3; ++part) {
        // Shifts are 16, 8 and 0, so the top byte of v is never shown: 0x123456 with the time
        // masks gives 12, 34 and 56. A unit missing from the list adds nothing.
        const int shift = 8 * (2 - part);
        out += QString::number((v >> (shift + 4)) & tensMask[part]);
        out += QString::number((v >> shift) & 0xF);
        out += units.value(part);
    }
    return out;
}

} // namespace

QString bcdTimeText(quint32 v, const QStringList &units)
{
    static const quint8 tens[3] = {0x3, 0x7, 0x7};
    return generalBcdText(v, tens, units);
}

QString bcdDateText(quint32 v, const QStringList &units)
{
    static const quint8 tens[3] = {0xF, 0x1, 0x3};
    return generalBcdText(v, tens, units);
}

bool readGeneralTask(const QByteArray &payload, TReportGeneralTask &out)
{
    if (payload.size() < 2)
        return false;
    TRecordReader r(payload);
    out.count = r.u16(0);
    out.entries.clear();
    // Stops at the announced count or at the first entry cut short: with a count of 3 and 45
    // bytes, entries at 2 and 22 fit, the one at 42 does not.
    for (int i = 0, at = 2; i < out.count && r.has(at, GeneralTaskEntrySize); ++i, at += GeneralTaskEntrySize) {
        TTaskEntry e;
        QByteArray name = r.bytes(at, GeneralTaskNameSize);
        // Cut before decoding, so bytes after the zero never reach the text; a name filling all 12
        // bytes has no zero and stays whole.
        const int zero = name.indexOf('\0');
        if (zero >= 0)
            name.truncate(zero);
        e.name = recordText(QString::fromUtf8(name));
        e.stackSize = r.u32(at + 12);
        e.reserve = r.u32(at + 16);
        out.entries.append(e);
    }
    return true;
}

bool readGeneralDev(const QByteArray &payload, TReportGeneralDev &out)
{
    if (payload.size() < GeneralDevSize)
        return false;
    TRecordReader r(payload);
    out.state = r.u16(0);
    out.v50 = r.u16(2);
    out.v18 = r.u16(4);
    out.v33 = r.u16(6);
    out.vBoard = r.u16(8);
    out.vBackup = r.u16(18);
    out.vRef = r.u16(20);
    // The cast restores the sign: 0xFF00 becomes -256, which temp88Text divides down to -1.0.
    out.temperature = qint16(r.u16(22));
    return true;
}

QString volt412Text(quint16 v)
{
    return fixedText(v / 4096.0, 2);
}

QString temp88Text(qint16 v)
{
    return fixedText(v / 256.0, 1);
}

bool readGeneralEth(const QByteArray &payload, TReportGeneralEth &out)
{
    if (payload.size() < GeneralEthSize)
        return false;
    TRecordReader r(payload);
    out.flags = r.u32(0);
    out.singleCollisions = r.u32(4);
    out.multiCollisions = r.u32(8);
    out.txFrames = r.u32(12);
    out.txUsed = r.u32(16);
    out.txSize = r.u32(20);
    out.crcErrors = r.u32(24);
    out.alignErrors = r.u32(28);
    out.rxFrames = r.u32(32);
    out.rxUsed = r.u32(36);
    out.rxSize = r.u32(40);
    return true;
}

bool readGeneralPhy(const QByteArray &payload, TReportGeneralPhy &out)
{
    if (payload.size() < GeneralPhySize)
        return false;
    TRecordReader r(payload);
    out.links = r.u32(0);
    out.rxErrors = r.u32(4);
    out.carrierErrors = r.u32(8);
    return true;
}

bool readHdlc(const QByteArray &payload, TReportHdlc &out)
{
    if (payload.size() < GeneralHdlcSize)
        return false;
    TRecordReader r(payload);
    out.txBytes = r.u32(0);
    out.txErrors = r.u32(4);
    out.rxBytes = r.u32(8);
    out.rxErrors = r.u32(12);
    out.rxBlocked = r.u32(16);
    // The receive buffer comes before the send buffer here, the reverse of the counters above.
    out.rxUsed = r.u32(20);
    out.rxSize = r.u32(24);
    out.txUsed = r.u32(28);
    out.txSize = r.u32(32);
    return true;
}
