#include "settings/net/wdevnetarp.h"

#include "settings/common/wsettingsform.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {
constexpr int ArpDefaultHold = 120;
}

WDevNetArp::WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode)
    : WWinSub(parent, winId, 410, 385), holdTime(arpHold)
{
    setWindowIcon(QIcon(":/images/arp.png"));
    QWidget *grid = createFormGrid(this, 410 - 20, {0.7, 0.3});
    holdBox = new QSpinBox(grid);
    holdBox->setObjectName(QStringLiteral("holdTime"));
    holdBox->setFixedSize(60, 20);
    holdBox->setRange(1, 65535);
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    g->addWidget(new QLabel(tr("Время хранения адреса, 1..65535 сек.") + ":", grid), 0, 0, Qt::AlignLeft);
    g->addWidget(holdBox, 0, 1, Qt::AlignLeft);
    g->setRowMinimumHeight(0, 20);

    SettingsButtons b;
    QWidget *row = createButtonRow(this, 410, &b);
    setWidget(createFormBody(this, {grid}, row));
    connect(b.reset, SIGNAL(clicked()), this, SLOT(slDefault()));
    connect(b.save, SIGNAL(clicked()), this, SLOT(slSave()));
    connect(b.quit, SIGNAL(clicked()), this, SLOT(slQuit()));

    holdBox->setValue(ArpDefaultHold);
    if (mode == 0) {
        if (holdTime)
            *holdTime = ArpDefaultHold;
        close();
        return;
    }
    if (holdTime)
        holdBox->setValue(*holdTime);
}

void WDevNetArp::slDefault()
{
    holdBox->setValue(ArpDefaultHold);
}

void WDevNetArp::slSave()
{
    if (holdTime)
        *holdTime = quint16(holdBox->value());
    emit sgClose(winId);
}
