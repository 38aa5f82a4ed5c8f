#include "settings/net/wdevnetarp.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevNetArp::WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("ARP"));
    setWindowIcon(QIcon(":/images/arp.png"));
    Q_UNUSED(arpHold);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
