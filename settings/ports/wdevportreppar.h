#ifndef WDEVPORTREPPAR_H
#define WDEVPORTREPPAR_H

#include "settings/common/wdevpage.h"

class MyComboBox;
class QLineEdit;
class QSpinBox;

// "Параметры" of a repeater port: name, work and audio modes, signal detector
// and PTT off timer of the repeater block (its pin pairs are not this page's).
class WDevPortRepPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortRepPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;

    QLineEdit *nameEdit;
    MyComboBox *workBox;
    MyComboBox *audioBox;
    MyComboBox *detectorBox;
    QSpinBox *timerBox;
};

// "Параметры" of an audio transit port: name and signal detector.
class WDevPortAudPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortAudPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;

    QLineEdit *nameEdit;
    MyComboBox *detectorBox;
};

#endif // WDEVPORTREPPAR_H
