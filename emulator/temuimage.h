#ifndef TEMUIMAGE_H
#define TEMUIMAGE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>

struct TDevCfg;

// The configuration image that the controller keeps at offset 0 of its
// configuration memory: CRC-32 and length of the record stream, then the
// records (12-byte header and data), the last one the end record of type 15.
// The emulator builds its own image from a configuration record so that a
// read works on a fresh start, and can damage it on purpose.
namespace EmuImage {

enum Fault {
    NoFault,
    FaultCrc32,        // crc32: the CRC-32 field does not match the stream
    FaultFcs,          // fcs: the first record's FCS is wrong
    FaultType,         // type: the first record has the unknown type 16
    FaultLength,       // length: the last data record's length runs past the stream
    FaultHeaderLength, // header-length: the stream length reaches past the memory
};

bool faultFromName(const QString &name, Fault *fault);
QString faultNames();

// The image of `cfg`; the stamp (format 257 and `now`) is written into `cfg`
// first.
QByteArray build(TDevCfg &cfg, const QDateTime &now);
// The image of the default configuration (EmuDefaults::record), stamped
// now, with `fault` applied.
QByteArray defaultImage(Fault fault);
// Damages an image built by `build`; the checksums that are not the target of
// the fault are made to match again.
void corrupt(QByteArray &image, Fault fault);

} // namespace EmuImage

#endif // TEMUIMAGE_H
