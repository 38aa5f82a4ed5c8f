/*
 * Edits one 16-bit number, the ARP hold time in seconds, through a pointer to it. The box starts
 * at the default, takes the stored value in loadRecord and gives it back in storeRecord; with a
 * null pointer both do nothing.
 */
#include "settings/net/wdevnetarp.h"

#include "settings/common/wsettingsform.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>

namespace {
constexpr int ArpDefaultHold = 120;
}

WDevNetArp::WDevNetArp(QWidget *parent, int winId, quint16 *arpHold, int mode)
    : WDevCfgWin(parent, winId, mode), holdTime(arpHold)
{
    setWindowIcon(QIcon(":/images/arp.png"));
    QWidget *grid = createFormGrid(this, WinWidth - 20, {0.7, 0.3});
    holdBox = new QSpinBox(grid);
    holdBox->setObjectName(QStringLiteral("holdTime"));
    holdBox->setFixedSize(60, 20);
    // The range fits quint16, so the cast in storeRecord loses nothing; a stored 0 is shown as 1.
    holdBox->setRange(1, 65535);
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    g->addWidget(new QLabel(tr("Время хранения адреса, 1..65535 сек.") + ":", grid), 0, 0, Qt::AlignLeft);
    g->addWidget(holdBox, 0, 1, Qt::AlignLeft);
    g->setRowMinimumHeight(0, 20);
    setFormBody({grid});

    slDefault();
    finishConstruction();
}

void WDevNetArp::slDefault()
{
    holdBox->setValue(ArpDefaultHold);
}

void WDevNetArp::loadRecord()
{
    if (holdTime)
        holdBox->setValue(*holdTime);
}

void WDevNetArp::storeRecord()
{
    if (holdTime)
        *holdTime = quint16(holdBox->value());
}
