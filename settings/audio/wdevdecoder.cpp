#include "settings/audio/wdevdecoder.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevDecoder::WDevDecoder(QWidget *parent, int winId, TLink *link, TDecoderCfg *dec, int mode)
    : WWinSub(parent, winId, 410, 385), accessMode(mode)
{
    setWindowTitle(tr("Буфер"));
    setWindowIcon(QIcon(":/images/decoder.png"));
    Q_UNUSED(link);
    Q_UNUSED(dec);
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
