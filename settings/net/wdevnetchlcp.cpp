/*
 * Builds and runs the form for a channel's LCP link parameters and moves them between the boxes
 * and a little-endian block. The base class looks after the peer, the role and the check that the
 * channel runs this protocol; the code here fills the parameter grid. Both loading and storing let
 * the base handle its fields first and then treat the parameters. Between the two, box signals
 * keep T2 within T1 and refresh the loss time shown from T3 and N3.
 */
#include "settings/net/wdevnetchlcp.h"

#include "settings/net/netchwidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// The parameter grid has to be complete before finishForm, which disables it and calls this
// class's setDefault on its boxes.
WDevNetChLcp::WDevNetChLcp(QWidget *parent, int level)
    : WDevNetChPeer(parent, level, NetLcp, NetCh::RowLcp, QStringLiteral("UDP "),
                    FlagBits{NetChLcp::Flags, NetChLcp::FlagServer, NetChLcp::FlagName})
{
    QVector<double> ratios{0.85, 0.15};
    paramSection = createGrid(ratios);
    QWidget *g = paramSection;
    n0Spin = newNetSpin(g, 1, 255);
    n1Spin = newNetSpin(g, 16, 512, 16);
    n2Spin = newNetSpin(g, 1, 255);
    n3Spin = newNetSpin(g, 1, 255);
    kSpin = newNetSpin(g, 1, 8);
    ackBox = new QCheckBox(g);
    ackBox->setFixedSize(20, 20);
    adaptiveBox = new QCheckBox(g);
    adaptiveBox->setFixedSize(20, 20);
    t0Spin = newNetSpin(g, 0, 5000, 10);
    t1Label = new QLabel(g);
    t1Spin = newNetSpin(g, 20, 5000, 10);
    t2Spin = newNetSpin(g, 20, 5000, 10);
    t3Spin = newNetSpin(g, 20, 5000, 10);
    lossEdit = new QLineEdit(g);
    lossEdit->setFixedSize(60, 20);
    lossEdit->setReadOnly(true);

    addRow(g, tr("Количество запросов") + " ARP, N0 [1..255]", n0Spin);
    addRow(g, tr("Макс. размер пакета") + ", N1 [16..512] " + tr("байт"), n1Spin);
    addRow(g, tr("Число повторных передач") + ", N2 [1..255]", n2Spin);
    addRow(g, tr("Число проверок соединения") + ", N3 [1..255]", n3Spin);
    addRow(g, tr("Размер буферного окна") + ", K [1..8]", kSpin);
    addRow(g, tr("Запрос на подтверждение приема пакета"), ackBox);
    addRow(g, tr("Режим адаптивной установки таймеров"), adaptiveBox);
    addRow(g, tr("Таймер сброса соединения") + ", T0 " + tr("мсек."), t0Spin);
    addAt(g, 0, t1Label, Qt::AlignLeft);
    addAt(g, 1, t1Spin, Qt::AlignLeft);
    addRow(g, tr("Таймер подтверждение приема") + ", Т2 " + tr("мсек."), t2Spin);
    addRow(g, tr("Таймер проверки соединения") + ", Т3 " + tr("мсек."), t3Spin);
    addRow(g, tr("Время обнаружения потери соединения") + ", " + tr("сек."), lossEdit);
    addSection(g);

    finishForm(QStringLiteral("LCP"));
    // These connections come after finishForm, so the setDefault call inside it runs without them
    // and has to do the handlers' work itself.
    connect(adaptiveBox, &QCheckBox::toggled, this, &WDevNetChLcp::chkTmr);
    connect(n3Spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChLcp::chgN3);
    connect(t1Spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChLcp::chgT1);
    connect(t3Spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChLcp::chgT3);
}

void WDevNetChLcp::chkTmr(bool adaptive)
{
    t1Label->setText((adaptive ? tr("Макс. время повторной передачи") : tr("Таймер повторной передачи"))
                     + ", Т1 " + tr("мсек."));
}

void WDevNetChLcp::showLossTime(int t3, int n3)
{
    // What "Сохранить" stores: a product beyond the 16-bit field is stored
    // as 65535 ms and shown as such, to the millisecond.
    const int stored = NetChLcp::lossTime(t3, n3);
    // Three decimals mark the capped case: T3 5000 with N3 255 gives 1280000 ms and shows 65.535,
    // while T3 1000 with N3 5 gives 6000 ms and shows 6.00.
    lossEdit->setText(QString::number(stored / 1000.0, 'f', stored < t3 * (n3 + 1) ? 3 : 2));
}

void WDevNetChLcp::chgN3(int n3)
{
    showLossTime(t3Spin->value(), n3);
}

void WDevNetChLcp::chgT1(int t1)
{
    // Lowering the limit also pulls the current value down: with T2 at 400, a T1 of 300 leaves T2
    // at 300, and raising T1 again does not bring 400 back.
    t2Spin->setMaximum(t1);
}

void WDevNetChLcp::chgT3(int t3)
{
    showLossTime(t3, n3Spin->value());
}

// Resets the parameters and the remembered peer state, but leaves the peer editor and both port
// boxes as they are.
void WDevNetChLcp::setDefault()
{
    heldNoAddr = heldNoName = false;
    ownPort = 0;
    n0Spin->setValue(10);
    n1Spin->setValue(512);
    n2Spin->setValue(10);
    n3Spin->setValue(5);
    kSpin->setValue(8);
    ackBox->setChecked(true);
    adaptiveBox->setChecked(true);
    // Called directly because a box that already holds the value sends no signal.
    chkTmr(adaptiveBox->isChecked());
    chgN3(n3Spin->value());
    t0Spin->setValue(1000);
    t1Spin->setValue(500);
    // T2's limit must follow T1 before T2 is set, or an old limit below 60 would cut the default.
    t2Spin->setMaximum(t1Spin->value());
    t2Spin->setValue(60);
    t3Spin->setValue(1000);
    chgT3(t3Spin->value());
    updateSections();
}

void WDevNetChLcp::load(const quint8 *block)
{
    // The protocol has to be announced before loading; until then the block is ignored and
    // defaults are shown.
    if (!inUse()) {
        setDefault();
        return;
    }
    loadPeer(block);
    // Values the boxes cannot show are brought into range here; the window
    // writes the same corrections into the record.
    n0Spin->setValue(qMin<int>(loadLe16(block + NetChLcp::N0), 255));
    n2Spin->setValue(qMin<int>(loadLe16(block + NetChLcp::N2), 255));
    n3Spin->setValue(qMin<int>(loadLe16(block + NetChLcp::N3), 255));
    n1Spin->setValue(NetChLcp::n1Bytes(qMin<int>(loadLe16(block + NetChLcp::N1), 31)));
    kSpin->setValue(qMin<int>(loadLe16(block + NetChLcp::K), 8));
    ackBox->setChecked(block[NetChLcp::Flags] & NetChLcp::FlagAck);
    adaptiveBox->setChecked(block[NetChLcp::Flags] & NetChLcp::FlagAdaptive);
    t0Spin->setValue(loadLe16(block + NetChLcp::T0));
    // T1 goes before T2 because its change moves T2's limit. With T1 at 500, loading T2 1000 ahead
    // of T1 2000 would cut T2 to 500.
    t1Spin->setValue(loadLe16(block + NetChLcp::T1));
    t2Spin->setValue(loadLe16(block + NetChLcp::T2));
    t3Spin->setValue(loadLe16(block + NetChLcp::T3));
    updateSections();
}

bool WDevNetChLcp::store(quint8 *block)
{
    if (!inUse())
        return true;
    // Has to precede the flag bits set below, since it zeroes the flag word.
    if (!storePeer(block))
        return false;
    storeLe16(block + NetChLcp::N0, quint16(n0Spin->value()));
    storeLe16(block + NetChLcp::N1, quint16(NetChLcp::n1Code(n1Spin->value())));
    storeLe16(block + NetChLcp::N2, quint16(n2Spin->value()));
    storeLe16(block + NetChLcp::N3, quint16(n3Spin->value()));
    storeLe16(block + NetChLcp::K, quint16(kSpin->value()));
    if (ackBox->isChecked())
        block[NetChLcp::Flags] |= NetChLcp::FlagAck;
    if (adaptiveBox->isChecked())
        block[NetChLcp::Flags] |= NetChLcp::FlagAdaptive;
    storeLe16(block + NetChLcp::T0, quint16(t0Spin->value()));
    storeLe16(block + NetChLcp::T1, quint16(t1Spin->value()));
    storeLe16(block + NetChLcp::T2, quint16(t2Spin->value()));
    storeLe16(block + NetChLcp::T3, quint16(t3Spin->value()));
    // Computed anew from T3 and N3 on each store; load does not read this field.
    storeLe16(block + NetChLcp::LossTime, NetChLcp::lossTime(t3Spin->value(), n3Spin->value()));
    return true;
}
