#ifndef WDEVENCODER_H
#define WDEVENCODER_H

#include "app/wwinsub.h"

struct TEncoderCfg;
struct TEncoderVoxCfg;
class TLink;

// Window kind 16 (Кодер аудио): edits its section of the configuration record.
class WDevEncoder : public WWinSub
{
public:
    WDevEncoder(QWidget *parent, int winId, TLink *link, TEncoderCfg *enc, TEncoderVoxCfg *vox, int mode);

    // Port mode word, (model code << 8) | port mode code, for the defaults.
    void setPortMode(quint16 word);

private:
    quint16 portMode = 0x0908;
    int accessMode;
};

#endif // WDEVENCODER_H
