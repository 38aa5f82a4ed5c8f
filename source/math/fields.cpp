/*
 * Moves text between QString and fixed-size byte fields, and swaps, copies and compares raw bytes.
 * The writer puts a zero byte after the text, and both readers stop at the first zero, so the
 * random tail behind it is not taken for text. One reader decodes whatever bytes it finds; the
 * other refuses those that are not clean text.
 */
#include "source/math/fields.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTextCodec>

#include <cstring>

void strToField(const QString &text, void *field, unsigned size)
{
    if (!field || size == 0)
        return;
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    if (unsigned(bytes.size()) < size) {
        // With size 10, a text of 8 bytes plus its zero grows to 16 here, past the field; the copy
        // below still takes only 10.
        while (bytes.size() % 8 != 0)
            bytes.append('\0');
        QRandomGenerator *rnd = QRandomGenerator::global();
        while (unsigned(bytes.size()) < size)
            bytes.append(char(rnd->generate() & 0xFF));
    }
    std::memcpy(field, bytes.constData(), size);
}

QString strFromField(const char *field, int size)
{
    if (!field || size <= 0 || field[0] == 0)
        return QString();
    const void *zero = std::memchr(field, 0, size_t(size));
    const int len = zero ? int(static_cast<const char *>(zero) - field) : size;
    return QString::fromUtf8(field, len);
}

bool textFromField(const char *field, int size, QString *out)
{
    out->clear();
    if (!field || size <= 0)
        return true;
    const void *zero = std::memchr(field, 0, size_t(size));
    const int len = zero ? int(static_cast<const char *>(zero) - field) : size;
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(field, len, &state);
    // The converter counts a sequence cut off at the end as remaining, not invalid, so both counts
    // matter: strToField can cut a long text inside a character.
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    *out = text;
    return true;
}

void swapBytes16(const void *src, void *dst, unsigned len)
{
    const quint8 *s = static_cast<const quint8 *>(src);
    quint8 *d = static_cast<quint8 *>(dst);
    for (unsigned i = 0; i + 1 < len; i += 2) {
        // Both bytes are read before either is written, which is what lets the buffers be the
        // same.
        const quint8 lo = s[i];
        const quint8 hi = s[i + 1];
        d[i] = hi;
        d[i + 1] = lo;
    }
}

void *memCopy(void *dst, const void *src, int len)
{
    if (len > 0)
        std::memcpy(dst, src, size_t(len));
    return dst;
}

int memCompare(const void *a, const void *b, int len)
{
    if (len <= 0)
        return 0;
    return std::memcmp(a, b, size_t(len));
}
