#ifndef WDEVNETARP_H
#define WDEVNETARP_H

#include "app/wwinsub.h"

class QSpinBox;

// Window kind 5: the ARP hold time, the first field of the common network
// block.
class WDevNetArp : public WWinSub
{
    Q_OBJECT

public:
    WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode);

private slots:
    void slSave();
    void slDefault();

private:
    quint16 *holdTime;
    QSpinBox *holdBox;
};

#endif // WDEVNETARP_H
