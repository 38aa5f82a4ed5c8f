/*
 * A line edit that holds either an IPv4 address or a name, depending on its type. addr and name
 * outlive a change of type, so setAddr and setName work in either mode and the value shows once
 * its mode is set. getAddr and getName answer only in their own mode and store what they read.
 */
#include "settings/common/tipaddredit.h"

#include <QHostAddress>
#include <QStringList>

namespace {
QString dotted(quint32 a)
{
    return QHostAddress(a).toString();
}
} // namespace

TIpAddrEdit::TIpAddrEdit(QWidget *parent, int type, int maxLen)
    : QLineEdit(parent), mode(2), maxLen(qBound(1, maxLen, 255)), addr(0)
{
    // mode starts as 2, which has to differ from the type: a match would return early and leave
    // the field without mask or length limit.
    setType(type);
}

void TIpAddrEdit::setType(int t)
{
    if (t == mode)
        return;
    if (t == IpAddrByAddress) {
        // Typed text that getAddr or getName has not fetched is dropped here; the field then shows
        // the kept value.
        clear();
        setMaxLength(15);
        // A 0 in the mask allows a digit without requiring it, so groups can come back empty.
        setInputMask(QStringLiteral("000.000.000.000;"));
        showText(dotted(addr));
        mode = t;
    } else if (t == IpAddrByName) {
        clear();
        setInputMask(QString());
        setMaxLength(maxLen);
        showText(name);
        mode = t;
    }
}

void TIpAddrEdit::showText(const QString &text)
{
    // The text from its first character, whatever room the field has.
    setText(text);
    setCursorPosition(0);
}

void TIpAddrEdit::setAddr(quint32 a)
{
    addr = a;
    if (mode == IpAddrByAddress)
        showText(dotted(a));
}

// An empty group counts as 0 and leading zeros are dropped: "010.1..5" gives 10.1.0.5. "1.2.3"
// fails for want of a fourth group. out is written only on success.
bool TIpAddrEdit::parseAddr(const QString &text, quint32 *out)
{
    const QStringList groups = text.split(QLatin1Char('.'));
    QStringList rebuilt;
    for (const QString &g : groups) {
        quint32 v = 0;
        if (!g.isEmpty()) {
            // Only digits: a sign or a blank makes no address.
            for (const QChar c : g)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return false;
            bool ok = false;
            v = g.toUInt(&ok, 10);
            // ok is false when the digits overflow 32 bits.
            if (!ok || v > 255)
                return false;
        }
        rebuilt << QString::number(v);
    }
    QHostAddress h;
    if (rebuilt.size() != 4 || !h.setAddress(rebuilt.join(QLatin1Char('.')))
        || h.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    *out = h.toIPv4Address();
    return true;
}

bool TIpAddrEdit::getAddr(quint32 *out)
{
    if (mode != IpAddrByAddress || !out)
        return false;
    quint32 a = 0;
    if (!parseAddr(text(), &a))
        return false;
    addr = a;
    *out = a;
    return true;
}

void TIpAddrEdit::setName(const QString &s)
{
    name = s;
    if (mode == IpAddrByName)
        showText(s);
}

bool TIpAddrEdit::getName(QString *out)
{
    if (mode != IpAddrByName || !out)
        return false;
    name = text();
    *out = name;
    return true;
}
