#ifndef WDEVPORTDMPAR_H
#define WDEVPORTDMPAR_H

#include "settings/common/wdevpage.h"

class MyComboBox;

// "Параметры" of a DM radio port: PTT control and signal detector, bits 0-8
// of the DM block's first word (bits 9-15 are kept).
class WDevPortDmPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortDmPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    MyComboBox *pttBox;
    MyComboBox *detectorBox;
};

#endif // WDEVPORTDMPAR_H
