#ifndef TEXTLIMIT_H
#define TEXTLIMIT_H

#include <QString>

// The longest start of `text` whose UTF-8 form has at most `maxBytes` bytes,
// cut only between characters (a surrogate pair stays whole).
QString utf8Prefix(const QString &text, int maxBytes);

#endif // TEXTLIMIT_H
