#ifndef RECORDCHECK_H
#define RECORDCHECK_H

// What every statistics record reader promises, checked on a fuzzer's input:
// a payload shorter than the record is refused and leaves the output alone;
// a longer one reads as its first `size` bytes alone do. `text` gives every
// field of a record and the texts its page makes of them, so that a field read
// from beyond the record, or one left unread, shows as a difference.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>

template <typename T, typename Read, typename Text>
QString checkRecord(const QByteArray &payload, int size, Read read, Text text)
{
    T got;
    const QString untouched = text(got);
    const bool ok = read(payload, got);
    if (ok != (payload.size() >= size))
        __builtin_trap();
    if (!ok) {
        if (text(got) != untouched)
            __builtin_trap();
        return QString();
    }
    const QString shown = text(got);
    T head;
    if (!read(payload.left(size), head) || text(head) != shown)
        __builtin_trap();
    return shown;
}

// The fields of a record as one text.
inline QString fieldsText(std::initializer_list<quint64> fields)
{
    QStringList parts;
    for (const quint64 v : fields)
        parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
}

#endif // RECORDCHECK_H
