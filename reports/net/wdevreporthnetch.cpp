#include "reports/net/wdevreporthnetch.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportHNetCh::WDevReportHNetCh(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("IP канал HDLC"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportHNetCh::~WDevReportHNetCh()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportHNetCh::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
