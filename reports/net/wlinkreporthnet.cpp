#include "reports/net/wlinkreporthnet.h"

#include "link/tlink.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WLinkReportHNet::WLinkReportHNet(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Сеть"));
    setWindowIcon(QIcon(":/images/report.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    Q_UNUSED(mode);
    QWidget *row = new QWidget(this);
    QHBoxLayout *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 5, 0, 5);
    QPushButton *quit = new QPushButton(tr("Закрыть"), row);
    quit->setFixedSize(75, 23);
    buttons->addWidget(quit, 0, Qt::AlignCenter);
    if (QBoxLayout *box = qobject_cast<QBoxLayout *>(layout()))
        box->addStretch(1);
    addFixedWidget(row);
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
}

WLinkReportHNet::~WLinkReportHNet()
{
    if (registered && link)
        link->removeReceiver(winId);
}

void WLinkReportHNet::detach()
{
    if (registered && link)
        link->removeReceiver(winId);
    registered = false;
}
