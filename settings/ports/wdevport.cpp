#include "settings/ports/wdevport.h"

#include "app/wplaceholder.h"
#include <QIcon>

WDevPort::WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode)
    : WWinSub(parent, winId, 410, 385), port(port), accessMode(mode)
{
    setWindowTitle(tr("Параметры"));
    setWindowIcon(QIcon(":/images/radio_port.png"));
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    addCloseRow(this);
}

quint16 WDevPort::mode() const
{
    if (!port)
        return 0xFF00;
    const quint8 *bytes = reinterpret_cast<const quint8 *>(port);
    return quint16(bytes[1] << 8 | bytes[0]);
}
