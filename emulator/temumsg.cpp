/*
 * Converts message headers between the struct and their two byte layouts, and formats messages for
 * the trace. The len field is carried as given and not compared with the payload, so a caller can
 * send a length that differs from the real one.
 */
#include "emulator/temumsg.h"

#include <QtEndian>

namespace EmuMsg {

bool fromWire(const QByteArray &msg, TEmuHeader *h)
{
    // A short message leaves *h untouched.
    if (msg.size() < HeaderSize)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(msg.constData());
    h->module = qFromBigEndian<quint16>(p);
    h->kind = p[2];
    h->index = p[3];
    h->len = qFromBigEndian<quint16>(p + 4);
    h->replyLen = qFromBigEndian<quint16>(p + 6);
    return true;
}

QByteArray toWire(const TEmuHeader &h, const QByteArray &payload)
{
    QByteArray out(HeaderSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    qToBigEndian<quint16>(h.module, p);
    p[2] = h.kind;
    p[3] = h.index;
    qToBigEndian<quint16>(h.len, p + 4);
    qToBigEndian<quint16>(h.replyLen, p + 6);
    out.append(payload);
    return out;
}

QByteArray toMemory(const TEmuHeader &h, const QByteArray &payload)
{
    QByteArray out(HeaderSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint16>(h.module, p);
    // Index comes before kind here, the reverse of toWire, so the two layouts differ in more than
    // the byte order of the words.
    p[2] = h.index;
    p[3] = h.kind;
    qToLittleEndian<quint16>(h.len, p + 4);
    qToLittleEndian<quint16>(h.replyLen, p + 6);
    out.append(payload);
    return out;
}

QString hex(const QByteArray &bytes, int max)
{
    QString s = QString::fromLatin1(bytes.left(max).toHex(' '));
    // The mark shows that bytes were cut: with max 32, a 40-byte payload prints 32 bytes and "
    // ...".
    if (bytes.size() > max)
        s += QStringLiteral(" ...");
    return s;
}

QString describe(const TEmuHeader &h, const QByteArray &payload, bool hidePayload)
{
    // Prints both the len field and the real payload size, so a mismatch can be seen.
    QString s = QStringLiteral("module=%1 kind=%2 index=%3 len=%4 replyLen=%5 [%6 bytes]")
                    .arg(h.module)
                    .arg(h.kind)
                    .arg(h.index)
                    .arg(h.len)
                    .arg(h.replyLen)
                    .arg(payload.size());
    if (hidePayload) {
        if (!payload.isEmpty())
            s += QStringLiteral(" (not shown)");
    } else if (!payload.isEmpty()) {
        s += QLatin1Char(' ') + hex(payload);
    }
    return s;
}

} // namespace EmuMsg
