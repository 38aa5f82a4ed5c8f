/*
 * Shows which controller port serves each IP channel as two rows of check boxes and keeps the
 * choice in one byte per channel. loadRecord and storeRecord translate between bytes and ticks,
 * while keepOneTick runs on every state change so that both ports are never left ticked for a
 * channel. A null record leaves the defaults, with no ticks.
 */
#include "settings/net/wdevnetmux.h"

#include "settings/common/wsettingsform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>

WDevNetMux::WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode)
    : WDevCfgWin(parent, winId, mode), record(reinterpret_cast<quint8 *>(mux))
{
    setWindowIcon(QIcon(":/images/mux.png"));
    const int gw = WinWidth - 40;
    QWidget *grid = createFormGrid(this, gw, {});
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    g->setColumnMinimumWidth(0, int(0.2 * gw - 2));
    for (int c = 1; c <= Channels; ++c)
        g->setColumnMinimumWidth(c, int(gw * 0.75 / Channels - 2));

    g->addWidget(new QLabel("<b><bold>" + tr("Порты") + "</b>", grid), 0, 0, Qt::AlignLeft);
    g->addWidget(new QLabel("<b><bold>" + tr("IP соединения") + "</b>", grid), 0, 1, 1, Channels, Qt::AlignCenter);
    g->addWidget(new QLabel("<b><bold>" + tr("контроллера") + "</b>", grid), 1, 0, Qt::AlignLeft);
    g->addWidget(new QLabel(tr("Порт 1"), grid), 2, 0, Qt::AlignLeft);
    g->addWidget(new QLabel(tr("Порт 2"), grid), 3, 0, Qt::AlignLeft);
    for (int ch = 0; ch < Channels; ++ch) {
        g->addWidget(new QLabel(QString::number(ch + 1), grid), 1, ch + 1, Qt::AlignHCenter);
        port1Boxes[ch] = new QCheckBox(grid);
        port2Boxes[ch] = new QCheckBox(grid);
        for (int p = 0; p < 2; ++p) {
            QCheckBox *box = p == 0 ? port1Boxes[ch] : port2Boxes[ch];
            box->setFixedSize(20, 20);
            g->addWidget(box, 2 + p, ch + 1, Qt::AlignCenter);
            // The loop counts ports from 0 but portBox and keepOneTick count from 1, hence p + 1.
            // Both indexes are captured by value because the lambda outlives the loop.
            connect(box, &QCheckBox::stateChanged, this, [this, p, ch]() { keepOneTick(p + 1, ch); });
        }
    }
    setFormBody({grid});

    slDefault();
    finishConstruction();
}

QCheckBox *WDevNetMux::portBox(int port, int channel) const
{
    if (channel < 0 || channel >= Channels || port < 1 || port > 2)
        return nullptr;
    return port == 1 ? port1Boxes[channel] : port2Boxes[channel];
}

void WDevNetMux::keepOneTick(int port, int channel)
{
    QCheckBox *own = portBox(port, channel);
    // A non-null own box proves that port is 1 or 2, so 3 - port names the other one and its box
    // exists. Clearing that box calls this method again, which ends there because the box is no
    // longer checked.
    if (own && own->isChecked())
        portBox(3 - port, channel)->setChecked(false);
}

void WDevNetMux::slDefault()
{
    for (int ch = 0; ch < Channels; ++ch) {
        port1Boxes[ch]->setChecked(false);
        port2Boxes[ch]->setChecked(false);
    }
}

void WDevNetMux::loadRecord()
{
    if (!record)
        return;
    for (int ch = 0; ch < Channels; ++ch) {
        // A byte other than 0 or 1 ticks neither box, so a stored 7 comes back as PortNone at the
        // next store.
        port1Boxes[ch]->setChecked(record[ch] == 0);
        port2Boxes[ch]->setChecked(record[ch] == 1);
    }
}

void WDevNetMux::storeRecord()
{
    if (!record)
        return;
    // Channel 3 ticked on port 2 sets record[2] to 1; with no tick it becomes 2.
    for (int ch = 0; ch < Channels; ++ch)
        record[ch] = port1Boxes[ch]->isChecked() ? 0 : port2Boxes[ch]->isChecked() ? 1 : PortNone;
}
