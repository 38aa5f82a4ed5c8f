#ifndef WDEVPORTMICPAR_H
#define WDEVPORTMICPAR_H

#include "settings/common/wdevpage.h"
#include "settings/ports/portoperator.h"

class MyComboBox;

// "Параметры" of a microphone terminal port: operator name, modes, joint
// operator work and, while joint work is allowed, the audio merge section.
// The block's pin pairs are not this page's.
class WDevPortMicPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortMicPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    PortOperatorRows rows;
    MyComboBox *jointBox;
    MyComboBox *mergeInBox;
    MyComboBox *mergeOutBox;
    MyComboBox *loopBox;
    QWidget *mergeSection;

private slots:
    void chgExtCtrl(int index);
};

#endif // WDEVPORTMICPAR_H
