#include "settings/net/wdevnetmux.h"

#include "settings/common/wsettingsform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>

WDevNetMux::WDevNetMux(QWidget *parent, int winId, TMuxCfg *mux, int mode)
    : WWinSub(parent, winId, 410, 385), record(reinterpret_cast<quint8 *>(mux))
{
    setWindowIcon(QIcon(":/images/mux.png"));
    const int gw = 410 - 40;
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
    QSignalMapper *map1 = new QSignalMapper(this);
    QSignalMapper *map2 = new QSignalMapper(this);
    for (int ch = 0; ch < Channels; ++ch) {
        g->addWidget(new QLabel(QString::number(ch + 1), grid), 1, ch + 1, Qt::AlignHCenter);
        port1Boxes[ch] = new QCheckBox(grid);
        port2Boxes[ch] = new QCheckBox(grid);
        for (int p = 0; p < 2; ++p) {
            QCheckBox *box = p == 0 ? port1Boxes[ch] : port2Boxes[ch];
            QSignalMapper *m = p == 0 ? map1 : map2;
            box->setFixedSize(20, 20);
            g->addWidget(box, 2 + p, ch + 1, Qt::AlignCenter);
            connect(box, SIGNAL(stateChanged(int)), m, SLOT(map()));
            m->setMapping(box, ch);
        }
    }
    connect(map1, SIGNAL(mappedInt(int)), this, SLOT(slChkRad1(int)));
    connect(map2, SIGNAL(mappedInt(int)), this, SLOT(slChkRad2(int)));

    SettingsButtons b;
    QWidget *row = createButtonRow(this, 410, &b);
    setWidget(createFormBody(this, {grid}, row));
    connect(b.reset, SIGNAL(clicked()), this, SLOT(slDefault()));
    connect(b.save, SIGNAL(clicked()), this, SLOT(slSave()));
    connect(b.quit, SIGNAL(clicked()), this, SLOT(slQuit()));

    slDefault();
    if (mode == 0) {
        if (record)
            store(record);
        close();
        return;
    }
    if (record)
        load(record);
}

QCheckBox *WDevNetMux::portBox(int port, int channel) const
{
    if (channel < 0 || channel >= Channels || port < 1 || port > 2)
        return nullptr;
    return port == 1 ? port1Boxes[channel] : port2Boxes[channel];
}

void WDevNetMux::slChkRad1(int channel)
{
    if (channel >= 0 && channel < Channels && port1Boxes[channel]->isChecked())
        port2Boxes[channel]->setChecked(false);
}

void WDevNetMux::slChkRad2(int channel)
{
    if (channel >= 0 && channel < Channels && port2Boxes[channel]->isChecked())
        port1Boxes[channel]->setChecked(false);
}

void WDevNetMux::slDefault()
{
    for (int ch = 0; ch < Channels; ++ch) {
        port1Boxes[ch]->setChecked(false);
        port2Boxes[ch]->setChecked(false);
    }
}

void WDevNetMux::load(const quint8 *r)
{
    for (int ch = 0; ch < Channels; ++ch) {
        port1Boxes[ch]->setChecked(r[ch] == 0);
        port2Boxes[ch]->setChecked(r[ch] == 1);
    }
}

void WDevNetMux::store(quint8 *r) const
{
    for (int ch = 0; ch < Channels; ++ch)
        r[ch] = port1Boxes[ch]->isChecked() ? 0 : port2Boxes[ch]->isChecked() ? 1 : PortNone;
}

void WDevNetMux::slSave()
{
    if (record)
        store(record);
    emit sgClose(winId);
}
