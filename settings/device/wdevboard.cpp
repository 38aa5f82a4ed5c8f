#include "settings/device/wdevboard.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevBoard::WDevBoard(QWidget *parent, int winId, TDevCfg *record, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Информация"));
    setWindowIcon(QIcon(":/images/info.png"));
    Q_UNUSED(record);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
