#ifndef TLINKMSG_H
#define TLINKMSG_H

#include "source/linkheader.h"

#include <QtGlobal>

// Controller messages: an 8-byte header (source/linkheader.h) and a payload.
//
// On the control channel the header travels as four big-endian 16-bit words:
// module; kind (high byte) and index (low byte); len; replyLen.

#pragma pack(push, 1)

// RTP session parameters exchanged with module 2 kind 1, 8 bytes.
struct TRtpParams
{
    quint32 ssrc;        // synchronisation source of the sender's session
    quint8 payloadType;  // RTP payload type of the sender's session
    quint8 reserved[3];  // zero
};

#pragma pack(pop)

static_assert(sizeof(TRtpParams) == 8, "TRtpParams must be 8 bytes");

// Module numbers.
enum {
    LinkModKeepAlive = 0,  // keep-alive of the remote link (all-zero header)
    LinkModGeneral = 2,    // reset, RTP parameters, descriptor, general statistics
    LinkModLogin = 3,      // login block and challenge answer
    LinkModFlash = 4,      // SPI flash of the controller
    LinkModConfig = 5,     // configuration memory
    LinkModNetStat = 17,   // statistics of the controller's main network
    LinkModHdlcStat = 18,  // statistics of the HDLC network
    LinkModPort1Net = 19,  // network statistics of radio port 1
    LinkModPort2Net = 20,  // network statistics of radio port 2
    LinkModPort = 21,      // radio port records
    LinkModUsb = 22,       // USB statistics of a port
    LinkModDecoder = 24,   // decoder statistics
    LinkModTrace = 25,     // protocol trace (stream)
    LinkModScope = 26,     // oscilloscope (stream)
    LinkModRecorder = 27   // recorder test
};

// Kinds of the general module and of the login module used by the link itself.
enum {
    LinkGenReset = 0,
    LinkGenRtpParams = 1,
    LinkGenDescriptor = 2,
    LinkGenUartCounters = 6,      // link request of the local link
    LinkGenUartCountersReset = 7, // link request of the local link
    LinkLoginBlock = 0,
    LinkLoginAnswer = 1
};

// Size limits.
enum {
    LinkMaxPayload = 1528,     // request payload (TLink::request, TLink::requestLink)
    LinkMaxMessage = 1536,     // header and payload; size of every read buffer
    LinkMaxFrame = 1458,       // one control channel frame (header included)
    LinkMaxFramePayload = LinkMaxFrame - LinkHeaderSize, // 1450
    LinkTaskQueueSize = 65536,
    LinkReplyQueueSize = 262144,
    LinkMessageQueueSize = 8192
};

// Task kinds of TLinkTask.
enum {
    LinkTaskDrop = 0,    // forget the window's pending entries
    LinkTaskRequest = 1, // device request
    LinkTaskLink = 3     // link request
};

// TLinkTask: one request from the GUI thread to the link thread, written as
// one packet into the link thread's task queue:
//   offset 0  task kind, 8 bits
//   offset 1  window id, 32 bits little-endian
//   offset 5  track, 16 bits (device requests: the reply time-out when the
//             replies are routed to the window, else 0)
//   offset 7  TLinkHeader in memory order (absent in a drop task)
//   offset 15 payload, `len` bytes (0 to 1528)
#pragma pack(push, 1)
struct TLinkTask
{
    quint8 task;
    quint32 winId;
    quint16 track;
    TLinkHeader header;
    quint8 data[LinkMaxPayload];
};
#pragma pack(pop)

enum {
    LinkTaskHeadSize = 7,                                      // task, winId, track
    LinkTaskMinRequest = LinkTaskHeadSize + LinkHeaderSize,    // 15
    LinkTaskMaxSize = LinkTaskMinRequest + LinkMaxPayload      // 1543
};
static_assert(sizeof(TLinkTask) == LinkTaskMaxSize, "TLinkTask layout");

// Converts the header at the start of `buf` between memory order and the
// control channel's wire order (the conversion is its own inverse: the bytes
// of each 16-bit word are exchanged).
inline void linkHeaderSwap(void *buf)
{
    quint8 *p = static_cast<quint8 *>(buf);
    for (int i = 0; i < LinkHeaderSize; i += 2) {
        quint8 t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
    }
}

#endif // TLINKMSG_H
