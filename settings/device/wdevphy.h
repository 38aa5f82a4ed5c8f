#ifndef WDEVPHY_H
#define WDEVPHY_H

#include "app/wwinsub.h"

struct TPhyCfg;

// Window kind 10 (Драйвер): edits its section of the configuration record.
class WDevPhy : public WWinSub
{
public:
    WDevPhy(QWidget *parent, int winId, TPhyCfg *phy, int mode);

private:
    int accessMode;
};

#endif // WDEVPHY_H
