#ifndef WDEVNETMUX_H
#define WDEVNETMUX_H

#include "settings/common/wdevcfgwin.h"

class QCheckBox;
struct TMuxCfg;

// Window kind 8: ties each radio IP channel (network channels 0-7) to radio
// port 1, radio port 2 or to none; a matrix of check boxes with at most one
// tick per channel.
class WDevNetMux : public WDevCfgWin
{
    Q_OBJECT

public:
    enum { Channels = 8, PortNone = 2 };

    WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode);

    QCheckBox *portBox(int port, int channel) const;

    void slDefault() override;

protected:
    void loadRecord() override;
    void storeRecord() override;

private:
    // A tick for a channel on port 1 or 2 takes the other port's tick away.
    void keepOneTick(int port, int channel);

    quint8 *record;
    QCheckBox *port1Boxes[Channels];
    QCheckBox *port2Boxes[Channels];
};

#endif // WDEVNETMUX_H
