#include "settings/device/wdevphy.h"

#include "device/tdevcfg.h"
#include "settings/common/wsettingsform.h"
#include "settings/common/wsettingswarn.h"
#include "settings/device/wdevphymode.h"

#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

WDevPhy::WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode)
    : WWinSub(parent, winId, 410, 385), record(reinterpret_cast<quint8 *>(phy)), level(mode)
{
    setWindowIcon(QIcon(":/images/phy.png"));
    QWidget *body = new QWidget(this);
    QVBoxLayout *v = new QVBoxLayout(body);
    v->setContentsMargins(7, 5, 7, 5);
    v->setSpacing(2);

    SettingsButtons buttons;
    QWidget *row = createButtonRow(body, 410, &buttons);
    QPushButton *reset = buttons.reset;
    QPushButton *save = buttons.save;
    QPushButton *quit = buttons.quit;

    tabs = new QTabWidget(body);
    tabs->setDocumentMode(true);
    tabs->setTabShape(QTabWidget::Triangular);
    tabs->setMinimumWidth(410 - 30);
    tabs->setMinimumHeight(345 - row->height());
    tabs->resize(410 - 30, 345 - row->height());
    v->addWidget(tabs);
    v->addWidget(row);
    setWidget(body);
    connect(reset, SIGNAL(clicked()), this, SLOT(slDefault()));
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
    connect(save, SIGNAL(clicked()), this, SLOT(slSave()));

    pages[0] = new WDevPhyMode(tabs, level);
    const int at = tabs->indexOf(pages[0]);
    if (at >= 0)
        tabs->removeTab(at);
    pages[0]->hide();
    pages[0]->setDefault();
    if (level == 0) {
        if (record)
            pages[0]->store(record);
        close();
        return;
    }
    tabs->addTab(pages[0], pages[0]->objectName());
    if (record)
        pages[0]->load(record);
}

void WDevPhy::slDefault()
{
    for (WDevPhyPage *p : pages)
        if (p)
            p->setDefault();
}

void WDevPhy::slSave()
{
    // The record changes only when every page accepts.
    const bool ok = pages[0] && storeThroughCopy<CfgMap::PhySize>(record, [this](quint8 *copy) {
        for (WDevPhyPage *p : pages)
            if (!p || !p->store(copy))
                return false;
        return true;
    });
    if (!ok) {
        warnInvalidParams(this);
        return;
    }
    emit sgClose(winId);
}
