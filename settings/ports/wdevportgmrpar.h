#ifndef WDEVPORTGMRPAR_H
#define WDEVPORTGMRPAR_H

#include "settings/common/wdevpage.h"

class MyComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Параметры" of a GM transmitter port: the radio's model number (with the
// model and band it names), signal detector and received audio level. The
// radio parameter bytes follow from a recognised model number.
class WDevPortGmrPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortGmrPar(QWidget *parent, int level);

    // Corrects an RX level above 255 in the block itself.
    void load(const quint8 *block) override;
    // Refuses, writing nothing, a model number that is not 14 characters long.
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    QLineEdit *numberEdit;
    QLabel *modelLabel;
    MyComboBox *detectorBox;
    QSpinBox *rxLevelBox;

private slots:
    void chgModel(const QString &text);
};

#endif // WDEVPORTGMRPAR_H
