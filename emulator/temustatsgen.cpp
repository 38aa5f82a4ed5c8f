/*
 * Invents the statistics of the controller's general, port and USB modules and serializes them
 * into records. answer() logs the request and chooses a builder by module and kind; it does not
 * check them, so handles() has to accept the header first. Builders advance counters held in the
 * object and then append the fields in a fixed order, where zero filler keeps later fields at
 * their offsets. Two knobs of the device can make an announced count differ from the entries that
 * follow it.
 */
#include "emulator/temustatsgen.h"

#include "emulator/temubytes.h"
#include "emulator/temudevice.h"
#include "emulator/temulog.h"

#include <algorithm>
#include <iterator>

using namespace EmuBytes;

namespace {

constexpr quint16 ModuleGeneral = 2;
constexpr quint16 ModulePort = 21;
constexpr quint16 ModuleUsb = 22;

// Tasks the controller starts with, and those that start later.
const char *const TaskNames[] = {"main", "idle", "net", "rtp", "hdlc", "audio", "port1", "port2",
                                 "usb1", "usb2", "xnl1", "xnl2", "trace", "timer"};
// The first six names, main to audio, run from the start; the others join in table order.
constexpr int TasksAtStart = 6;
// With eight names left to add, the list is complete at the 24th read.
constexpr int TaskReadsPerNewTask = 3;
constexpr quint32 TaskStack = 2048;

// Entry counts of the XCMP table, one per read in turn.
const quint8 XcmpCounts[] = {3, 5, 5, 8, 8, 2};

// Packs two decimal digits into one byte, so 59 becomes 0x59. Values must stay below 100, or the
// tens run into the next field of the word.
quint32 bcd(quint32 v)
{
    return ((v / 10) << 4) | (v % 10);
}

} // namespace

TEmuStatsGeneral &TEmuStatsGeneral::of(TEmuDevice *device)
{
    // The object is a child of the device and is found again through it, so task list and counters
    // last as long as the device.
    TEmuStatsGeneral *s = device->findChild<TEmuStatsGeneral *>(QString(), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TEmuStatsGeneral(device);
    return *s;
}

bool TEmuStatsGeneral::handles(const TEmuHeader &h)
{
    // The default cases in answer() lean on these ranges: a general kind outside 3 to 11 would end
    // up clearing the PHY counters there.
    switch (h.module) {
    case ModuleGeneral:
        return h.kind >= 3 && h.kind <= 11;
    case ModulePort:
        return h.kind == 2 || h.kind == 3;
    case ModuleUsb:
        return h.kind <= 3;
    default:
        return false;
    }
}

TEmuStatsGeneral::TEmuStatsGeneral(TEmuDevice *device) : QObject(device), device(device)
{
    clock.start();
    for (int i = 0; i < TasksAtStart; ++i)
        tasks << QLatin1String(TaskNames[i]);
}

QByteArray TEmuStatsGeneral::sysRecord()
{
    // Up since 21:59:07 of day 3 of month 2 of year 1; the clock runs on.
    const quint64 up = quint64(21 * 3600 + 59 * 60 + 7) + quint64(clock.elapsed() / 1000);
    // At the start 79147 seconds split into 21, 59 and 7, written below as 0x00215907. Midnight
    // comes 7253 seconds later and raises days to 1.
    const quint32 secs = quint32(up % 60), mins = quint32(up / 60 % 60), hours = quint32(up / 3600 % 24);
    const quint32 days = quint32(up / 86400);
    const quint32 load = 20 + some(41); // percent
    const quint32 busy = load * 1000;
    // Idle and busy are derived from one load figure so that they add up to 100000 in each record.
    const quint32 idle = (100 - load) * 1000;
    const quint32 sizes[3] = {131072, 524288, 294912};

    QByteArray b;
    putU32(b, 480000000);
    putU32(b, idle);
    putU32(b, busy);
    putU32(b, 0);
    putU32(b, bcd(secs) | (bcd(mins) << 8) | (bcd(hours) << 16));
    // The day runs from 3 to 30 and then begins at 3 again; month and year are constant.
    putU32(b, bcd(3 + days % 28) | (bcd(2) << 8) | (bcd(1) << 16));
    for (quint32 size : sizes) {
        // The used part starts at a quarter of the size and moves within the middle half, so it
        // stays below the size that follows.
        putU32(b, size / 4 + some(size / 2)); // used
        putU32(b, size);
    }
    putU8(b, 0x07);
    b.append(3, '\0');
    return b;
}

QByteArray TEmuStatsGeneral::taskRecord()
{
    // A new task starts now and then until all are running.
    if (++taskReads % TaskReadsPerNewTask == 0 && tasks.size() < int(std::size(TaskNames)))
        tasks << QLatin1String(TaskNames[tasks.size()]);
    QByteArray b;
    const qint64 count = device->knobs.number("task-count");
    // A knob value of 0 or more replaces only the announced count. The entries below still follow
    // the real list, so a client can be shown a count that does not match.
    putU16(b, count >= 0 ? quint32(count) : quint32(tasks.size()));
    for (const QString &name : qAsConst(tasks)) {
        QByteArray field = name.toUtf8().left(12);
        // Entries have a fixed size of 20 bytes: the name cut or zero-padded to 12, then two
        // 32-bit words. Padding is computed after the cut, so it cannot be negative.
        field.append(12 - field.size(), '\0');
        b.append(field);
        putU32(b, TaskStack);
        putU32(b, 128 + some(TaskStack - 256)); // reserve
    }
    return b;
}

QByteArray TEmuStatsGeneral::devRecord() const
{
    // Readings near their nominal values: 4.12 volts, 8.8 degrees.
    auto volts = [](double v) { return quint32(v * 4096) - 20 + some(41); };
    QByteArray b;
    putU16(b, 0x0001);
    // Voltages are in 1/4096 volt with a small scatter: 5.0 becomes 20480, less 20, plus the draw.
    putU16(b, volts(5.0));
    putU16(b, volts(1.8));
    putU16(b, volts(3.3));
    putU16(b, volts(1.65));
    b.append(8, '\0');
    putU16(b, volts(3.0));
    putU16(b, volts(1.22));
    // Temperature is in 1/256 degree, so the base of 38 degrees is 9728 and the draw adds up to
    // about three more.
    putU16(b, quint32(38 * 256 + some(3 * 256)));
    return b;
}

QByteArray TEmuStatsGeneral::hdlcRecord()
{
    const quint32 n = 1 + some(20);
    // Slots 0 and 2 grow on each read, while 1, 3 and 4 step by one now and then. The array is
    // written in index order, so changing a slot's index changes the record.
    hdlc[0] += n * (20 + some(200));
    hdlc[2] += n * (20 + some(200));
    hdlc[1] += some(100) == 0 ? 1 : 0;
    hdlc[3] += some(50) == 0 ? 1 : 0;
    hdlc[4] += some(200) == 0 ? 1 : 0;
    QByteArray b;
    for (quint32 v : hdlc)
        putU32(b, v);
    putU32(b, some(1024)); // receive queue used
    putU32(b, 4096);
    putU32(b, some(512));  // send queue used
    putU32(b, 4096);
    return b;
}

QByteArray TEmuStatsGeneral::ethRecord()
{
    const quint32 sent = 1 + some(100), received = 1 + some(100);
    eth[0] += some(10) == 0 ? 1 : 0;
    eth[1] += some(30) == 0 ? 1 : 0;
    eth[2] += sent;
    eth[3] += some(40) == 0 ? 1 : 0;
    eth[4] += some(80) == 0 ? 1 : 0;
    eth[5] += received;
    QByteArray b;
    putU32(b, 0x07); // up, 100 Mbit/s, full duplex
    putU32(b, eth[0]);
    putU32(b, eth[1]);
    putU32(b, eth[2]);
    // Queue fill and queue size stand between the counters, which is why eth is written slot by
    // slot and not in a loop.
    putU32(b, some(8));
    putU32(b, 16);
    putU32(b, eth[3]);
    putU32(b, eth[4]);
    putU32(b, eth[5]);
    putU32(b, some(8));
    putU32(b, 16);
    return b;
}

QByteArray TEmuStatsGeneral::phyRecord()
{
    // Restores the first word to 1 after a reset has zeroed the array, so a read does not report 0
    // there.
    if (phy[0] == 0)
        phy[0] = 1;
    phy[1] += some(20) == 0 ? 1 : 0;
    phy[2] += some(60) == 0 ? 1 : 0;
    QByteArray b;
    for (quint32 v : phy)
        putU32(b, v);
    return b;
}

QByteArray TEmuStatsGeneral::xnlRecord(Port &p, quint8 index)
{
    // The link steps through its states to "operation" (6).
    const quint32 state = qMin<quint32>(p.xnlReads++, 6);
    // The state was taken before the counter moved, so the first read reports 0, the seventh 6,
    // and later ones stay at 6.
    p.xnlErrors[0] += some(10) == 0 ? 1 : 0;
    p.xnlErrors[1] += some(20) == 0 ? 1 : 0;
    p.xnlErrors[2] += some(5) == 0 ? 1 : 0;
    QByteArray b;
    putU8(b, state);
    b.append(5, '\0');
    putU16(b, 0x0102);
    putU16(b, 0x00AB + index);
    b.append(2, '\0');
    putU32(b, 400);
    putU32(b, some(400));
    for (quint32 v : p.xnlErrors)
        putU32(b, v);
    return b;
}

QByteArray TEmuStatsGeneral::xcmpRecord(Port &p, quint8 index)
{
    // Successive reads of a port go through 3, 5, 5, 8, 8 and 2 entries and start over, so a
    // client sees the table both grow and shrink.
    const quint8 present = XcmpCounts[p.xcmpReads++ % std::size(XcmpCounts)];
    const qint64 announced = device->knobs.number("xcmp-count");
    QByteArray b;
    putU8(b, 1);
    putU8(b, 2);
    putU8(b, 3);
    putU8(b, 4 + index);
    putU8(b, 2); // operation
    b.append(3, '\0');
    // The knob changes just this number; the entries filled in below still follow `present`.
    putU32(b, announced >= 0 ? quint32(announced) : present);
    putU32(b, some(0x10000)); // status of each entry
    // All 16 slots are written, unused ones as zeros, so the record is 48 bytes long whatever the
    // count.
    for (int i = 0; i < 16; ++i) {
        putU8(b, i < present ? quint32(10 + i) : 0);   // number
        putU8(b, i < present ? quint32(0x40 + i) : 0); // identifier
    }
    return b;
}

QByteArray TEmuStatsGeneral::otgRecord(Port &p)
{
    for (int c = 0; c < 5; ++c) {
        // The array holds five groups of ten counters, so group 2 starts at slot 20. Slots 1 and 2
        // rise by the same amount and stay equal.
        quint32 *v = p.otg + 10 * c;
        const quint32 done = 1 + some(50);
        v[1] += done;          // ACK
        v[2] += done;          // XFRC
        v[9] += some(30);      // NAK
        v[8] += some(5);       // NYET
        v[7] += some(50) == 0 ? 1 : 0; // XERR
    }
    QByteArray b;
    for (quint32 v : p.otg)
        putU32(b, v);
    return b;
}

QByteArray TEmuStatsGeneral::cdcRecord(Port &p)
{
    p.cdc[0] += 1 + some(3);
    p.cdc[1] += 1 + some(3);
    p.cdc[3] += 1 + some(10);
    p.cdc[4] += some(10);
    p.cdc[6] += 1 + some(40);
    p.cdc[7] += some(3);
    p.cdc[9] += 1 + some(40);
    p.cdc[10] += some(3);
    // The last slot of each group of three, 2, 5, 8 and 11, is the one that rarely moves.
    for (int g = 0; g < 4; ++g)
        p.cdc[3 * g + 2] += some(60) == 0 ? 1 : 0;
    QByteArray b;
    for (quint32 v : p.cdc)
        putU32(b, v);
    return b;
}

QByteArray TEmuStatsGeneral::rndisRecord(const Port &p, quint8 index) const
{
    Q_UNUSED(p);
    QByteArray b;
    putU32(b, 1558);    // packet
    putU32(b, 1514);    // frame
    putU32(b, 16384);   // block
    putU32(b, 1000000); // 100 Mbit/s in units of 100 bit/s
    putU16(b, 14);      // READY
    // The port index goes into the last byte, giving the two ports different addresses: 0x5E and
    // 0x5F.
    const quint8 mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, quint8(0x5E + index)};
    for (quint8 m : mac)
        putU8(b, m);
    putU16(b, 200);
    putU16(b, some(201));
    putU16(b, 200);
    putU16(b, some(201));
    return b;
}

QByteArray TEmuStatsGeneral::answer(const TEmuHeader &h, const QByteArray &payload)
{
    EmuLog::statsRequest(h.module, h.kind, h.index, payload);

    // There are two sets of port state, chosen by the lowest bit, so index 3 shares the counters
    // of index 1. The builders still get the full index.
    Port &p = ports[h.index & 1];
    if (h.module == ModulePort)
        return h.kind == 2 ? xnlRecord(p, h.index) : xcmpRecord(p, h.index);
    if (h.module == ModuleUsb) {
        switch (h.kind) {
        case 0:
            // One reset clears the OTG and CDC counters together, for this port only; its XNL and
            // XCMP progress is kept.
            std::fill(std::begin(p.otg), std::end(p.otg), 0u);
            std::fill(std::begin(p.cdc), std::end(p.cdc), 0u);
            return QByteArray();
        case 1:
            return otgRecord(p);
        case 2:
            return cdcRecord(p);
        default:
            return rndisRecord(p, h.index);
        }
    }
    switch (h.kind) {
    case 3:
        return sysRecord();
    case 4:
        return taskRecord();
    case 5:
        return devRecord();
    case 6:
        return hdlcRecord();
    case 7:
        std::fill(std::begin(hdlc), std::end(hdlc), 0u);
        return QByteArray();
    case 8:
        return ethRecord();
    case 9:
        std::fill(std::begin(eth), std::end(eth), 0u);
        return QByteArray();
    case 10:
        return phyRecord();
    default: // 11
        std::fill(std::begin(phy), std::end(phy), 0u);
        return QByteArray();
    }
}
