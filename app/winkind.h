#ifndef WINKIND_H
#define WINKIND_H

// Window kinds: bits 0-15 of a window id. The kind selects the class the
// main window creates; 0 names no window.
enum WinKind : int {
    KindNone = 0,
    KindTaskRead = 1,          // WDevTaskRd: read the configuration
    KindTaskWrite = 2,         // WDevTaskWd: write the configuration
    KindTaskFirmware = 3,      // WDevTaskFw: upload the firmware
    KindReset = 4,             // no window: controller reset
    KindNetArp = 5,            // WDevNetArp
    KindNetDhcp = 6,           // WDevNetDhcp: network name
    KindNetCh = 7,             // WDevNetCh: network channel, index 0-11
    KindNetMux = 8,            // WDevNetMux: switch
    KindUser = 9,              // WDevUser
    KindPhy = 10,              // WDevPhy: driver
    KindCodecReg = 11,         // WDevCodecReg
    KindPort = 12,             // WDevPort: radio port, index 0-1
    KindCodecInp = 13,         // WDevCodecInp: audio input of a port
    KindCodecOut = 14,         // WDevCodecOut: audio output 1 of a port
    KindCodecOutH = 15,        // WDevCodecOutH: audio output 2 of a port
    KindEncoder = 16,          // WDevEncoder, index 0-3
    KindDecoder = 17,          // WDevDecoder, index 0-7
    KindRecorder = 18,         // WDevRecorder
    KindReportGeneral = 19,    // WDevReportGeneral
    KindReportPort = 20,       // WDevReportPort, index 0-1
    KindReportENet = 21,       // WDevReportENet
    KindReportENetCh = 22,     // WDevReportENetCh, index 0-11
    KindReportHNet = 23,       // WDevReportHNet
    KindReportHNetCh = 24,     // WDevReportHNetCh
    KindReportDecCh = 25,      // WDevReportDecCh, index 0-7
    KindOscilloscope = 26,     // WDevOscilloscope, index 0-3
    KindTrace = 27,            // WDevTrace
    KindBoard = 28,            // WDevBoard: board information
    KindInfo = 29,             // WInfo: the about window
    KindLinkReportGeneral = 30, // WLinkReportGeneral: the terminal's serial link
    KindLinkReportHNet = 31,   // WLinkReportHNet: the terminal's own stack
    KindLinkReportHNetCh = 32, // WLinkReportHNetCh: a connection of that stack
    KindLast = KindLinkReportHNetCh
};

// A window id: the kind in bits 0-15, an index (port, channel, encoder,
// decoder ...) in bits 16-23 and a group in bits 24-31 (the type of a network
// channel). Each part is cut to its bits.
constexpr int winIdPack(int kind, int index = 0, int group = 0)
{
    return int(unsigned(kind & 0xFFFF) | unsigned(index & 0xFF) << 16 | unsigned(group & 0xFF) << 24);
}
constexpr int winIdKind(int id) { return id & 0xFFFF; }
constexpr int winIdIndex(int id) { return (id >> 16) & 0xFF; }
constexpr int winIdGroup(int id) { return (id >> 24) & 0xFF; }

// The id under which the reset request goes out: above every kind, so no
// window receives its answer.
constexpr int ResetRequestId = KindLast + 1;

#endif // WINKIND_H
