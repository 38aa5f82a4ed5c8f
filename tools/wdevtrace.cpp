#include "tools/wdevtrace.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevTrace::WDevTrace(QWidget *parent, int winId, TLink *link)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Трассировка"));
    setWindowIcon(QIcon(":/images/trace.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    addCloseRow(this);
}

WDevTrace::~WDevTrace()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevTrace::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
