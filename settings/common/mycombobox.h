#ifndef MYCOMBOBOX_H
#define MYCOMBOBOX_H

#include <QComboBox>

// Combo box whose items carry the stored value of a setting as Qt::UserRole
// data; pages select and read items by value, never by position.
class MyComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MyComboBox(QWidget *parent = nullptr);

    // The current item's value; 0 without a current item.
    int currentValue() const;
    // Selects the first item carrying `v`, item 0 when none does.
    void setCurrentValue(int v);

    void showPopup() override;
    // Widens the drop-down list (not the box) so that no item text is cut.
    void adjustPopupWidth();
};

#endif // MYCOMBOBOX_H
