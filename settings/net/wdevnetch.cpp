#include "settings/net/wdevnetch.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevNetCh::WDevNetCh(QWidget *parent, int winId, TNetChCfg *channel, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("IP канал"));
    setWindowIcon(QIcon(":/images/net_channel.png"));
    Q_UNUSED(channel);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
