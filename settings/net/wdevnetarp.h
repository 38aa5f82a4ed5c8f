#ifndef WDEVNETARP_H
#define WDEVNETARP_H

#include "settings/common/wdevcfgwin.h"

class QSpinBox;

// Window kind 5: the ARP hold time, the first field of the common network
// block.
class WDevNetArp : public WDevCfgWin
{
    Q_OBJECT

public:
    WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode);

    void slDefault() override;

protected:
    void loadRecord() override;
    void storeRecord() override;

private:
    quint16 *holdTime;
    QSpinBox *holdBox;
};

#endif // WDEVNETARP_H
