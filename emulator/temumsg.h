#ifndef TEMUMSG_H
#define TEMUMSG_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One controller message header as the controller sees it. On the control
// channel it travels as four big-endian 16-bit words (module; kind and index;
// len; replyLen), on the stream channel little-endian in field order.
struct TEmuHeader
{
    quint16 module = 0;
    quint8 index = 0;
    quint8 kind = 0;
    quint16 len = 0;
    quint16 replyLen = 0;
};

namespace EmuMsg {
constexpr int HeaderSize = 8;
constexpr int MaxFrame = 1458;   // largest payload of one control frame
constexpr int MaxMessage = 1536; // largest message, header included

// Header of a control message as it came off the wire; false when shorter
// than a header.
bool fromWire(const QByteArray &msg, TEmuHeader *h);
// Control message: header in wire order, then the payload unchanged.
QByteArray toWire(const TEmuHeader &h, const QByteArray &payload);
// Stream message: little-endian header, then the payload.
QByteArray toMemory(const TEmuHeader &h, const QByteArray &payload);

// Readable one-line form for the trace. With `hidePayload` the payload bytes
// are not shown (login blocks and challenges).
QString describe(const TEmuHeader &h, const QByteArray &payload, bool hidePayload);
QString hex(const QByteArray &bytes, int max = 32);
} // namespace EmuMsg

#endif // TEMUMSG_H
