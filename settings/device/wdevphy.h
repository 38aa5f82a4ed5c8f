#ifndef WDEVPHY_H
#define WDEVPHY_H

#include "app/wwinsub.h"

class QTabWidget;
class WDevPhyPage;
struct TPhyCfg;

// Window kind 10: the Ethernet PHY settings, one page in a tab widget.
class WDevPhy : public WWinSub
{
    Q_OBJECT

public:
    WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode);

    WDevPhyPage *page() const { return pages[0]; }

private slots:
    void slSave();
    void slDefault();

private:
    quint8 *record;
    int level;
    QTabWidget *tabs;
    WDevPhyPage *pages[1];
};

#endif // WDEVPHY_H
