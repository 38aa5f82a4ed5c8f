#include "settings/ports/portname.h"

#include "settings/common/wdevpage.h"

#include <QLineEdit>

QLineEdit *newPortNameEdit(QWidget *parent, int width, int maxLen)
{
    QLineEdit *e = new QLineEdit(parent);
    e->setMaxLength(maxLen);
    e->setFixedSize(width, 20);
    return e;
}

// The converters move the units byte by byte, so a field may lie at any address.
void loadPortName(QLineEdit *edit, const quint8 *field, quint16 units)
{
    edit->setText(WDevPage::fromUtf16Field(reinterpret_cast<const quint16 *>(field), units));
}

void storePortName(const QLineEdit *edit, quint8 *field, quint16 units)
{
    WDevPage::toUtf16Field(edit->text(), reinterpret_cast<quint16 *>(field), units);
}

void storeRadioModelNumber(quint8 *field)
{
    WDevPage::toLatin1Field(QStringLiteral("M50RNF9AA2AN"), reinterpret_cast<char *>(field), 12);
}
