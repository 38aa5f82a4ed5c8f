#ifndef WDEVNETCH_H
#define WDEVNETCH_H

#include "app/wwinsub.h"

struct TNetChCfg;

// Window kind 7 (IP канал): edits its section of the configuration record.
class WDevNetCh : public WWinSub
{
public:
    WDevNetCh(QWidget *parent, int winId, TNetChCfg *channel, int mode);

private:
    int accessMode;
};

#endif // WDEVNETCH_H
