#ifndef TMCDFILE_H
#define TMCDFILE_H

#include "device/tdevcfg.h"
#include "source/termsettings.h"

#include <QByteArray>

// A configuration file (.mcd): the MD5 digest of the configuration record,
// then the record itself, the whole enciphered with the "mcd" cipher of the
// terminal settings file. 16 + 7200 bytes, both multiples of the cipher's
// block, so the file is exactly as long as its plain content.
enum { McdFileSize = 16 + CfgMap::TotalSize }; // 7216

enum McdDecodeResult {
    McdDecoded = 0,
    McdWrongSize, // fewer than McdFileSize bytes
    McdDamaged    // the digest does not match the record (or another key)
};

// The McdFileSize bytes of a file holding `record`.
QByteArray mcdFileEncode(const TDevCfg &record, const TCipherParams &cipher);
// The record held in a file's bytes, of which the first McdFileSize are
// looked at (a longer file reads as its first bytes). Anything but
// McdDecoded leaves `out` alone.
McdDecodeResult mcdFileDecode(const QByteArray &bytes, const TCipherParams &cipher, TDevCfg &out);

#endif // TMCDFILE_H
