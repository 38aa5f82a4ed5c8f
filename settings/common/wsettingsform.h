#ifndef WSETTINGSFORM_H
#define WSETTINGSFORM_H

#include <QList>
#include <QVector>

class QFrame;
class QPushButton;
class QWidget;

// Form pieces shared by the settings windows that edit one section without
// pages: fixed-width grids, the button row "Сброс", "Сохранить", "Закрыть"
// and the column that puts the buttons at the foot of 345 pixels.

struct SettingsButtons
{
    QPushButton *reset = nullptr;
    QPushButton *save = nullptr;
    QPushButton *quit = nullptr;
};

// A grid of fixed width `width` (margins 2, horizontal spacing 0, vertical
// spacing 5), column i at least width x ratios[i] wide.
QWidget *createFormGrid(QWidget *parent, int width, const QVector<double> &ratios);

// A sunken horizontal line, unsized.
QFrame *createFormLine(QWidget *parent);

// A sunken line over the three buttons (75 x 23 each), centred in
// windowWidth - 40 pixels; the row's size is fixed to its preferred size,
// and widens with its window (the buttons staying in the middle).
QWidget *createButtonRow(QWidget *parent, int windowWidth, SettingsButtons *out);

// The window's body: a centred vertical layout (margins 2, spacing 2) with the
// sections (each fixed to its preferred height), a spacing that fills the
// column up to 345 pixels, then the button row.
QWidget *createFormBody(QWidget *parent, const QList<QWidget *> &sections, QWidget *buttonRow);

#endif // WSETTINGSFORM_H
