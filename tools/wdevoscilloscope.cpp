#include "tools/wdevoscilloscope.h"

#include "app/wplaceholder.h"
#include "link/tlink.h"

#include <QIcon>

WDevOscilloscope::WDevOscilloscope(QWidget *parent, int winId, TLink *link)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Осциллограф"));
    setWindowIcon(QIcon(":/images/channel.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    addCloseRow(this);
}

WDevOscilloscope::~WDevOscilloscope()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WDevOscilloscope::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
