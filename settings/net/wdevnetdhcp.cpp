/*
 * Edits the controller name and the DHCP and DNS client settings directly at byte offsets of the
 * network block. The constructor builds the widgets and fills in defaults; loadRecord replaces
 * these with the block's values when there is a block. One store function serves both storeRecord,
 * which writes into the block itself, and saveRecord, which writes into a copy. The DNS mode
 * decides whether the server address can be edited.
 */
#include "settings/net/wdevnetdhcp.h"

#include "app/textroom.h"

#include "device/tdevcfg.h"
#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "settings/common/wsettingsform.h"
#include "settings/common/wsettingswarn.h"
#include "source/accessmode.h"
#include "source/math/tbyteorder.h"

#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QSpinBox>

#include <cstring>

// Field offsets within the common network block.
namespace {
// The offsets must match the layout of TNetCfg, since the block is accessed as raw bytes. The name
// takes bytes 2 to 65, directly followed by the DHCP port at 66. Bytes 0, 1, 70 and 71 are not
// written by this window.
constexpr int NetNameOff = 2;
constexpr int NetNameSize = 64;
// One less than the field size, so a name of full length still leaves one byte of the field over.
constexpr int NetNameMax = 63;
constexpr int DhcpPortOff = 66;
constexpr int DhcpWaitOff = 68;
constexpr int DnsAddrOff = 72;
constexpr int DnsPortOff = 76;
constexpr int DnsWaitOff = 78;
constexpr int DnsModeOff = 80;

QSpinBox *netNumberBox(QWidget *parent, const char *name, int max)
{
    QSpinBox *b = new QSpinBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(60, 20);
    // The range starts at 1, so a stored 0 is shown as 1 and written back as 1.
    b->setRange(1, max);
    return b;
}
} // namespace

WDevNetDhcp::WDevNetDhcp(QWidget *parent, int winId, TNetCfg *net, quint16 serial, int mode)
    : WDevCfgWin(parent, winId, mode), block(reinterpret_cast<quint8 *>(net)), serial(serial)
{
    setWindowIcon(QIcon(":/images/arp.png"));
    const bool service = accessMode == ModeService;
    const int gw = WinWidth - 20;
    const QSize fieldSize(int(gw * 0.3 - 2), 20);

    QWidget *top = createFormGrid(this, gw, {0.7, 0.3});
    nameEdit = new QLineEdit(top);
    nameEdit->setObjectName(QStringLiteral("name"));
    nameEdit->setFixedSize(fieldSize);
    nameEdit->setMaxLength(NetNameMax);
    addGridRow(top, tr("Имя контроллера в сети"), nameEdit);
    dhcpPort = netNumberBox(top, "dhcpPort", 1000);
    dhcpWait = netNumberBox(top, "dhcpWait", 100);
    const QString portLabel = "UDP " + tr("порт сервера") + ", 1..1000";
    const QString waitLabel = tr("Врямя ожидания ответа сервера") + ", 1..100 " + tr("сек.");

    QFrame *line = createFormLine(this);
    line->setFixedSize(WinWidth - 10, 2);
    followWindowWidth(line);

    QWidget *dns = createFormGrid(this, gw, {0.7, 0.3});
    dnsMode = new MyComboBox(dns);
    dnsMode->setObjectName(QStringLiteral("dnsMode"));
    dnsMode->setFixedSize(fieldSize);
    dnsMode->addItem(tr("Вручную (статический)"), 0);
    dnsMode->addItem(tr("Автоматический"), 1);
    addGridRow(dns, tr("Адрес сервера") + " DNS", dnsMode);
    dnsServer = new TIpAddrEdit(dns, IpAddrByAddress, 16);
    dnsServer->setObjectName(QStringLiteral("dnsServer"));
    dnsServer->setFixedSize(fieldSize);
    addGridRow(dns, tr("Cервер") + " DNS", dnsServer);
    dnsPort = netNumberBox(dns, "dnsPort", 1000);
    dnsWait = netNumberBox(dns, "dnsWait", 100);

    // The four number boxes exist in every access mode, so load and store need no mode check.
    // Outside service mode they get no row and are hidden, yet they still carry the block's values
    // from load to store.
    if (service) {
        addGridRow(top, portLabel, dhcpPort);
        addGridRow(top, waitLabel, dhcpWait);
        addGridRow(dns, portLabel, dnsPort);
        addGridRow(dns, waitLabel, dnsWait);
    } else {
        for (QSpinBox *b : {dhcpPort, dhcpWait, dnsPort, dnsWait}) {
            b->setEnabled(false);
            b->hide();
        }
    }

    setFormBody({top, line, dns});
    // Connected only after the items are added: the first item added to an empty combo box moves
    // its index from -1 to 0, which would run slDnsMode before dnsServer exists.
    connect(dnsMode, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevNetDhcp::slDnsMode);

    // Gives the widgets a defined state first, because loadRecord returns early without a block
    // and leaves these values standing.
    slDefault();
    finishConstruction();
}

QString WDevNetDhcp::defaultName(quint16 serial)
{
    // The width of 4 is a minimum: serial 42 gives "Z740-0042", serial 12345 gives "Z740-12345".
    return QStringLiteral("Z740") + "-" + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

void WDevNetDhcp::slDefault()
{
    nameEdit->setText(defaultName(serial));
    dhcpPort->setValue(67);
    dhcpWait->setValue(10);
    dnsMode->setCurrentValue(1);
    dnsServer->setText(QStringLiteral("0.0.0.0"));
    dnsServer->setCursorPosition(0);
    dnsPort->setValue(53);
    dnsWait->setValue(5);
    // Called directly because currentIndexChanged stays silent when the index was already the
    // default one.
    slDnsMode(dnsMode->currentIndex());
}

void WDevNetDhcp::slDnsMode(int index)
{
    // An index without item data, such as -1 for no selection, leaves the address field as it is.
    const QVariant v = dnsMode->itemData(index);
    if (!v.isValid())
        return;
    if (v.toInt() == 0)
        dnsServer->setEnabled(true);
    else if (v.toInt() == 1)
        dnsServer->setEnabled(false);
}

void WDevNetDhcp::loadRecord()
{
    if (!block)
        return;
    const quint8 *b = block;
    nameEdit->setText(WDevPage::fromLatin1Field(reinterpret_cast<const char *>(b + NetNameOff), NetNameSize));
    dhcpPort->setValue(loadLe16(b + DhcpPortOff));
    dhcpWait->setValue(loadLe16(b + DhcpWaitOff));
    dnsMode->setCurrentValue(b[DnsModeOff]);
    dnsServer->setAddr(loadLe32(b + DnsAddrOff));
    dnsPort->setValue(loadLe16(b + DnsPortOff));
    dnsWait->setValue(loadLe16(b + DnsWaitOff));
    // The loaded mode may equal the one already selected, in which case no signal would update the
    // address field.
    slDnsMode(dnsMode->currentIndex());
}

bool WDevNetDhcp::store(quint8 *b)
{
    quint32 dns = 0;
    // The address is parsed before the first write, so a refusal leaves b unchanged. This happens
    // in automatic mode too, where the field is disabled but its text is still stored.
    if (!dnsServer->getAddr(&dns))
        return false;
    WDevPage::toLatin1Field(nameEdit->text().left(NetNameMax), reinterpret_cast<char *>(b + NetNameOff), NetNameSize);
    storeLe16(b + DhcpPortOff, quint16(dhcpPort->value()));
    storeLe16(b + DhcpWaitOff, quint16(dhcpWait->value()));
    b[DnsModeOff] = quint8(dnsMode->currentValue());
    storeLe32(b + DnsAddrOff, dns);
    storeLe16(b + DnsPortOff, quint16(dnsPort->value()));
    storeLe16(b + DnsWaitOff, quint16(dnsWait->value()));
    return true;
}

void WDevNetDhcp::storeRecord()
{
    // Writes into the live block; if the address cannot be read, the block keeps its former bytes.
    if (block)
        store(block);
}

bool WDevNetDhcp::saveRecord()
{
    // NetSize must reach past the last offset written by store, the mode byte at 80.
    return storeThroughCopy<CfgMap::NetSize>(block, [this](quint8 *copy) { return store(copy); });
}

void WDevNetDhcp::slSave()
{
    if (block)
        WDevCfgWin::slSave();
}
