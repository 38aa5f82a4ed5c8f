/*
 * Implements three pages, IP, ARP and DHCP, each of which loads and stores its own block of the
 * channel record at fixed offsets. The IP page also mirrors its address texts to and from other
 * pages by signals, and stays silent while DHCP is in force. The DHCP page exchanges its client
 * port by signal only and keeps it out of its block. The IP page must learn the addressing mode
 * through slDhcp before load or store, since both branch on it.
 */
#include "settings/net/wdevnetchip.h"

#include "settings/common/tipaddredit.h"
#include "settings/net/netchwidgets.h"
#include "source/accessmode.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {
// The gateway comes before the mask in the record, unlike the order on screen. Three 4-byte
// addresses fill bytes 0 to 11, followed by two 16-bit values.
constexpr int AddrAt = 0, GateAt = 4, MaskAt = 8, MtuAt = 12, TtlAt = 14;
// The name takes bytes 0 to 63, and two 16-bit values follow it.
constexpr int DhcpNameSize = 64, DhcpServerAt = 64, DhcpWaitAt = 66;
} // namespace

// IP page.

WDevNetChIp::WDevNetChIp(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    const int fieldWidth = int(contentsRect().width() * 0.3 - 2);
    QVector<double> ratios = labelFieldRatios();
    addrSection = createGrid(ratios);
    addrEdit = new TIpAddrEdit(addrSection, IpAddrByAddress, 16);
    maskEdit = new TIpAddrEdit(addrSection, IpAddrByAddress, 16);
    gateEdit = new TIpAddrEdit(addrSection, IpAddrByAddress, 16);
    for (TIpAddrEdit *e : {addrEdit, maskEdit, gateEdit})
        e->setFixedSize(fieldWidth, 20);
    addRow(addrSection, tr("Сетевой адрес"), addrEdit);
    addRow(addrSection, tr("Маска сети"), maskEdit);
    addRow(addrSection, tr("Адрес шлюза"), gateEdit);
    addSection(addrSection);

    paramSection = createGrid(ratios);
    mtuSpin = newNetSpin(paramSection, 576, 1500);
    ttlSpin = newNetSpin(paramSection, 1, 255);
    addRow(paramSection, "MTU, IP " + tr("пакета") + ", 576..1500", mtuSpin);
    addRow(paramSection, "TTL, IP " + tr("пакета") + ", 1..255", ttlSpin);
    addSection(paramSection);

    connect(addrEdit, &QLineEdit::textChanged, this, &WDevNetChIp::chgAddr);
    connect(maskEdit, &QLineEdit::textChanged, this, &WDevNetChIp::chgMask);
    connect(gateEdit, &QLineEdit::textChanged, this, &WDevNetChIp::chgGate);
    // Must be set before setDefault, whose call to applyAddrMode reads it.
    addrMode = NetStatic;
    setObjectName(QStringLiteral("IP"));
    setDefault();
}

void WDevNetChIp::applyAddrMode()
{
    // The section is switched first because the three calls below send only while it is enabled.
    // Returning to static addressing thus announces the kept texts again, and DHCP announces
    // nothing.
    addrSection->setEnabled(addrMode != NetDhcp);
    chgAddr(addrEdit->text());
    chgMask(maskEdit->text());
    chgGate(gateEdit->text());
}

void WDevNetChIp::chgAddr(const QString &text)
{
    // Qt also reports a widget as disabled while a parent is, so nothing is sent from a disabled
    // page either.
    if (addrSection->isEnabled())
        emit sgAddr(text);
}

void WDevNetChIp::chgMask(const QString &text)
{
    if (addrSection->isEnabled())
        emit sgMask(text);
}

void WDevNetChIp::chgGate(const QString &text)
{
    if (addrSection->isEnabled())
        emit sgGate(text);
}

void WDevNetChIp::slAddr(const QString &text)
{
    // Fills the field under DHCP too; the resulting text change is then held back by chgAddr.
    setTextIfDiffers(addrEdit, text);
}

void WDevNetChIp::slMask(const QString &text)
{
    setTextIfDiffers(maskEdit, text);
}

void WDevNetChIp::slGate(const QString &text)
{
    setTextIfDiffers(gateEdit, text);
}

void WDevNetChIp::slDhcp(NetAddr a)
{
    addrMode = a;
    applyAddrMode();
}

// Resets MTU and TTL but neither the addresses nor the addressing mode. The section is disabled
// just for the moment, as applyAddrMode sets its final state.
void WDevNetChIp::setDefault()
{
    addrSection->setEnabled(false);
    mtuSpin->setValue(576);
    ttlSpin->setValue(127);
    applyAddrMode();
}

void WDevNetChIp::load(const quint8 *record)
{
    // Under DHCP the addresses in the record are not read and the fields keep their texts. The MTU
    // and TTL defaults set here are replaced from the record below.
    if (addrMode == NetDhcp) {
        setDefault();
    } else {
        addrEdit->setAddr(loadLe32(record + AddrAt));
        maskEdit->setAddr(loadLe32(record + MaskAt));
        gateEdit->setAddr(loadLe32(record + GateAt));
        // Sent explicitly because an address equal to the one already shown causes no textChanged.
        chgAddr(addrEdit->text());
        chgMask(maskEdit->text());
        chgGate(gateEdit->text());
    }
    // A spin box holds values to its range: a stored MTU of 0 shows as 576, and the next store
    // writes 576.
    mtuSpin->setValue(loadLe16(record + MtuAt));
    ttlSpin->setValue(loadLe16(record + TtlAt));
}

// Under DHCP the addresses are stored as zeros. Otherwise the first field without a valid address
// ends the store with false, when earlier fields may already be written, so the caller should pass
// a copy of the record.
bool WDevNetChIp::store(quint8 *record)
{
    if (addrMode == NetDhcp) {
        storeLe32(record + AddrAt, 0);
        storeLe32(record + MaskAt, 0);
        storeLe32(record + GateAt, 0);
    } else {
        const struct { TIpAddrEdit *edit; int at; } fields[] = {
            {addrEdit, AddrAt}, {maskEdit, MaskAt}, {gateEdit, GateAt}};
        for (const auto &f : fields) {
            quint32 a = 0;
            if (!f.edit->getAddr(&a))
                return false;
            storeLe32(record + f.at, a);
        }
    }
    storeLe16(record + MtuAt, quint16(mtuSpin->value()));
    storeLe16(record + TtlAt, quint16(ttlSpin->value()));
    return true;
}

// ARP page.

WDevNetChArp::WDevNetChArp(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QVector<double> ratios = labelFieldRatios();
    QWidget *grid = createGrid(ratios);
    // The minimum of 1 means a stored 0 loads as 1 second.
    holdSpin = newNetSpin(grid, 1, 65535);
    addRow(grid, tr("Время хранения адреса, 1..65535 сек.") + ":", holdSpin);
    addSection(grid);
    setObjectName(QStringLiteral("ARP"));
    setDefault();
}

void WDevNetChArp::setDefault()
{
    holdSpin->setValue(120);
}

void WDevNetChArp::load(const quint8 *record)
{
    holdSpin->setValue(loadLe16(record));
}

bool WDevNetChArp::store(quint8 *record)
{
    storeLe16(record, quint16(holdSpin->value()));
    return true;
}

// DHCP page.

WDevNetChDhcp::WDevNetChDhcp(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QVector<double> ratios = labelFieldRatios();
    QWidget *grid = createGrid(ratios);
    nameEdit = new QLineEdit(grid);
    nameEdit->setFixedSize(int(contentsRect().width() * 0.3 - 2), 20);
    // Limits the name to 63 characters, leaving one byte of the 64-byte field free.
    nameEdit->setMaxLength(DhcpNameSize - 1);
    clientPortSpin = newNetSpin(grid, 1, 1000);
    serverPortSpin = newNetSpin(grid, 1, 1000);
    waitSpin = newNetSpin(grid, 1, 100);
    addRow(grid, tr("Имя контроллера в сети"), nameEdit);
    if (level == ModeService) {
        addRow(grid, "UDP " + tr("порт контроллера") + ", 1..1000", clientPortSpin);
        addRow(grid, "UDP " + tr("порт сервера") + ", 1..1000", serverPortSpin);
        addRow(grid, tr("Врямя ожидания ответа сервера") + ", 1..100 " + tr("сек."), waitSpin);
    } else {
        // Not offered below the full service mode, but still loaded and stored.
        for (QSpinBox *s : {clientPortSpin, serverPortSpin, waitSpin})
            s->hide();
    }
    addSection(grid);
    connect(clientPortSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChDhcp::slSrcPort);
    setObjectName(QStringLiteral("DHCP"));
    setDefault();
}

// The client port is not reset here; it follows the DHCP row received in slPortSrc.
void WDevNetChDhcp::setDefault()
{
    nameEdit->setText(QStringLiteral("Z-740"));
    serverPortSpin->setValue(67);
    waitSpin->setValue(10);
}

void WDevNetChDhcp::load(const quint8 *record)
{
    nameEdit->setText(fromLatin1Field(reinterpret_cast<const char *>(record), DhcpNameSize));
    serverPortSpin->setValue(loadLe16(record + DhcpServerAt));
    waitSpin->setValue(loadLe16(record + DhcpWaitAt));
}

// Writes the name, server port and waiting time, including values whose fields are hidden. The
// client port leaves through sgPortSrc instead.
bool WDevNetChDhcp::store(quint8 *record)
{
    toLatin1Field(nameEdit->text(), reinterpret_cast<char *>(record), DhcpNameSize);
    storeLe16(record + DhcpServerAt, quint16(serverPortSpin->value()));
    storeLe16(record + DhcpWaitAt, quint16(waitSpin->value()));
    return true;
}

void WDevNetChDhcp::slPortSrc(quint8 row, quint16 port)
{
    // A DHCP row of 0 means the link does not use DHCP. The field cannot show
    // it; shown as 1 and reported back it would put DHCP on that link, so the
    // field keeps its value and nothing goes back.
    if (row == NetCh::RowDhcp && port != 0)
        clientPortSpin->setValue(port);
}

// Runs for typed ports and for those set by slPortSrc, so a received port is reported back once. A
// spin box signals only real changes, so receiving the same port again sends nothing.
void WDevNetChDhcp::slSrcPort(int value)
{
    emit sgPortSrc(NetCh::RowDhcp, quint16(value));
}
