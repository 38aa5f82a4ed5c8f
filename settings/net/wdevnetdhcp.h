#ifndef WDEVNETDHCP_H
#define WDEVNETDHCP_H

#include "app/wwinsub.h"

struct TNetCfg;

// Window kind 6 (Сетевое имя): edits its section of the configuration record.
class WDevNetDhcp : public WWinSub
{
public:
    WDevNetDhcp(QWidget *parent, int winId, TNetCfg *net, quint16 serial, int mode);

private:
    int accessMode;
};

#endif // WDEVNETDHCP_H
