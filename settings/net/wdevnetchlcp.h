#ifndef WDEVNETCHLCP_H
#define WDEVNETCHLCP_H

#include "settings/net/wdevnetchpeer.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// LCP link parameters of a channel (48 bytes): peer, ports, counters N0-N3,
// window K, timers T0-T3, the derived connection loss time and two flags.
// In use only while the channel runs LCP.
class WDevNetChLcp : public WDevNetChPeer
{
    Q_OBJECT

public:
    WDevNetChLcp(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;

private slots:
    void chkTmr(bool adaptive);
    void chgN3(int n3);
    void chgT1(int t1);
    void chgT3(int t3);

private:
    void showLossTime(int t3, int n3);

    QSpinBox *n0Spin;
    QSpinBox *n1Spin;
    QSpinBox *n2Spin;
    QSpinBox *n3Spin;
    QSpinBox *kSpin;
    QCheckBox *ackBox;
    QCheckBox *adaptiveBox;
    QSpinBox *t0Spin;
    QLabel *t1Label;
    QSpinBox *t1Spin;
    QSpinBox *t2Spin;
    QSpinBox *t3Spin;
    QLineEdit *lossEdit;
};

#endif // WDEVNETCHLCP_H
