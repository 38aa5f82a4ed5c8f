#include "settings/ports/wdevport.h"

#include <QBoxLayout>
#include <QIcon>
#include <QPushButton>

WDevPort::WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode)
    : WWinSub(parent, winId, 410, 385), port(port), accessMode(mode)
{
    setWindowTitle(tr("Параметры"));
    setWindowIcon(QIcon(":/images/radio_port.png"));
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

quint16 WDevPort::mode() const
{
    if (!port)
        return 0xFF00;
    const quint8 *bytes = reinterpret_cast<const quint8 *>(port);
    return quint16(bytes[1] << 8 | bytes[0]);
}
