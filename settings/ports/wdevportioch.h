#ifndef WDEVPORTIOCH_H
#define WDEVPORTIOCH_H

#include "settings/common/wdevpage.h"

class QLineEdit;

// "Каналы" of a radio IO port: the names of the radio's sixteen channel
// numbers (15 UTF-16 units each). The radio model decides how many channels
// exist; the other boxes stay disabled but are stored all the same.
class WDevPortIoCh : public WDevPage
{
    Q_OBJECT

public:
    WDevPortIoCh(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    QLineEdit *nameEdit[16];

private:
    int modelCode = 9;
};

#endif // WDEVPORTIOCH_H
