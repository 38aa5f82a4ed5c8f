#include "emulator/temustatsport.h"

#include "emulator/temustatsch.h"

#include "emulator/temudevice.h"
#include "emulator/temulog.h"
#include "emulator/temustatsnet.h"

#include "emulator/temubytes.h"

namespace {

constexpr quint16 ModulePortNet0 = 19;
constexpr quint16 ModulePortNet1 = 20;
constexpr quint16 ModulePort = 21;
constexpr quint8 PortNetKindLast = 14;

// Volts in units of 1/4096 V.
quint32 volts(double v)
{
    return quint32(v * 4096.0);
}

} // namespace

TEmuStatsPort &TEmuStatsPort::of(TEmuDevice *device)
{
    TEmuStatsPort *s = device->findChild<TEmuStatsPort *>(QString(), Qt::FindDirectChildrenOnly);
    if (!s)
        s = new TEmuStatsPort(device);
    return *s;
}

bool TEmuStatsPort::handles(const TEmuHeader &h)
{
    if (h.module == ModulePort)
        return h.kind <= 1;
    return (h.module == ModulePortNet0 || h.module == ModulePortNet1) && h.kind <= PortNetKindLast;
}

TEmuStatsPort::TEmuStatsPort(TEmuDevice *device) : QObject(device), device(device)
{
    // Each port's network keeps counters of its own; they belong to this
    // object, not to the device (whose direct child is the main networks').
    for (TEmuStatsNet *&net : nets) {
        net = new TEmuStatsNet(device);
        net->setParent(this);
    }
    clock.start();
}

bool TEmuStatsPort::phase(qint64 period) const
{
    return (clock.elapsed() / period) % 2 == 0;
}

QByteArray TEmuStatsPort::answer(const TEmuHeader &h, const QByteArray &payload)
{
    if (h.module != ModulePort) {
        // Connection records (LCP, TCP, RTP) come from the same code as the
        // main networks', kept apart by module.
        if (TEmuStatsCh::handlesConnection(h.kind))
            return TEmuStatsCh::of(device).answer(h, payload);
        return nets[h.module == ModulePortNet1 ? 1 : 0]->answer(h, payload);
    }

    EmuLog::statsRequest(h.module, h.kind, h.index, payload);
    if (h.index > 1)
        return QByteArray();
    if (h.kind == 0) {
        Port &p = ports[h.index];
        p.syncResets = 0;
        p.rxErrors = 0;
        p.retries = 0;
        return QByteArray();
    }
    return portRecord(h.index);
}

QByteArray TEmuStatsPort::portRecord(int port)
{
    const QString prefix = QStringLiteral("port%1-").arg(port + 1);
    const quint8 mode = quint8(device->knobs.number(qPrintable(prefix + QStringLiteral("mode"))));
    const quint8 model = quint8(device->knobs.number(qPrintable(prefix + QStringLiteral("model"))));
    Port &p = ports[port];
    // Now and then the synchronisation starts over.
    if (EmuBytes::some(20) == 0)
        ++p.syncResets;
    return head(mode, model, p) + modeRecord(mode, model, p);
}

QByteArray TEmuStatsPort::head(quint8 mode, quint8 model, Port &p) const
{
    Q_UNUSED(p);
    const quint32 flags = 0x01u                      // BAT line
                          | (phase(7000) ? 0x02u : 0) // link, lost now and then
                          | (phase(1500) ? 0x08u : 0) // signal detector
                          | (EmuBytes::some(2) ? 0x10u : 0);
    QByteArray b;
    EmuBytes::putU8(b, mode);
    EmuBytes::putU8(b, model);
    EmuBytes::putU8(b, flags);
    EmuBytes::putU8(b, 0);
    EmuBytes::putU32(b, phase(5000) ? 0x03u : 0x07u);         // IP connections
    EmuBytes::putU32(b, 2048);                               // buffer size
    EmuBytes::putU32(b, 200 + EmuBytes::some(1600));             // buffer used
    EmuBytes::putU32(b, p.syncResets);
    EmuBytes::putU32(b, quint32(clock.elapsed() * 32 / 1000)); // 31.25 ms units
    EmuBytes::putU32(b, volts(13.2) - 100 + EmuBytes::some(200)); // BAT
    EmuBytes::putU32(b, volts(0.5) + EmuBytes::some(volts(2.0))); // RSSI or VDD
    return b;
}

QByteArray TEmuStatsPort::modeRecord(quint8 mode, quint8 model, Port &p) const
{
    const quint32 ip = phase(5000) ? 0x03u : 0x07u;
    auto masks = [&](QByteArray &b, int count) {
        EmuBytes::putU32(b, ip);                             // remote devices
        EmuBytes::putU32(b, phase(1500) ? ip & 0x01u : 0);   // signal detector
        EmuBytes::putU32(b, phase(2500) ? 0x02u : 0);        // transmitter control
        if (count > 3)
            EmuBytes::putU32(b, phase(3500) ? 0x01u : 0);    // PTT key
    };
    p.rxErrors += EmuBytes::some(3);
    p.retries += EmuBytes::some(2);
    p.pttTimer = quint16(p.pttTimer ? p.pttTimer - 1 : 30);
    const quint32 contacts = EmuBytes::some(256);
    QByteArray b;
    switch (mode) {
    case 0: // APX radio
        EmuBytes::putU8(b, EmuBytes::some(32) & 0x1E);
        b.append(3, '\0');
        EmuBytes::putU32(b, phase(3500) ? 0x01u : 0);        // control terminal PTT
        EmuBytes::putU32(b, contacts);
        break;
    case 1:   // audio transit
    case 127: // test
        masks(b, 3);
        EmuBytes::putU8(b, phase(1500) ? 0x02 : 0);          // VOX
        b.append(3, '\0');
        break;
    case 2: // DM radio
        masks(b, 4);
        EmuBytes::putU8(b, EmuBytes::some(256) & 0x78);          // SPKR, CALL, CSQ, VOX
        EmuBytes::putU8(b, phase(3500) ? 0x01 : 0);          // radio PTT
        b.append(6, '\0');
        break;
    case 3: // GM control panel
        masks(b, 3);
        EmuBytes::putU32(b, p.rxErrors);
        EmuBytes::putU32(b, p.retries);
        EmuBytes::putU8(b, EmuBytes::some(32) & 0x1C);           // VOX, PTT, HOOK
        EmuBytes::putU8(b, 0);
        EmuBytes::putU16(b, phase(7000) ? 5 : 4);            // working, or sending data
        EmuBytes::putU16(b, model);
        EmuBytes::putU16(b, 512);
        EmuBytes::putU16(b, EmuBytes::some(400));
        EmuBytes::putU16(b, 0);
        break;
    case 4: // GM radio
        masks(b, 4);
        EmuBytes::putU32(b, p.rxErrors);
        EmuBytes::putU32(b, p.retries);
        EmuBytes::putU8(b, (phase(1500) ? 0x08 : 0) | 0x04); // VOX, VDD
        EmuBytes::putU8(b, 0);
        EmuBytes::putU16(b, phase(3500) ? 1 : 0);            // PTT
        EmuBytes::putU16(b, phase(7000) ? 2 : 1);            // working, or switching on
        EmuBytes::putU16(b, 0);
        EmuBytes::putU16(b, 512);
        EmuBytes::putU16(b, EmuBytes::some(400));
        break;
    case 5: // handset terminal
        masks(b, 3);
        EmuBytes::putU8(b, EmuBytes::some(16) & 0x0E);           // PTT, HOOK, VOX
        EmuBytes::putU8(b, 0);
        EmuBytes::putU16(b, contacts);
        break;
    case 6: // repeater
        masks(b, 4);
        EmuBytes::putU8(b, EmuBytes::some(8) & 0x06);            // CSQ, VOX
        EmuBytes::putU8(b, 0);
        EmuBytes::putU16(b, p.pttTimer);
        EmuBytes::putU16(b, contacts);
        EmuBytes::putU16(b, 0);
        break;
    case 7: // radio on the IO lines
        masks(b, 4);
        EmuBytes::putU8(b, EmuBytes::some(8) & 0x06);            // CSQ, VOX
        EmuBytes::putU8(b, 0);
        EmuBytes::putU16(b, contacts);
        break;
    default: // off: the head alone
        break;
    }
    return b;
}
