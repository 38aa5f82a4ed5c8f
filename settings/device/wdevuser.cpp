#include "settings/device/wdevuser.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevUser::WDevUser(QWidget *parent, int winId, TUserCfg *user, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Пользователь"));
    setWindowIcon(QIcon(":/images/arp.png"));
    Q_UNUSED(user);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
