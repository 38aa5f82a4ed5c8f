#include "settings/net/netchwidgets.h"

#include <QSpinBox>

QSpinBox *newNetSpin(QWidget *parent, int min, int max, int step)
{
    QSpinBox *spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setFixedSize(60, 20);
    return spin;
}
