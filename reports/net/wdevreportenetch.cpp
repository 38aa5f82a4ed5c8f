#include "reports/net/wdevreportenetch.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportENetCh::WDevReportENetCh(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("IP канал"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportENetCh::~WDevReportENetCh()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportENetCh::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
