#ifndef WDEVBOARD_H
#define WDEVBOARD_H

#include "app/wwinsub.h"

struct TDevCfg;

// Window kind 28 (Информация): edits its section of the configuration record.
class WDevBoard : public WWinSub
{
public:
    WDevBoard(QWidget *parent, int winId, TDevCfg *record, int mode);

private:
    int accessMode;
};

#endif // WDEVBOARD_H
