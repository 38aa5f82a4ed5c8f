#include "settings/audio/wdevcodecinp.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevCodecInp::WDevCodecInp(QWidget *parent, int winId, TLink *link, TCodecInpCfg *inp, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Аудио вход"));
    setWindowIcon(QIcon(":/images/transmit.png"));
    Q_UNUSED(link);
    Q_UNUSED(inp);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}

void WDevCodecInp::setPortMode(quint16 word)
{
    portMode = word;
}
