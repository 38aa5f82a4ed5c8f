#include "settings/audio/wdevencoder.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevEncoder::WDevEncoder(QWidget *parent, int winId, TLink *link, TEncoderCfg *enc, TEncoderVoxCfg *vox, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Кодер аудио"));
    setWindowIcon(QIcon(":/images/encoder.png"));
    Q_UNUSED(link);
    Q_UNUSED(enc);
    Q_UNUSED(vox);
    if (mode == 0) {
        // Defaults only: nothing to store yet.
        close();
        return;
    }
    QWidget *row = new QWidget(this);
    QHBoxLayout *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 5, 0, 5);
    QPushButton *quit = new QPushButton(tr("Закрыть"), row);
    quit->setFixedSize(75, 23);
    buttons->addWidget(quit, 0, Qt::AlignCenter);
    if (QBoxLayout *box = qobject_cast<QBoxLayout *>(layout()))
        box->addStretch(1);
    addFixedWidget(row);
    connect(quit, SIGNAL(clicked()), this, SLOT(slQuit()));
}

void WDevEncoder::setPortMode(quint16 word)
{
    portMode = word;
}
