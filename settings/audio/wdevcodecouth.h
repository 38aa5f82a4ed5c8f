#ifndef WDEVCODECOUTH_H
#define WDEVCODECOUTH_H

#include "settings/audio/wdevcodecout.h"

// Window kind 15 (Аудио выход 2): the second codec output of a port; the
// first output's window with its own registers and defaults.
class WDevCodecOutH : public WDevCodecOut
{
    Q_OBJECT

public:
    WDevCodecOutH(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode);
};

#endif // WDEVCODECOUTH_H
