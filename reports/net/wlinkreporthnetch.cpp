#include "reports/net/wlinkreporthnetch.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WLinkReportHNetCh::WLinkReportHNetCh(QWidget *parent, int winId, TLink *link, int mode)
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

WLinkReportHNetCh::~WLinkReportHNetCh()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WLinkReportHNetCh::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
