#ifndef TSETTINGSFILE_H
#define TSETTINGSFILE_H

#include "link/tlinkcfg.h"
#include "source/termsettings.h"

#include <QByteArray>
#include <QtGlobal>

// The terminal's own settings file (tz740-1z10.ini). Its 173 plain bytes,
// little-endian: an 8-byte reserved field that the terminal does not
// interpret, the link settings, the main window's geometry (x, y, width,
// height, signed 32-bit) and a check value, the complement of the CRC-32 of
// the 169 bytes before it. The file holds them enciphered to 176 bytes with
// the "settings" cipher of the terminal settings file.
enum {
    SettingsFilePlainSize = 173,
    SettingsFileSize = 176
};

struct TSettingsFileContent
{
    quint8 reserved[8];
    TLinkCfg link;
    qint32 geometry[4];
};

// The content of the file's bytes, of which at most the first
// SettingsFileSize are looked at. False, leaving `out` alone, when fewer than
// SettingsFilePlainSize bytes are given or the check value is wrong.
bool settingsFileDecode(const QByteArray &bytes, const TCipherParams &cipher, TSettingsFileContent &out);
// The SettingsFileSize bytes of a file holding `content`.
QByteArray settingsFileEncode(const TSettingsFileContent &content, const TCipherParams &cipher);

#endif // TSETTINGSFILE_H
