#ifndef WDEVPORT_H
#define WDEVPORT_H

#include "app/wwinsub.h"

struct TDevPortCfg;

// Window kind 12 (Параметры): edits its section of the configuration record.
class WDevPort : public WWinSub
{
    Q_OBJECT

public:
    WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode);

    // Port mode word as selected in the window: (model code << 8) | mode code.
    quint16 mode() const;

signals:
    void sgMode(int winId);

private:
    TDevPortCfg *port;
    int accessMode;
};

#endif // WDEVPORT_H
