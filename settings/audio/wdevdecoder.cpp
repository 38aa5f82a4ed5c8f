#include "settings/audio/wdevdecoder.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevDecoder::WDevDecoder(QWidget *parent, int winId, TLink *link, TDecoderCfg *dec, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Буфер"));
    setWindowIcon(QIcon(":/images/decoder.png"));
    Q_UNUSED(link);
    Q_UNUSED(dec);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
