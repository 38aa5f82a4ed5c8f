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

// The mode records after the head. Most open with masks of the IP
// connections (bit i: connection i + 1): remote devices, signal detector,
// transmitter control and, where the record has it, the PTT key.
struct TReportPortMasks
{
    quint32 remote = 0, detector = 0, transmitter = 0;
    quint32 ptt = 0;               // 0 in the records without it
};

// Mode 2: DM radio.
struct TReportPortDm
{
    enum { Size = 24 };
    TReportPortMasks masks;
    quint8 signalBits = 0;            // bit 3 SPKR, 4 CALL, 5 CSQ, 6 VOX
    quint8 radioState = 0;         // bit 0 PTT of the radio
};

// Mode 7: radio on the port's IO lines.
struct TReportPortSm
{
    enum { Size = 20 };
    TReportPortMasks masks;
    quint8 signalBits = 0;            // bit 1 CSQ, 2 VOX
    quint16 contacts = 0;          // bit i: contact i at its active level
};

// Mode 0: APX radio.
struct TReportPortApx
{
    enum { Size = 12 };
    quint8 signalBits = 0;            // bit 1 SPKR, 2 CALL, 3 CSQ, 4 VOX
    quint32 terminalPtt = 0;       // bit i: PTT of control terminal i + 1
    quint32 contacts = 0;          // bit i: contact i at its active level
};

// Modes 1 (audio transit) and 127 (test).
struct TReportPortAud
{
    enum { Size = 16 };
    TReportPortMasks masks;        // no PTT mask
    quint8 status = 0;             // bit 1 VOX
};

// Mode 3: GM control panel.
struct TReportPortGmp
{
    enum { Size = 32 };
    TReportPortMasks masks;        // no PTT mask
    quint32 rxErrors = 0, retries = 0;
    quint8 signalBits = 0;            // bit 2 VOX, 3 PTT, 4 HOOK
    quint16 state = 0, model = 0;
    quint16 txSize = 0, txUsed = 0;
};

// Mode 4: GM radio.
struct TReportPortGmr
{
    enum { Size = 36 };
    TReportPortMasks masks;
    quint32 rxErrors = 0, retries = 0;
    quint8 flags = 0;              // bit 2 VDD line, 3 VOX
    quint16 radioPtt = 0;          // non-zero: on
    quint16 state = 0;
    quint16 txSize = 0, txUsed = 0;
};

// Mode 5: handset terminal.
struct TReportPortMic
{
    enum { Size = 16 };
    TReportPortMasks masks;        // no PTT mask
    quint8 signalBits = 0;            // bit 1 PTT, 2 HOOK, 3 VOX
    quint16 contacts = 0;          // bit i: contact i at its active level
};

// Mode 6: repeater.
struct TReportPortRep
{
    enum { Size = 24 };
    TReportPortMasks masks;
    quint8 signalBits = 0;            // bit 1 CSQ, 2 VOX
    quint16 pttTimer = 0;          // seconds
    quint16 contacts = 0;          // bit i: contact i at its active level
};

// Each reader returns false, leaving `out` alone, when the record is shorter
// than its size; it reads only the record's bytes of a longer one.
bool readPortRecord(const QByteArray &record, TReportPortDm &out);
bool readPortRecord(const QByteArray &record, TReportPortSm &out);
bool readPortRecord(const QByteArray &record, TReportPortApx &out);
bool readPortRecord(const QByteArray &record, TReportPortAud &out);
bool readPortRecord(const QByteArray &record, TReportPortGmp &out);
bool readPortRecord(const QByteArray &record, TReportPortGmr &out);
bool readPortRecord(const QByteArray &record, TReportPortMic &out);
bool readPortRecord(const QByteArray &record, TReportPortRep &out);

enum {
    ReportPortDmSize = TReportPortDm::Size,
    ReportPortRadioIoSize = TReportPortSm::Size,
    ReportPortApxSize = TReportPortApx::Size,
    ReportPortAudioSize = TReportPortAud::Size,
    ReportPortGmPanelSize = TReportPortGmp::Size,
    ReportPortGmRadioSize = TReportPortGmr::Size,
    ReportPortHandsetSize = TReportPortMic::Size,
    ReportPortRepeaterSize = TReportPortRep::Size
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
