/*
 * Carries a service's UDP payload to the transport by copying it into a whole frame on the local
 * stack.
 */
#include "link/stack/nwsvcport.h"

#include "link/stack/nweth.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwtransport.h"

#include <cstring>

bool nwStackUdpSend(NwStack *root, quint8 iface, quint8 row, quint32 dst, quint16 port, quint8 tos,
                    const quint8 *data, quint16 len)
{
    NwTransport *udp = root->udp();
    // The 8 bytes between offset and payload are the UDP header's.
    if (!udp || len > NwStack::MaxFrame - NwTransportOffset - 8)
        return false;
    quint8 frame[NwStack::MaxFrame];
    std::memcpy(frame + NwTransportOffset + 8, data, len);
    return udp->send(iface, row, dst, port, tos, frame, len) != 0;
}
