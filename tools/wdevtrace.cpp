#include "tools/wdevtrace.h"

#include "link/tlink.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevTrace::WDevTrace(QWidget *parent, int winId, TLink *link)
    : WWinSub(parent, winId, 410, 385), link(link)
{
    setWindowTitle(tr("Трассировка"));
    setWindowIcon(QIcon(":/images/trace.png"));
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
