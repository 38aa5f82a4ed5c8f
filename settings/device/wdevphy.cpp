/*
 * Shows the PHY record through a single page in a tab widget. The constructor gives the page its
 * defaults but keeps it out of the tabs; loadRecord then adds it and fills it from the record.
 * Saving runs the pages over a copy.
 */
#include "settings/device/wdevphy.h"

#include "device/tdevcfg.h"
#include "settings/common/wsettingswarn.h"
#include "settings/device/wdevphymode.h"

#include <QIcon>
#include <QTabWidget>

WDevPhy::WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode)
    : WDevCfgWin(parent, winId, mode), record(reinterpret_cast<quint8 *>(phy))
{
    setWindowIcon(QIcon(":/images/phy.png"));
    tabs = setPagesBody(QTabWidget::Triangular);

    pages[0] = new WDevPhyMode(tabs, accessMode);
    const int at = tabs->indexOf(pages[0]);
    if (at >= 0)
        tabs->removeTab(at);
    pages[0]->hide();
    pages[0]->setDefault();
    finishConstruction();
}

void WDevPhy::loadRecord()
{
    tabs->addTab(pages[0], pages[0]->objectName());
    if (record)
        pages[0]->load(record);
}

void WDevPhy::storeRecord()
{
    if (record)
        pages[0]->store(record);
}

void WDevPhy::slDefault()
{
    for (WDevPhyPage *p : pages)
        if (p)
            p->setDefault();
}

bool WDevPhy::saveRecord()
{
    return pages[0] && storeThroughCopy<CfgMap::PhySize>(record, [this](quint8 *copy) {
        // One refusal, or an empty slot in pages, makes the whole save fail.
        for (WDevPhyPage *p : pages)
            if (!p || !p->store(copy))
                return false;
        return true;
    });
}
