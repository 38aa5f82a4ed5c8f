/*
 * Builds number boxes and sets edit texts, leaving cursor and undo history alone when the text is
 * already there.
 */
#include "settings/net/netchwidgets.h"

#include <QLineEdit>
#include <QSpinBox>

QSpinBox *newNetSpin(QWidget *parent, int min, int max, int step)
{
    QSpinBox *spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setSingleStep(step);
    spin->setFixedSize(60, 20);
    return spin;
}

void setTextIfDiffers(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}
