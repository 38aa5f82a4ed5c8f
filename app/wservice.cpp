/*
 * Asks for a code and turns it into a level. The constructor lays out a caption with its field, a
 * separator and two buttons, all sized from the first row, and then fixes the dialog's size. Set()
 * looks the code up in the global settings and ends the dialog either way, passing the level out
 * through the caller's pointer.
 */
#include "app/wservice.h"

#include "app/textroom.h"
#include "source/termsettings.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

WService::WService(QWidget *parent, int *level)
    : QDialog(parent, Qt::WindowFlags())
{
    // The dialog deletes itself when closed, so it must be created with new, and `level` must
    // outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    levelOut = level;
    setCursor(Qt::ArrowCursor);
    setWindowIcon(QIcon(":/images/db_serv.png"));
    setContentsMargins(0, 0, 0, 0);
    resize(250, 150);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("TZ-740") + ", " + tr("Cервис"));

    delete layout();
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(7, 7, 10, 7);
    box->setSpacing(7);
    box->setAlignment(Qt::AlignCenter);

    QWidget *row1 = new QWidget(this);
    QHBoxLayout *h1 = new QHBoxLayout(row1);
    h1->setContentsMargins(0, 0, 0, 0);
    // The caption a character from its field.
    h1->setSpacing(textGap(row1));
    h1->addWidget(new QLabel(tr("Сервисный код") + ":", row1), 1);
    code.setMinimumSize(150, 20);
    code.setMaximumSize(150, 20);
    // The field and the buttons are members that the layouts give to the row widgets. Members are
    // destroyed before the base class deletes those rows, so nothing is deleted twice.
    h1->addWidget(&code, 1);
    row1->setContentsMargins(0, 0, 0, 0);
    row1->setMinimumSize(row1->sizeHint());
    row1->setMaximumSize(row1->sizeHint());
    row1->resize(row1->sizeHint());
    row1->setCursor(Qt::ArrowCursor);
    const int w = row1->width();

    QFrame *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 0, w, 2);
    line->setMinimumWidth(w);
    line->setMaximumWidth(w);

    enter.setText(tr("Ввод"));
    quit.setText(tr("Закрыть"));
    enter.setMinimumSize(75, 23);
    enter.setMaximumSize(75, 23);
    quit.setMinimumSize(75, 23);
    quit.setMaximumSize(75, 23);

    QWidget *row2 = new QWidget(this);
    QHBoxLayout *h2 = new QHBoxLayout(row2);
    h2->setContentsMargins(0, 0, 0, 0);
    h2->setSpacing(2);
    // Half of what the two buttons leave: a row of 260 gives 55 on each side.
    const int s = int((w - 75 - 75) * 0.5);
    h2->addSpacing(s);
    h2->addWidget(&enter);
    h2->addWidget(&quit);
    h2->addSpacing(s);
    row2->setContentsMargins(0, 0, 0, 0);
    row2->setMinimumSize(row2->sizeHint());
    row2->setMaximumSize(row2->sizeHint());
    row2->resize(row2->sizeHint());
    row2->setCursor(Qt::ArrowCursor);

    box->addWidget(row1);
    box->addWidget(line);
    box->addWidget(row2);
    setLayout(box);
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());

    enter.setDefault(true);
    connect(&quit, &QPushButton::clicked, this, &WService::Quit);
    connect(&enter, &QPushButton::clicked, this, &WService::Set);
}

void WService::Quit()
{
    reject();
}

void WService::Set()
{
    // The code is compared exactly as typed: no trimming, no change of case.
    const int level = TTermSettings::global().serviceLevel(code.text());
    // Level 0 stands for an unknown code. The caller's value is then left alone, and the result is
    // the same as for closing the dialog.
    if (level != 0) {
        if (levelOut)
            *levelOut = level;
        accept();
    } else {
        reject();
    }
}
