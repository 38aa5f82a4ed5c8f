#ifndef TSTREAMMSG_H
#define TSTREAMMSG_H

#include "source/linkheader.h"

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// The messages the controller streams to the protocol trace (module 25) and
// to the oscilloscope (module 26), as the link hands them to the windows:
// [status][TLinkHeader][data]. The module and the header's length fields are
// not looked at: the data is the rest of the message.

// Kinds of the trace module.
enum {
    TraceSwitch = 0, // request, 1 byte: 1 trace on, 0 off
    TraceFrame = 1   // from the controller: the frame's bytes
};

// Kinds of the oscilloscope module.
enum {
    ScopeRun = 0,       // request, 1 byte: 1 start streaming, 0 stop
    ScopeGenerator = 1, // request: u16 frequency code, u16 level code
    ScopeSamples = 2    // from the controller: signed 16-bit samples
};

// The header of a traced frame: status 1, a whole header of kind TraceFrame
// whose index is a trace channel with its bit set in `mask`, and at least one
// frame byte; the frame is the rest of the message, msg.mid(1 +
// LinkHeaderSize). False for any other message, leaving `header` alone.
bool takeTraceFrame(const QByteArray &msg, quint8 mask, TLinkHeader &header);

// The samples of a sample message of the signal `index`: status 1, a whole
// header of kind ScopeSamples and that index. Each little-endian signed
// 16-bit value s becomes s / 32767.0; a trailing odd byte is ignored. False
// for any other message, leaving `samples` alone.
bool takeScopeSamples(const QByteArray &msg, int index, QVector<double> &samples);

#endif // TSTREAMMSG_H
