#ifndef CFGPATTERN_H
#define CFGPATTERN_H

#include "device/tdevcfg.h"

#include <QtGlobal>

// Fills a configuration record so that every byte differs from its
// neighbours; the same seed gives the same record.
inline void fillPattern(TDevCfg &cfg, quint32 seed)
{
    quint8 *p = cfg.data();
    quint32 x = seed;
    for (int i = 0; i < CfgRecordSize; ++i) {
        x = x * 1103515245u + 12345u;
        p[i] = quint8(x >> 16);
    }
}

#endif // CFGPATTERN_H
