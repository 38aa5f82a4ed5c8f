/*
 * Ties combo items to stored integer values and makes room for their texts, in the box when the
 * model changes and in the list when it opens.
 */
#include "settings/common/mycombobox.h"

#include "app/textroom.h"

#include <QAbstractItemView>
#include <QFontMetrics>

MyComboBox::MyComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Items added to a shown box may need more room than it has.
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { refitTextRoom(this); });
    // Both connections belong to the model the box has now; one given later by setModel would not
    // be watched.
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { refitTextRoom(this); });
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
    // A tenth is added to the widest text: 200 pixels give a minimum of 220.
    v->setMinimumWidth(int(w * 1.1));
}
