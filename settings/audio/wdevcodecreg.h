#ifndef WDEVCODECREG_H
#define WDEVCODECREG_H

#include "app/wwinsub.h"

struct TCodecRegsCfg;

// Window kind 11 (Кодек): edits its section of the configuration record.
class WDevCodecReg : public WWinSub
{
public:
    WDevCodecReg(QWidget *parent, int winId, TCodecRegsCfg *regs, int mode);

private:
    int accessMode;
};

#endif // WDEVCODECREG_H
