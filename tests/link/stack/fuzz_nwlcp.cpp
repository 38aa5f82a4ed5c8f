// Fuzz target: LCP packet input. The input is a sequence of packets, each a
// length byte, a control byte and the packet; bit 0 of the control byte
// seals the packet with a correct CRC so that it gets past the check, bit 1
// lets a 20-ms tick pass after it. One channel waits passively, one connects
// actively to the same peer, and a second service answers as that peer.
#include "link/stack/nwlcp.h"
#include "link/stack/nwpool.h"

#include <cstdint>
#include <cstring>

namespace {

class Port : public NwLcpService::Port
{
public:
    bool udpSend(quint8, quint32, quint16, quint8, const quint8 *, quint16 len) override { return len >= NwLcpHeaderSize; }
    quint32 localAddress(quint8) override { return 0x0A000001; }
    quint16 localPort(quint8) override { return 4000; }
    quint32 resolve(quint8, const quint8 *) override { return 0x0A000002; }
    void state(quint8, quint8, bool) override {}
    bool received(quint8, quint8, quint8, const quint8 *message) override
    {
        const quint16 n = quint16(message[0] | (message[1] << 8));
        sum += n;
        return (n & 7) != 7;
    }
    quint32 timeOfDay() override { return now += 1311; }
    quint32 now = 0;
    quint32 sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static quint8 arena[32768];
    static NwPool pool;
    pool.setArena(arena, sizeof(arena));
    Port port;
    NwLcpService *l = NwLcpService::create(&pool, &port, 1, 2);
    if (!l)
        return 0;
    NwLcpConfig c;
    c.connectAttempts = 3;
    c.block = 4;
    c.retransmissions = 3;
    c.window = 4;
    c.connectInterval = 2;
    c.rtoLimit = 4;
    c.ackDelay = 1;
    c.keepAlive = 5;
    c.inactivity = 20;
    c.flags = NwLcpPassive;
    quint8 raw[NwLcpConfigSize];
    c.write(raw);
    l->configure(0, 0, raw);
    c.flags = NwLcpMeasuredRto;
    c.peerAddress = 0x0A000002;
    c.peerPort = 4001;
    c.write(raw);
    l->configure(0, 1, raw);
    l->setLinkAll(true);

    size_t i = 0;
    while (i + 2 <= size) {
        const size_t n = data[i];
        const quint8 ctl = data[i + 1];
        i += 2;
        if (i + n > size)
            break;
        quint8 p[256];
        std::memcpy(p, data + i, n);
        i += n;
        if ((ctl & 1) && n >= NwLcpHeaderSize)
            nwLcpSeal(p, quint16(n));
        l->receive(1, 0x0A000002, (ctl & 4) ? 4001 : 4002, p, quint16(n));
        if (ctl & 2)
            l->fastTick();
        if (ctl & 8) {
            quint8 m[2 + 64] = {quint8(ctl >> 4), 0};
            l->send(0, quint8((ctl >> 4) & 1), quint8((ctl >> 5) % 3), m);
        }
    }
    for (int t = 0; t < 8; ++t)
        l->fastTick();
    quint8 st[NwLcpStatusSize];
    l->readStatus(0, 0, st, sizeof(st));
    l->readStatus(0, 1, st, sizeof(st));
    return 0;
}
