#ifndef TEMUDEFAULTS_H
#define TEMUDEFAULTS_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TCipherParams;

// The configuration a controller holds before anyone has written it: the
// default configuration that the terminal builds for a new one. The emulator
// keeps its own copy, written field by field from the record layouts, so that
// the terminal's windows are tried against values it did not produce itself.
namespace EmuDefaults {

constexpr int RecordSize = 7200;

// The 7200-byte record: descriptor part and stamp zero (the image builder
// stamps it), the network name made from `serial`. The user account's name
// "admin" and `password` are enciphered with `account`; without it both
// fields stay zero. The text fields' filler is random.
QByteArray record(quint16 serial, const TCipherParams *account, const QString &password);

// The same with the account cipher and default password of the terminal
// settings the emulator was given.
QByteArray record();

} // namespace EmuDefaults

#endif // TEMUDEFAULTS_H
