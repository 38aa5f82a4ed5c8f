#ifndef TLINKCFG_H
#define TLINKCFG_H

#include <QtGlobal>
#include <cstddef>

// Link settings, stored byte for byte in the settings file and edited by the
// connection dialog. Packed records, multi-byte numbers little-endian (the
// program runs on little-endian hosts only). IPv4 addresses are numbers whose
// most significant byte is the first octet (10.254.254.10 is 0x0AFEFE0A).

enum {
    LinkKindNone = 0,   // "Отключено"
    LinkKindRemote = 1, // "NETWORK"
    LinkKindLocal = 2   // "USB HDLC"
};

enum {
    LinkAddrByAddress = 0, // the controller is reached by controllerAddr
    LinkAddrByName = 1     // ... by controllerName
};

#pragma pack(push, 1)

// Settings of the remote link, 112 bytes.
struct TLinkRemoteCfg
{
    quint8 addressing;        // 0 by address, 1 by name
    quint8 reserved1[3];      // written as zero
    quint32 localAddr;        // local interface to bind to (0: any)
    quint32 controllerAddr;   // controller's IPv4 address
    quint16 port;             // controller's TCP port, also the RTP destination port
    char controllerName[32];  // text field; the link uses at most its first 16 bytes
    char userName[32];        // text field; edited and stored, not read by the link
    char password[32];        // text field; edited and stored, not read by the link
    quint8 reserved2[2];      // written as zero
};

// Link settings, 145 bytes.
struct TLinkCfg
{
    quint8 kind;              // LinkKindNone, LinkKindRemote, LinkKindLocal
    char portName[32];        // serial port of the local link, text field
    TLinkRemoteCfg remote;
};

#pragma pack(pop)

static_assert(sizeof(TLinkRemoteCfg) == 112, "TLinkRemoteCfg must be 112 bytes");
static_assert(sizeof(TLinkCfg) == 145, "TLinkCfg must be 145 bytes");
static_assert(offsetof(TLinkRemoteCfg, localAddr) == 4, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, controllerAddr) == 8, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, port) == 12, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, controllerName) == 14, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, userName) == 46, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, password) == 78, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkRemoteCfg, reserved2) == 110, "TLinkRemoteCfg layout");
static_assert(offsetof(TLinkCfg, portName) == 1, "TLinkCfg layout");
static_assert(offsetof(TLinkCfg, remote) == 33, "TLinkCfg layout");

// Default values of the link settings.
enum : quint32 {
    LinkDefaultControllerAddr = 0x0AFEFE0Au, // 10.254.254.10
    LinkDefaultPort = 30100u
};

// Fills `cfg` with the default link settings: no link, port name "----",
// addressing by name "Z740-0000", controller 10.254.254.10, port 30100, and
// the default user name and password of the terminal settings file
// (account/defaultName, account/defaultPassword). When one of those settings
// is missing its field is left empty and a warning naming it is printed.
void linkCfgDefaults(TLinkCfg *cfg);

#endif // TLINKCFG_H
