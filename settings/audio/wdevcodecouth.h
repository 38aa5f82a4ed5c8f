#ifndef WDEVCODECOUTH_H
#define WDEVCODECOUTH_H

#include "app/wwinsub.h"

struct TCodecOutCfg;
class TLink;

// Window kind 15 (Аудио выход 2): edits its section of the configuration record.
class WDevCodecOutH : public WWinSub
{
public:
    WDevCodecOutH(QWidget *parent, int winId, TLink *link, TCodecOutCfg *out, int mode);

    // Port mode word, (model code << 8) | port mode code, for the defaults.
    void setPortMode(quint16 word);

private:
    quint16 portMode = 0x0908;
    int accessMode;
};

#endif // WDEVCODECOUTH_H
