#include "settings/audio/wdevencoder.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevEncoder::WDevEncoder(QWidget *parent, int winId, TLink *link, TEncoderCfg *enc, TEncoderVoxCfg *vox, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Кодер аудио"));
    setWindowIcon(QIcon(":/images/encoder.png"));
    Q_UNUSED(link);
    Q_UNUSED(enc);
    Q_UNUSED(vox);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}

void WDevEncoder::setPortMode(quint16 word)
{
    portMode = word;
}
