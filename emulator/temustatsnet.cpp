/*
 * Invents plausible network statistics for an emulated controller and packs them into reply
 * payloads. Nothing runs in the background: a request first brings the tables and leases up to the
 * present second, then picks one of two stacks by module and builds the record for its kind.
 * Reading a counter kind also advances the counters, while a table or lease read leaves them
 * alone. Each stack keeps its own state, so the timing and order of requests shape what the next
 * answer shows.
 */
#include "emulator/temustatsnet.h"

#include "emulator/temubytes.h"
#include "emulator/temudevice.h"
#include "emulator/temulog.h"

#include <algorithm>
#include <iterator>

using namespace EmuBytes;

namespace {

constexpr quint16 ModuleNet = 17;
constexpr quint16 ModuleHdlcNet = 18;
constexpr quint8 KindLast = 8;
constexpr quint32 LeaseTime = 3600;
constexpr quint16 ArpHold = 300;
constexpr int ArpTarget = 5;  // the cache fills up to about this many entries
constexpr int DnsSlots = 12;

quint32 dotted(int a, int b, int c, int d)
{
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

} // namespace

TEmuStatsNet &TEmuStatsNet::of(TEmuDevice *device)
{
    // Only direct children count: the port statistics own further objects of this class one level
    // down, and a recursive search could return one of those.
    TEmuStatsNet *s = device->findChild<TEmuStatsNet *>(QString(), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TEmuStatsNet(device);
    return *s;
}

bool TEmuStatsNet::handles(const TEmuHeader &h)
{
    return (h.module == ModuleNet || h.module == ModuleHdlcNet) && h.kind <= KindLast;
}

TEmuStatsNet::TEmuStatsNet(TEmuDevice *device) : QObject(device), device(device)
{
    clock.start();
    for (Stack &s : stacks) {
        for (int i = 0; i < 3; ++i)
            addArp(s);
        for (int i = 0; i < 4; ++i)
            addDns(s);
        // A lease left at its default 0 would wrap to 4294967295 at the first decrement in age().
        s.leaseLeft = LeaseTime;
    }
}

void TEmuStatsNet::addArp(Stack &s)
{
    Arp e;
    ++s.serial;
    e.ip = dotted(192, 168, 1, int(10 + s.serial % 200));
    e.time = quint16(20 + some(ArpHold - 20));
    const quint8 mac[6] = {0x00, 0x1a, 0x2b, quint8(s.serial >> 8), quint8(s.serial), quint8(some(256))};
    std::copy(mac, mac + 6, e.mac);
    s.arp.append(e);
}

void TEmuStatsNet::addDns(Stack &s)
{
    Dns e;
    ++s.serial;
    e.ip = dotted(10, 0, int(s.serial % 250), int(1 + some(250)));
    e.ttl = 60 + some(600);
    // The record shows both values: ttl keeps the original lifetime, timer is what age() counts
    // down.
    e.timer = quint16(e.ttl);
    e.name = QByteArray("host") + QByteArray::number(s.serial);
    s.dns.append(e);
}

// Replays the whole seconds since the last call one at a time, so two requests within the same
// second leave the tables unchanged.
void TEmuStatsNet::age()
{
    const qint64 now = clock.elapsed() / 1000;
    qint64 seconds = now - agedSeconds;
    agedSeconds = now;
    for (Stack &s : stacks) {
        // At most 3600 seconds are replayed, which bounds the work after a long pause. The rest is
        // dropped, as agedSeconds already stands at the present.
        for (qint64 n = 0; n < seconds && n < 3600; ++n) {
            // Walking backwards keeps a removal from shifting entries not yet visited.
            for (int i = s.arp.size() - 1; i >= 0; --i)
                if (--s.arp[i].time == 0)
                    s.arp.remove(i);
            for (int i = s.dns.size() - 1; i >= 0; --i)
                if (--s.dns[i].timer == 0)
                    s.dns.remove(i);
            if (--s.leaseLeft == 0)
                s.leaseLeft = LeaseTime;
            // Stations and names come and go.
            if (s.arp.size() < ArpTarget && some(4) == 0)
                addArp(s);
            if (s.dns.size() < DnsSlots && some(6) == 0)
                addDns(s);
        }
    }
}

// Moves every counter group, whichever one is being read, so a read of the IP counters also
// advances UDP and TCP.
void TEmuStatsNet::grow(Stack &s)
{
    // Traffic since the last read: packets and bytes go up together.
    auto traffic = [](quint32 *packets, quint32 *bytes, quint32 most) {
        const quint32 n = 1 + some(most);
        *packets += n;
        *bytes += n * (60 + some(1400));
    };
    for (int i = 0; i < 8; i += 2)
        traffic(&s.stat[i], &s.stat[i + 1], 50);
    // The mac and ip groups hold bytes before packets, the reverse of stat, udp and tcp, hence the
    // swapped arguments.
    traffic(&s.mac[1], &s.mac[0], 80);
    traffic(&s.mac[4], &s.mac[3], 80);
    s.mac[2] += some(2);
    s.mac[5] += some(2);
    s.mac[6] += some(5);
    traffic(&s.ip[1], &s.ip[0], 70);
    traffic(&s.ip[3], &s.ip[2], 70);
    s.ip[4] += some(2);
    s.ip[5] += some(3);
    for (quint32 *v : {s.udp, s.tcp}) {
        traffic(&v[0], &v[1], 30);
        traffic(&v[2], &v[3], 30);
        v[4] += some(2);
        v[5] += some(2);
    }
}

QByteArray TEmuStatsNet::counters(const quint32 *v, int n) const
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        putU32(b, v[i]);
    return b;
}

QByteArray TEmuStatsNet::arpRecord(const Stack &s) const
{
    QByteArray b;
    const qint64 count = device->knobs.number("arp-count");
    // A non-negative arp-count replaces the count byte alone. The entries that follow are still
    // the real ones, so the two can disagree.
    putU8(b, count >= 0 ? quint32(count) : quint32(s.arp.size()));
    for (const Arp &e : s.arp) {
        putU32(b, e.ip);
        putU16(b, e.time);
        for (quint8 m : e.mac)
            putU8(b, m);
    }
    return b;
}

QByteArray TEmuStatsNet::dhcpRecord(const Stack &s, quint16 module) const
{
    // Modules 19 and 20, passed on by the port statistics, take the second base as well. Its last
    // octet is zero, so host numbers can be ORed in.
    const quint32 base = module == ModuleNet ? dotted(192, 168, 1, 0) : dotted(172, 16, 0, 0);
    const quint32 left = s.leaseLeft;
    const quint32 renewAt = LeaseTime / 2, rebindAt = LeaseTime / 8;
    QByteArray b;
    putU32(b, base | 77);                  // address
    putU32(b, dotted(255, 255, 255, 0));  // mask
    putU32(b, base | 1);                   // gateway
    putU32(b, base | 2);                   // DHCP server
    putU32(b, base | 3);                   // DNS server
    putU32(b, LeaseTime);
    putU32(b, left);
    // With 3000 seconds left this gives 1200 to renewal and 2550 to rebinding. At 1800 the first
    // reaches 0 and the state byte below becomes 4.
    putU32(b, left > renewAt ? left - renewAt : 0);
    putU32(b, left > rebindAt ? left - rebindAt : 0);
    putU32(b, 0x00000103u);                // connections 1, 2 and service 1
    putU8(b, left > renewAt ? 3 : 4);      // leased, or renewing
    b.append(3, '\0');
    return b;
}

QByteArray TEmuStatsNet::dnsRecord(const Stack &s) const
{
    QByteArray b;
    putU32(b, dotted(192, 168, 1, 3));
    putU32(b, 0x00000005u);
    const qint64 count = device->knobs.number("dns-count");
    putU8(b, count >= 0 ? quint32(count) : quint32(s.dns.size()));
    b.append(3, '\0');
    // All twelve slots are written, unused ones as zeros, so the record is 12 + 12 * 28 = 348
    // bytes whatever the count byte says.
    for (int i = 0; i < DnsSlots; ++i) {
        const Dns e = i < s.dns.size() ? s.dns.at(i) : Dns{0, 0, 0, QByteArray()};
        putU32(b, e.ip);
        putU32(b, e.ttl);
        putU16(b, e.timer);
        QByteArray name = e.name.left(16);
        name.append(16 - name.size(), '\0');
        b.append(name);
        b.append(2, '\0');
    }
    return b;
}

QByteArray TEmuStatsNet::answer(const TEmuHeader &h, const QByteArray &payload)
{
    EmuLog::statsRequest(h.module, h.kind, h.index, payload);

    // Has to precede the record, or entries that have already expired would still be reported.
    age();
    Stack &s = stack(h.module);
    switch (h.kind) {
    case 0:
        grow(s);
        return counters(s.stat, 8);
    case 1:
        // Reset: the counters start again; tables and lease stay.
        std::fill(std::begin(s.stat), std::end(s.stat), 0u);
        std::fill(std::begin(s.mac), std::end(s.mac), 0u);
        std::fill(std::begin(s.ip), std::end(s.ip), 0u);
        std::fill(std::begin(s.udp), std::end(s.udp), 0u);
        std::fill(std::begin(s.tcp), std::end(s.tcp), 0u);
        return QByteArray();
    case 2:
        grow(s);
        return counters(s.mac, 7);
    case 3:
        return arpRecord(s);
    case 4:
        grow(s);
        return counters(s.ip, 6);
    case 5:
        grow(s);
        return counters(s.udp, 6);
    case 6:
        grow(s);
        return counters(s.tcp, 6);
    case 7:
        return dhcpRecord(s, h.module);
    case 8:
        return dnsRecord(s);
    default:
        return QByteArray();
    }
}
