#include "reports/net/wlinkreporthnet.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WLinkReportHNet::WLinkReportHNet(QWidget *parent, int winId, TLink *link, int mode)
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

WLinkReportHNet::~WLinkReportHNet()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WLinkReportHNet::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
