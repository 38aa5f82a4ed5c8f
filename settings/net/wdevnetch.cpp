#include "settings/net/wdevnetch.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevNetCh::WDevNetCh(QWidget *parent, int winId, TNetChCfg *channel, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("IP канал"));
    setWindowIcon(QIcon(":/images/net_channel.png"));
    Q_UNUSED(channel);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    QPushButton *quit = new QPushButton(tr("Закрыть"), this);
    quit->setFixedSize(75, 23);
    addFixedWidget(quit);
    if (QBoxLayout *box = qobject_cast<QBoxLayout *>(layout()))
        box->addStretch(1);
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
}
