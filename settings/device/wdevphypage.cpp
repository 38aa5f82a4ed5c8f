/*
 * Gives PHY pages do-nothing load, store and setDefault to override, and passes layout work to the
 * shared page functions.
 */
#include "settings/device/wdevphypage.h"

#include "settings/common/wdevpage.h"

#include <QVBoxLayout>

WDevPhyPage::WDevPhyPage(QWidget *parent, int level)
    : QWidget(nullptr), level(level)
{
    box = setUpPage(this, parent, &pageWidth);
}

void WDevPhyPage::load(const quint8 *record)
{
    Q_UNUSED(record);
}

// True by default, so a page with nothing to write does not make WDevPhy::saveRecord fail.
bool WDevPhyPage::store(quint8 *record)
{
    Q_UNUSED(record);
    return true;
}

void WDevPhyPage::setDefault()
{
}

QWidget *WDevPhyPage::createGrid(const QVector<double> &ratios)
{
    return createPageGrid(this, pageWidth, ratios);
}

void WDevPhyPage::addRow(QWidget *grid, const QString &label, QWidget *w)
{
    WDevPage::addRow(grid, label, w);
}

void WDevPhyPage::addSection(QWidget *w)
{
    addPageSection(box, w);
}
