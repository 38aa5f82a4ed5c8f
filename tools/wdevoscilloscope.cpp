#include "tools/wdevoscilloscope.h"

#include "link/tlink.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevOscilloscope::WDevOscilloscope(QWidget *parent, int winId, TLink *link)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Осциллограф"));
    setWindowIcon(QIcon(":/images/channel.png"));
    if (link) {
        link->addReceiver(winId, this);
        registered = true;
    }
    QPushButton *quit = new QPushButton(tr("Закрыть"), this);
    quit->setFixedSize(75, 23);
    addFixedWidget(quit);
    if (QBoxLayout *box = qobject_cast<QBoxLayout *>(layout()))
        box->addStretch(1);
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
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
