/*
 * Edits the TCP parameter block of one channel type. The peer part goes through loadPeer and
 * storePeer of the base class, while this class adds the timers, counts and the adaptive flag.
 * Both directions depend on inUse(): a block not in use is neither read nor written, and the form
 * shows defaults instead. Four timers change unit between seconds on screen and milliseconds in
 * the block.
 */
#include "settings/net/wdevnetchtcp.h"

#include "settings/net/netchwidgets.h"

#include <QCheckBox>
#include <QSpinBox>

WDevNetChTcp::WDevNetChTcp(QWidget *parent, int channelType, int level)
    : WDevNetChPeer(parent, level, NetTcpRtp, NetCh::tcpRow(channelType), QStringLiteral("TCP "),
                    FlagBits{NetChTcp::Flags, NetChTcp::FlagServer, NetChTcp::FlagName})
{
    QVector<double> ratios{0.85, 0.15};
    paramSection = createGrid(ratios);
    QWidget *g = paramSection;
    // The limits given to the spin boxes are repeated by hand in the row labels below, so a
    // changed range needs both places edited.
    setupSpin = newNetSpin(g, 1, 60);
    adaptiveBox = new QCheckBox(g);
    adaptiveBox->setFixedSize(20, 20);
    retryTimeoutSpin = newNetSpin(g, 10, 10000, 10);
    retryCountSpin = newNetSpin(g, 1, 100);
    ackTimeoutSpin = newNetSpin(g, 10, 1000, 10);
    keepIntervalSpin = newNetSpin(g, 1, 60);
    keepTimerSpin = newNetSpin(g, 1, 60);
    keepCountSpin = newNetSpin(g, 1, 60);
    closeSpin = newNetSpin(g, 1, 60);

    addRow(g, tr("Таймер установления соединения") + ", 1..60 " + tr("сек."), setupSpin);
    addRow(g, tr("Адаптивный режим таймера повторной передачи"), adaptiveBox);
    addRow(g, tr("Таймаут повторной передачи") + ", 10..10000 " + tr("мсек."), retryTimeoutSpin);
    addRow(g, tr("Количество повторных передач") + ", 1..100", retryCountSpin);
    addRow(g, tr("Таймаут подтверждения приема") + ", 10..1000 " + tr("мсек."), ackTimeoutSpin);
    addRow(g, tr("Интервал") + " KEEPALIVE, 1..60 " + tr("сек."), keepIntervalSpin);
    addRow(g, tr("Таймер") + " KEEPALIVE, 1..60 " + tr("сек."), keepTimerSpin);
    addRow(g, tr("Количество") + " KEEPALIVE, 1..60", keepCountSpin);
    addRow(g, tr("Таймаут закрытия соединения") + ", 1..60 " + tr("сек."), closeSpin);
    addSection(g);

    finishForm(QStringLiteral("TCP"));
}

void WDevNetChTcp::setDefault()
{
    heldNoAddr = heldNoName = false;
    setupSpin->setValue(5);
    adaptiveBox->setChecked(true);
    retryTimeoutSpin->setValue(1000);
    retryCountSpin->setValue(10);
    ackTimeoutSpin->setValue(50);
    keepIntervalSpin->setValue(5);
    keepTimerSpin->setValue(1);
    keepCountSpin->setValue(25);
    closeSpin->setValue(5);
    updateSections();
}

void WDevNetChTcp::load(const quint8 *block)
{
    // The block's bytes are not interpreted while the channel runs something else; the form falls
    // back to its defaults.
    if (!inUse()) {
        setDefault();
        return;
    }
    loadPeer(block);
    // These four fields are converted from milliseconds; the retry and acknowledge timeouts
    // further down are shown in milliseconds as stored.
    setupSpin->setValue(NetChTcp::seconds(loadLe16(block + NetChTcp::SetupTimer)));
    closeSpin->setValue(NetChTcp::seconds(loadLe16(block + NetChTcp::CloseTimeout)));
    keepIntervalSpin->setValue(NetChTcp::seconds(loadLe16(block + NetChTcp::KeepInterval)));
    keepTimerSpin->setValue(NetChTcp::seconds(loadLe16(block + NetChTcp::KeepTimer)));
    keepCountSpin->setValue(loadLe16(block + NetChTcp::KeepCount));
    adaptiveBox->setChecked(block[NetChTcp::Flags] & NetChTcp::FlagAdaptive);
    retryTimeoutSpin->setValue(loadLe16(block + NetChTcp::RetryTimeout));
    // QSpinBox::setValue clamps to the box's range, so a stored count of 0 shows as 1 and the next
    // store writes 1.
    retryCountSpin->setValue(loadLe16(block + NetChTcp::RetryCount));
    ackTimeoutSpin->setValue(loadLe16(block + NetChTcp::AckTimeout));
    updateSections();
}

bool WDevNetChTcp::store(quint8 *block)
{
    // Reports success without touching the block, so an unused link cannot stop the page from
    // being saved.
    if (!inUse())
        return true;
    // The peer part goes first because it can refuse; the timers and counts below are then left
    // unwritten.
    if (!storePeer(block))
        return false;
    // The limit of 60 seconds keeps the product within 16 bits: 60 gives 60000, whereas 66 would
    // give 66000 and wrap to 464. Raising the range therefore needs a different stored format.
    storeLe16(block + NetChTcp::SetupTimer, quint16(setupSpin->value() * 1000));
    storeLe16(block + NetChTcp::CloseTimeout, quint16(closeSpin->value() * 1000));
    storeLe16(block + NetChTcp::KeepInterval, quint16(keepIntervalSpin->value() * 1000));
    storeLe16(block + NetChTcp::KeepTimer, quint16(keepTimerSpin->value() * 1000));
    storeLe16(block + NetChTcp::KeepCount, quint16(keepCountSpin->value()));
    // The OR keeps the other bits of this byte, which also holds the server and name flags passed
    // to the base class in FlagBits.
    if (adaptiveBox->isChecked())
        block[NetChTcp::Flags] |= NetChTcp::FlagAdaptive;
    storeLe16(block + NetChTcp::RetryTimeout, quint16(retryTimeoutSpin->value()));
    storeLe16(block + NetChTcp::RetryCount, quint16(retryCountSpin->value()));
    storeLe16(block + NetChTcp::AckTimeout, quint16(ackTimeoutSpin->value()));
    return true;
}
