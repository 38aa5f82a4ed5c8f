#ifndef WDEVPHY_H
#define WDEVPHY_H

#include "settings/common/wdevcfgwin.h"

class QTabWidget;
class WDevPhyPage;
struct TPhyCfg;

// Window kind 10: the Ethernet PHY settings, one page in a tab widget.
class WDevPhy : public WDevCfgWin
{
    Q_OBJECT

public:
    WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode);

    WDevPhyPage *page() const { return pages[0]; }

    void slDefault() override;

protected:
    void loadRecord() override;
    void storeRecord() override;
    // The record changes only when every page accepts.
    bool saveRecord() override;

private:
    quint8 *record;
    QTabWidget *tabs;
    WDevPhyPage *pages[1];
};

#endif // WDEVPHY_H
