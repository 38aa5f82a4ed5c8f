// Fuzz target: DHCP replies, through the parser and into a client that is
// waiting for an offer (the input's transaction id is set to the client's).
#include "link/stack/nwdhcp.h"
#include "link/stack/nwpool.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Port : public NwDhcpClient::Port
{
public:
    bool udpSend(quint8, quint32, quint16, quint8, const quint8 *, quint16) override { return true; }
    const quint8 *mac(quint8) override
    {
        static const quint8 m[6] = {2, 0, 0, 0, 0, 1};
        return m;
    }
    void bound(quint32, bool) override {}
};

// Puts the client's transaction id into the reply, where there is room for it.
void stampXid(std::vector<quint8> &msg, quint32 x)
{
    if (msg.size() < 8)
        return;
    msg[4] = quint8(x >> 24);
    msg[5] = quint8(x >> 16);
    msg[6] = quint8(x >> 8);
    msg[7] = quint8(x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1500)
        return 0;
    NwDhcpIn in;
    nwDhcpParse(data, quint16(size), &in);

    static quint8 arena[8192];
    static NwPool pool;
    pool.setArena(arena, sizeof(arena));
    Port port;
    NwDhcpClient *c = NwDhcpClient::create(&pool, &port);
    quint8 cfg[NwDhcpConfigSize] = {'f', 'u', 'z', 'z'};
    cfg[64] = 67;
    cfg[66] = 1;
    c->addInterface(0);
    c->configure(cfg);
    c->setLink(true);
    c->tick();
    // The same reply twice: once waiting for the offer, once for the ack.
    std::vector<quint8> msg(data, data + size);
    for (int round = 0; round < 2; ++round) {
        stampXid(msg, c->xid());
        c->receive(1, msg.data(), quint16(msg.size()));
    }
    for (int i = 0; i < 3; ++i)
        c->tick();
    quint8 st[NwDhcpStatusSize];
    c->readStatus(st, sizeof(st));
    return 0;
}
