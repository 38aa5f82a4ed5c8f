#include "settings/audio/wdevcodecouth.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevCodecOutH::WDevCodecOutH(QWidget *parent, int winId, TLink *link, TCodecOutCfg *out, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Аудио выход 2"));
    setWindowIcon(QIcon(":/images/mic.png"));
    Q_UNUSED(link);
    Q_UNUSED(out);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}

void WDevCodecOutH::setPortMode(quint16 word)
{
    portMode = word;
}
