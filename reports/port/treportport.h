#ifndef TREPORTPORT_H
#define TREPORTPORT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The port record (module 21, command 1): a 32-byte head, the same in every
// port mode, followed by the record of the port's current mode. Read field
// by field from the little-endian payload.

// Port mode codes (byte 0 of the head).
namespace PortRecordMode {
enum : quint8 {
    Apx = 0,
    Audio = 1,
    Dm = 2,
    GmPanel = 3,
    GmRadio = 4,
    Handset = 5,
    Repeater = 6,
    RadioIo = 7,
    Off = 8,
    Test = 127
};
}

// Mode word of a port whose mode is not known yet (mode 8, model 9; no mode
// has a model 9).
constexpr quint16 ReportPortModeUnknown = 0x0908;

enum { ReportPortHeadSize = 32 };

struct TReportPortHead
{
    quint8 portMode = 0;
    quint8 model = 0;
    quint8 flags = 0;        // bit 0 BAT line, bit 1 link, bit 3 signal detector
    quint32 ipMask = 0;      // bit i: IP connection i+1 active
    quint32 bufferSize = 0;
    quint32 bufferUsed = 0;
    quint32 syncResets = 0;
    quint32 syncTimer = 0;   // units of 31.25 ms
    quint16 voltage1 = 0;    // low half of the field: volts x 4096
    quint16 voltage2 = 0;

    bool flag(int bit) const { return (flags >> bit) & 1u; }
};

// False, leaving `out` alone, when the payload is shorter than the head.
bool readPortHead(const QByteArray &payload, TReportPortHead &out);

// The mode word (mode in the low byte, model in the high byte) of a port
// record payload; false for a payload of 2 bytes or fewer, which cannot
// tell a mode.
bool portModeWord(const QByteArray &payload, quint16 &word);

// Sizes of the mode records after the head.
enum {
    ReportPortDmSize = 24,
    ReportPortRadioIoSize = 20,
    ReportPortApxSize = 12,
    ReportPortAudioSize = 16,
    ReportPortGmPanelSize = 32,
    ReportPortGmRadioSize = 36,
    ReportPortHandsetSize = 16,
    ReportPortRepeaterSize = 24
};

// The sync timer in milliseconds with 2 decimals (one unit is 31.25 ms).
QString syncTimerText(quint32 units);
// Source texts (for the pages' translation call) of the GM control panel's
// state (0-6) and model (0-2), and of the GM radio's state (0-3); null for a
// code outside the table, which the pages show as "-".
const char *gmPanelStateSource(quint16 code);
const char *gmPanelModelSource(quint16 code);
const char *gmRadioStateSource(quint16 code);

#endif // TREPORTPORT_H
