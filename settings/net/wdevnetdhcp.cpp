#include "settings/net/wdevnetdhcp.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevNetDhcp::WDevNetDhcp(QWidget *parent, int winId, TNetCfg *net, quint16 serial, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Сетевое имя"));
    setWindowIcon(QIcon(":/images/arp.png"));
    Q_UNUSED(net);
    Q_UNUSED(serial);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
