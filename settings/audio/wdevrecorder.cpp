#include "settings/audio/wdevrecorder.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevRecorder::WDevRecorder(QWidget *parent, int winId, TLink *link, TCodecOutCfg *first, TCodecOutCfg *second, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Регистратор"));
    setWindowIcon(QIcon(":/images/recoder.png"));
    Q_UNUSED(link);
    Q_UNUSED(first);
    Q_UNUSED(second);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
