/*
 * Creates combo boxes that keep the stored code as item data beside the shown text, and supplies
 * the column width for sizing them.
 */
#include "settings/ports/portwidgets.h"

#include "settings/common/mycombobox.h"
#include "settings/common/wdevpage.h"

MyComboBox *newPortCombo(QWidget *parent, int width, const QList<PortChoice> &items)
{
    MyComboBox *c = new MyComboBox(parent);
    c->setFixedSize(width, 20);
    for (const PortChoice &i : items)
        c->addItem(i.second, i.first);
    return c;
}

int portColumn1(QWidget *grid)
{
    return int(WDevPage::columnWidth(grid, 1));
}
