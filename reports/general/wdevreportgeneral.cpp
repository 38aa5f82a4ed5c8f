#include "reports/general/wdevreportgeneral.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevReportGeneral::WDevReportGeneral(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Общая"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    addCloseRow(this);
}

WDevReportGeneral::~WDevReportGeneral()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevReportGeneral::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
