#include "reports/net/wdevreportenet.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportENet::WDevReportENet(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Сеть"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportENet::~WDevReportENet()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportENet::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
