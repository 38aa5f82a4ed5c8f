// What the end-to-end tests of the oscilloscope and the trace window read
// off the windows and the captured frames.
#ifndef TOOLSCENARIO_H
#define TOOLSCENARIO_H

#include "tools/wdevoscilloscope.h"

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>

// The oscilloscope's RMS readout in its unit (mB); NaN before the first value.
inline double scopeRms(WDevOscilloscope *w)
{
    static const QRegularExpression re(QStringLiteral("^RMS=(-?[0-9.]+) mB$"));
    const QList<QGraphicsItem *> items = w->findChild<QGraphicsView *>()->scene()->items();
    for (QGraphicsItem *i : items)
        if (auto *t = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(i))
            if (t->zValue() == -998) {
                const QRegularExpressionMatch m = re.match(t->text());
                return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
            }
    return std::nan("");
}

// An Ethernet frame carrying IPv4 whose header checksum holds and whose
// total length matches the frame.
inline bool ipv4FrameOk(const QByteArray &f)
{
    if (f.size() < 34 || quint8(f[12]) != 0x08 || quint8(f[13]) != 0x00 || quint8(f[14]) != 0x45)
        return false;
    const uchar *ip = reinterpret_cast<const uchar *>(f.constData()) + 14;
    quint32 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += quint32(ip[i] << 8 | ip[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum == 0xFFFF && qFromBigEndian<quint16>(ip + 2) == f.size() - 14;
}

#endif // TOOLSCENARIO_H
