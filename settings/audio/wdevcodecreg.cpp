#include "settings/audio/wdevcodecreg.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevCodecReg::WDevCodecReg(QWidget *parent, int winId, TCodecRegsCfg *regs, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Кодек"));
    setWindowIcon(QIcon(":/images/codec.png"));
    Q_UNUSED(regs);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}
