#include "settings/device/wdevphy.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevPhy::WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Драйвер"));
    setWindowIcon(QIcon(":/images/phy.png"));
    Q_UNUSED(phy);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
