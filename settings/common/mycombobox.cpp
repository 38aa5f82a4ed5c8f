#include "settings/common/mycombobox.h"

#include <QAbstractItemView>
#include <QFontMetrics>

MyComboBox::MyComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

int MyComboBox::currentValue() const
{
    if (currentIndex() < 0)
        return 0;
    return currentData(Qt::UserRole).toInt();
}

void MyComboBox::setCurrentValue(int v)
{
    const int i = findData(v, Qt::UserRole);
    setCurrentIndex(i >= 0 ? i : 0);
}

void MyComboBox::showPopup()
{
    adjustPopupWidth();
    QComboBox::showPopup();
}

void MyComboBox::adjustPopupWidth()
{
    QAbstractItemView *v = view();
    if (!v)
        return;
    const QFontMetrics fm(v->font());
    int w = 0;
    for (int i = 0; i < count(); ++i) {
        const QRect r = fm.boundingRect(itemText(i));
        w = qMax(w, r.right() - r.left() + 1);
    }
    v->setMinimumWidth(int(w * 1.1));
}
