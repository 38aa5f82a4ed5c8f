#ifndef WDEVCODECOUT_H
#define WDEVCODECOUT_H

#include "app/wwinsub.h"

struct TCodecOutCfg;
class TLink;

// Window kind 14 (Аудио выход 1): edits its section of the configuration record.
class WDevCodecOut : public WWinSub
{
public:
    WDevCodecOut(QWidget *parent, int winId, TLink *link, TCodecOutCfg *out, int mode);

    // Port mode word, (model code << 8) | port mode code, for the defaults.
    void setPortMode(quint16 word);

private:
    quint16 portMode = 0x0908;
    int accessMode;
};

#endif // WDEVCODECOUT_H
