#ifndef LINKHEADER_H
#define LINKHEADER_H

#include <QtGlobal>
#include <cstring>

// The header of every controller message and the status byte of a reply
// message as the link hands it to the windows: [status][TLinkHeader][payload].
// In memory (in link tasks, in reply messages, on the RTP channel) the header
// is little-endian.

#pragma pack(push, 1)
struct TLinkHeader
{
    quint16 module;   // module (code) number
    quint8 index;     // port, channel, bus or decoder; 0 where none
    quint8 kind;      // record type or command within the module
    quint16 len;      // payload bytes that follow
    quint16 replyLen; // request: reply bytes asked for; reply: payload bytes carried
};
#pragma pack(pop)

static_assert(sizeof(TLinkHeader) == 8, "TLinkHeader must be 8 bytes");

enum {
    LinkHeaderSize = 8
};

// Status byte of a reply message.
enum {
    LinkReplyFailed = 0,
    LinkReplyOk = 1
};

// Reads the header of a message in memory order (no alignment needed).
inline TLinkHeader linkHeaderOf(const void *msg)
{
    TLinkHeader h;
    std::memcpy(&h, msg, sizeof(h));
    return h;
}

#endif // LINKHEADER_H
