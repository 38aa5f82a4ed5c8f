/*
 * Puts a centred button into the foot of a window; its text is translated in the WWinSub context,
 * as a free function has no tr() of its own.
 */
#include "app/wplaceholder.h"

#include "app/wwinsub.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QPushButton>

void addCloseRow(WWinSub *w)
{
    QWidget *row = new QWidget(w);
    QHBoxLayout *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 5, 0, 5);
    QPushButton *quit = new QPushButton(QCoreApplication::translate("WWinSub", "Закрыть"), row);
    quit->setFixedSize(75, 23);
    buttons->addWidget(quit, 0, Qt::AlignCenter);
    w->addFoot(row);
    QObject::connect(quit, &QPushButton::clicked, w, &WWinSub::slQuit);
}
