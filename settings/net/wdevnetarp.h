#ifndef WDEVNETARP_H
#define WDEVNETARP_H

#include "app/wwinsub.h"


// Window kind 5 (ARP): edits its section of the configuration record.
class WDevNetArp : public WWinSub
{
public:
    WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode);

private:
    int accessMode;
};

#endif // WDEVNETARP_H
