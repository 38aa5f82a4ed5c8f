/*
 * Picks the second output by passing true to the base constructor.
 */
#include "settings/audio/wdevcodecouth.h"

WDevCodecOutH::WDevCodecOutH(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode)
    : WDevCodecOut(parent, winId, link, out, mode, true)
{
}
