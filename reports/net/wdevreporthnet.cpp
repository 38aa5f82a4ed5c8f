#include "reports/net/wdevreporthnet.h"

#include "link/tlink.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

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
    QPushButton *quit = new QPushButton(tr("Закрыть"), this);
    quit->setFixedSize(75, 23);
    addFixedWidget(quit);
    if (QBoxLayout *box = qobject_cast<QBoxLayout *>(layout()))
        box->addStretch(1);
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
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
