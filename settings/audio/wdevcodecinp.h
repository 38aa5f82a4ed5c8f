#ifndef WDEVCODECINP_H
#define WDEVCODECINP_H

#include "app/wwinsub.h"

struct TCodecInpCfg;
class TLink;

// Window kind 13 (Аудио вход): edits its section of the configuration record.
class WDevCodecInp : public WWinSub
{
public:
    WDevCodecInp(QWidget *parent, int winId, TLink *link, TCodecInpCfg *inp, int mode);

    // Port mode word, (model code << 8) | port mode code, for the defaults.
    void setPortMode(quint16 word);

private:
    quint16 portMode = 0x0908;
    int accessMode;
};

#endif // WDEVCODECINP_H
