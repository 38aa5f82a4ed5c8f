#include "settings/net/wdevnetmux.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevNetMux::WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Коммутатор"));
    setWindowIcon(QIcon(":/images/mux.png"));
    Q_UNUSED(mux);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
