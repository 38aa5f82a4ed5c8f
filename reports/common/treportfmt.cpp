/*
 * Turns raw record bytes into numbers and numbers into label text. The multi-byte readers test the
 * whole field with has before they form a pointer into the data, so a short record yields zeros.
 */
#include "reports/common/treportfmt.h"

#include "source/math/tbyteorder.h"

#include <QStringList>

quint8 TRecordReader::u8(int offset) const
{
    return has(offset, 1) ? quint8(data.at(offset)) : 0;
}

quint16 TRecordReader::u16(int offset) const
{
    if (!has(offset, 2))
        return 0;
    return loadLe16(byteData(data, offset));
}

quint32 TRecordReader::u32(int offset) const
{
    if (!has(offset, 4))
        return 0;
    return loadLe32(byteData(data, offset));
}

quint64 TRecordReader::u64(int offset) const
{
    if (!has(offset, 8))
        return 0;
    return loadLe64(byteData(data, offset));
}

// Unlike the number readers, this one returns the part of a field that is present; only a start
// outside the data or a width of 0 or less gives an empty result.
QByteArray TRecordReader::bytes(int offset, int width) const
{
    if (offset < 0 || width <= 0 || offset >= data.size())
        return QByteArray();
    return data.mid(offset, width);
}

QString ipText(quint32 v)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v >> 24).arg((v >> 16) & 255).arg((v >> 8) & 255).arg(v & 255);
}

QString endpointText(quint32 ip, quint16 port)
{
    return ipText(ip) + QStringLiteral(" [") + QString::number(port) + QStringLiteral("]");
}

QString macText(const QByteArray &six)
{
    QStringList parts;
    // The cast to quint8 keeps a byte such as 0xAB from being widened as a negative char.
    for (int i = 0; i < six.size() && i < 6; ++i)
        parts << QStringLiteral("%1").arg(quint8(six.at(i)), 2, 16, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

QString recordText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control)
            c = QChar(QChar::ReplacementCharacter);
    return out;
}

QString fixedText(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// The upper half holds whole seconds, the lower half 65536ths: 0x00018000 is 1.5 s and gives 1500.
double fixed1616Ms(quint32 v)
{
    return (double(v & 0xFFFF) / 65536.0 + double(v >> 16)) * 1000.0;
}

// Below a full buffer the result stops at 99: 2 of 3 gives 66.
int barPercent(quint64 used, quint64 size)
{
    if (size == 0)
        return 0;
    if (used >= size)
        return 100;
    // Exact for every 64-bit pair: the product is formed in 128 bits.
    return int((unsigned __int128)used * 100 / size);
}
