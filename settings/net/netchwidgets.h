#ifndef NETCHWIDGETS_H
#define NETCHWIDGETS_H

#include <QVector>

class QLineEdit;
class QSpinBox;
class QString;
class QWidget;

// A 60 x 20 number box of the channel pages.
QSpinBox *newNetSpin(QWidget *parent, int min, int max, int step = 1);

// Sets the text only when it differs, so an echo between pages stops here.
void setTextIfDiffers(QLineEdit *edit, const QString &text);

// Column ratios of the common label/field grid.
inline QVector<double> labelFieldRatios() { return QVector<double>{0.7, 0.3}; }

#endif // NETCHWIDGETS_H
