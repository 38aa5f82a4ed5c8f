#ifndef WDEVNETMUX_H
#define WDEVNETMUX_H

#include "app/wwinsub.h"

struct TMuxCfg;

// Window kind 8 (Коммутатор): edits its section of the configuration record.
class WDevNetMux : public WWinSub
{
public:
    WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode);

private:
    int accessMode;
};

#endif // WDEVNETMUX_H
