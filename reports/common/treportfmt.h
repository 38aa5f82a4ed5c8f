#ifndef TREPORTFMT_H
#define TREPORTFMT_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reading and showing the little-endian statistics records. Nothing here
// reads outside the bytes it is given.

// Bounds-checked little-endian reader over a record: a field that does not
// lie wholly inside the bytes reads as 0.
class TRecordReader
{
public:
    explicit TRecordReader(const QByteArray &bytes) : data(bytes) {}
    // The reader keeps a reference: a temporary would be gone before the
    // first read.
    explicit TRecordReader(QByteArray &&) = delete;

    int size() const { return data.size(); }
    bool has(int offset, int width) const
    {
        return offset >= 0 && width >= 0 && offset <= data.size() - width;
    }
    quint8 u8(int offset) const;
    quint16 u16(int offset) const;
    quint32 u32(int offset) const;
    quint64 u64(int offset) const;
    // `width` bytes from offset, or fewer when the record ends first.
    QByteArray bytes(int offset, int width) const;

private:
    const QByteArray &data;
};

// Dotted text of an address held as a 32-bit number: the most significant
// byte first ("192.168.1.10").
QString ipText(quint32 v);
// Address and port: "192.168.1.10 [5000]".
QString endpointText(quint32 ip, quint16 port);
// Six bytes as lower-case hex pairs joined by ':'; fewer bytes give what
// there is.
QString macText(const QByteArray &six);
// A text from a record as a label shows it: each control character (tab,
// line break and the like) becomes U+FFFD, so that a name never breaks,
// stretches or moves the row it sits in.
QString recordText(const QString &text);
// Unsigned value with a fixed number of decimals ('f' format).
QString fixedText(double v, int decimals);
// A 16.16 fixed-point number of seconds in milliseconds.
double fixed1616Ms(quint32 v);
// Share of `used` in `size` in percent for a bar: truncated toward zero,
// 0 for a size of 0, at most 100 (an overfull buffer shows a full bar).
int barPercent(quint64 used, quint64 size);

#endif // TREPORTFMT_H
