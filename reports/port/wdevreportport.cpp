#include "reports/port/wdevreportport.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportPort::WDevReportPort(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Порт"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportPort::~WDevReportPort()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportPort::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
