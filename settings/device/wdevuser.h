#ifndef WDEVUSER_H
#define WDEVUSER_H

#include "app/wwinsub.h"

struct TUserCfg;

// Window kind 9 (Пользователь): edits its section of the configuration record.
class WDevUser : public WWinSub
{
public:
    WDevUser(QWidget *parent, int winId, TUserCfg *user, int mode);

private:
    int accessMode;
};

#endif // WDEVUSER_H
