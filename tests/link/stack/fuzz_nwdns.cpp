// Fuzz target: DNS replies, through the parser, the name reader at every
// offset, and into a resolver waiting for an answer (the input's id is set
// to the one of its query).
#include "link/stack/nwdns.h"
#include "link/stack/nwpool.h"

#include <cstdint>
#include <vector>

namespace {

class Port : public NwDnsResolver::Port
{
public:
    bool udpSend(quint8, quint32, quint16, quint8, const quint8 *data, quint16 len) override
    {
        if (len >= 2)
            id = quint16((data[0] << 8) | data[1]);
        return true;
    }
    quint32 address(quint8) override { return 0x0A000002; }
    quint16 id = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1500)
        return 0;
    NwDnsReply r;
    nwDnsParse(data, quint16(size), &r);
    char text[64];
    for (size_t off = 0; off < size && off < 64; ++off) {
        quint16 next = 0;
        nwDnsReadName(data, quint16(size), quint16(off), &next, text, sizeof(text));
    }

    static quint8 arena[8192];
    static NwPool pool;
    pool.setArena(arena, sizeof(arena));
    Port port;
    NwDnsResolver *d = NwDnsResolver::create(&pool, &port, 2);
    const quint8 cfg[NwDnsConfigSize] = {1, 0, 0, 10, 53, 0, 2, 0, 0};
    d->configure(cfg);
    d->setLink(true);
    static const quint8 name[] = "hdlc";
    d->resolve(0, name);
    std::vector<quint8> msg(data, data + size);
    if (msg.size() >= 2) {
        msg[0] = quint8(port.id >> 8);
        msg[1] = quint8(port.id);
    }
    d->receive(1, msg.data(), quint16(msg.size()));
    d->resolve(0, name);
    for (int i = 0; i < 3; ++i)
        d->tick();
    quint8 table[NwDnsTableSize];
    d->readTable(table, sizeof(table));
    return 0;
}
