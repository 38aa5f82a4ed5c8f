#include "reports/net/wdevreporthnet.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportHNet::WDevReportHNet(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("HDLC"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportHNet::~WDevReportHNet()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportHNet::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
