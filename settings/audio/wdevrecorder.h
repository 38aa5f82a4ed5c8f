#ifndef WDEVRECORDER_H
#define WDEVRECORDER_H

#include "app/wwinsub.h"

struct TCodecOutCfg;
class TLink;

// Window kind 18 (Регистратор): edits its section of the configuration record.
class WDevRecorder : public WWinSub
{
public:
    WDevRecorder(QWidget *parent, int winId, TLink *link, TCodecOutCfg *first, TCodecOutCfg *second, int mode);

private:
    int accessMode;
};

#endif // WDEVRECORDER_H
