#ifndef WDEVPORTGMPPAR_H
#define WDEVPORTGMPPAR_H

#include "settings/common/wdevpage.h"
#include "settings/ports/portoperator.h"

class MyComboBox;
class QSpinBox;

// "Параметры" of a GM control panel port: operator name, modes, panel model,
// display brightness, keyboard backlight and the assignment of every panel
// button. The button grid follows the panel model; the eight button boxes
// belong to the page and outlive every grid.
class WDevPortGmpPar : public WDevPage
{
    Q_OBJECT

public:
    WDevPortGmpPar(QWidget *parent, int level);

    void load(const quint8 *block) override;
    bool store(quint8 *block) override;
    void setDefault() override;
    void setModel(int model) override;

    PortOperatorRows rows;
    MyComboBox *panelBox;
    QSpinBox *brightnessBox;
    QSpinBox *backlightBox;
    MyComboBox *buttonBox[8];
    QWidget *buttonGrid = nullptr;

signals:
    void sgAdjSize();

private slots:
    void slPanel(int index);
};

#endif // WDEVPORTGMPPAR_H
