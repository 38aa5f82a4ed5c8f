#ifndef WDEVNETCHTCP_H
#define WDEVNETCHTCP_H

#include "settings/net/wdevnetchpeer.h"

class QCheckBox;

// TCP link parameters (44 bytes, one block per channel type): peer, ports,
// timers and counts. Timers entered in seconds are kept in milliseconds.
// In use only while the channel runs TCP.
class WDevNetChTcp : public WDevNetChPeer
{
    Q_OBJECT

public:
    WDevNetChTcp(QWidget *parent, int channelType, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;

private:
    QSpinBox *keepIntervalSpin;
    QSpinBox *keepTimerSpin;
    QSpinBox *keepCountSpin;
    QCheckBox *adaptiveBox;
    QSpinBox *setupSpin;
    QSpinBox *retryCountSpin;
    QSpinBox *retryTimeoutSpin;
    QSpinBox *ackTimeoutSpin;
    QSpinBox *closeSpin;
};

#endif // WDEVNETCHTCP_H
