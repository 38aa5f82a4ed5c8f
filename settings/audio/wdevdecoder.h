#ifndef WDEVDECODER_H
#define WDEVDECODER_H

#include "app/wwinsub.h"

struct TDecoderCfg;
class TLink;

// Window kind 17 (Буфер): edits its section of the configuration record.
class WDevDecoder : public WWinSub
{
public:
    WDevDecoder(QWidget *parent, int winId, TLink *link, TDecoderCfg *dec, int mode);

private:
    int accessMode;
};

#endif // WDEVDECODER_H
