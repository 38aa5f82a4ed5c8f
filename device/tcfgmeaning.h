#ifndef TCFGMEANING_H
#define TCFGMEANING_H

#include <QByteArray>
#include <QtGlobal>

struct TCipherParams;
struct TDevCfg;

// Whether two configuration records say the same to the controller. Most
// bytes compare as they are; where one content has several byte forms the
// content is compared:
//  - the board description and the user account's name and password compare
//    by their text up to the terminating zero: the bytes behind it are random
//    filler that every store draws anew. The account fields are enciphered:
//    they compare deciphered with `account`, as they are without it;
//  - a decoder's buffer length 0 is read as 20 ms.
// `a` and `b` are whole records (CfgMap::TotalSize bytes).
bool sameCfgMeaning(const quint8 *a, const quint8 *b, const TCipherParams *account);

// The same with the terminal's account cipher, when its settings hold one.
bool sameCfgMeaning(const quint8 *a, const quint8 *b);
// The same for a record kept as bytes: one of another size says something
// else.
bool sameCfgMeaning(const quint8 *a, const QByteArray &b);

// A copy of the record's bytes, to keep and compare.
QByteArray cfgBytes(const TDevCfg &record);

#endif // TCFGMEANING_H
