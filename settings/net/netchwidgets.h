#ifndef NETCHWIDGETS_H
#define NETCHWIDGETS_H

#include <QVector>

class QSpinBox;
class QWidget;

// A 60 x 20 number box of the channel pages.
QSpinBox *newNetSpin(QWidget *parent, int min, int max, int step = 1);

// Column ratios of the common label/field grid.
inline QVector<double> labelFieldRatios() { return QVector<double>{0.7, 0.3}; }

#endif // NETCHWIDGETS_H
