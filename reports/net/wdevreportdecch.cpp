#include "reports/net/wdevreportdecch.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportDecCh::WDevReportDecCh(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Декодер"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportDecCh::~WDevReportDecCh()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportDecCh::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
