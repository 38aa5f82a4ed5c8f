#ifndef FIELDS_H
#define FIELDS_H

#include <QString>

// Helpers for the fixed-size records: text fields, 16-bit byte order and the
// block copy and compare used by every record reader and writer. They keep no
// state and may be called from any thread.

// Writes exactly `size` bytes at `field`: the text as UTF-8, one zero byte,
// zero bytes up to the next multiple of 8 (counted from the start of the
// field) and random bytes to the end of the field. A text that does not fit is
// cut to `size` bytes (without a zero byte when it is longer than size - 1).
void strToField(const QString &text, void *field, unsigned size);

// The UTF-8 text of a field up to its first zero byte, at most `size` bytes.
// A size of 0 or less reads nothing and gives an empty string.
QString strFromField(const char *field, int size);

// The same text, when the field holds text: false (and `out` empty) when its
// bytes up to the first zero are not whole UTF-8 sequences or hold a control
// character, as the bytes of a field never written or written with other
// keys do.
bool textFromField(const char *field, int size, QString *out);

// Exchanges the two bytes of each of the len / 2 16-bit words of `src` into
// `dst`; `src` and `dst` may be the same buffer. An odd last byte is neither
// read nor written.
void swapBytes16(const void *src, void *dst, unsigned len);

// Copies `len` bytes (the regions must not overlap); returns `dst`. A length
// of 0 or less copies nothing.
void *memCopy(void *dst, const void *src, int len);

// 0 when the `len` bytes are equal, else negative or positive as the first
// differing byte of `a` (unsigned) is smaller or larger than that of `b`.
// A length of 0 or less compares nothing and gives 0.
int memCompare(const void *a, const void *b, int len);

#endif // FIELDS_H
