/*
 * Edits one link record through a column of sections. The kind selector and the first separator
 * stay in place; the network or serial section, the second separator and the buttons are taken out
 * and put back whenever the kind changes, and the dialog is then sized anew. The constructor
 * builds the widgets, connects them and ends with load(), which copies the record into them. The
 * way back is store(), run by the enter button, and the dialog is accepted only if it succeeds.
 * The kind and addressing lists carry their codes as item data, so translated texts do not matter.
 */
#include "app/wlinkconnect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "app/textroom.h"
#include "settings/common/wsettingswarn.h"
#include "source/math/fields.h"

namespace {

const int DialogWidth = 410;
const int ValueWidth = int(DialogWidth * 0.3) - 2; // 121
const int RowHeight = 20;
const quint16 BridgeVendor = 0x10C4;
const quint16 BridgeProduct = 0xEA60;
const int NameMaxLen = 16;
// Marks the port item that holds the configured absolute port name (a udev
// link, a pseudo-terminal): no bridge enumeration lists it, yet it is kept.
const int ConfiguredPortRole = Qt::UserRole + 1;

// Goes by the USB identifiers, which must both be reported and match; the port's name plays no
// part, as the system hands names out.
bool isBridge(const QSerialPortInfo &info)
{
    return info.hasVendorIdentifier() && info.hasProductIdentifier()
           && info.vendorIdentifier() == BridgeVendor && info.productIdentifier() == BridgeProduct;
}

} // namespace

WLinkConnect::WLinkConnect(QWidget *parent, TLinkCfg *cfg)
    : QDialog(parent), record(cfg)
{
    // The caller owns the dialog (it may live on the caller's stack), so the
    // dialog does not delete itself on close.
    setWindowIcon(QIcon(QStringLiteral(":/images/connect.png")));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("TZ-740") + QStringLiteral(", ") + tr("Соединение с контроллером"));
    setCursor(Qt::ArrowCursor);

    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    mainLayout->setSpacing(2);
    mainLayout->setAlignment(Qt::AlignHCenter);
    setMinimumWidth(DialogWidth);

    // Set anew by each createSection() call, so the addRow() calls of a section must stay between
    // its own call and the next one.
    QWidget *grid;
    // Kind section.
    kindSection = createSection(&grid);
    kindCombo = new MyComboBox;
    kindCombo->addItem(tr("Отключено"), int(LinkKindNone));
    kindCombo->addItem(QStringLiteral("NETWORK"), int(LinkKindRemote));
    kindCombo->addItem(QStringLiteral("USB HDLC"), int(LinkKindLocal));
    addRow(grid, tr("Тип соединения с контроллером") + QStringLiteral(":"), kindCombo);

    // Network section.
    networkSection = createSection(&grid);
    ifaceCombo = new MyComboBox;
    // Offers the IPv4 addresses of the interfaces that are up, without 127.0.0.1. An interface
    // with two such addresses gives two entries. The list is filled before addRow(), which
    // measures the entries.
    const QList<QNetworkInterface> ifaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : ifaces) {
        if (!(ni.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &e : ni.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() != QAbstractSocket::IPv4Protocol || a == QHostAddress(QHostAddress::LocalHost))
                continue;
            ifaceCombo->addItem(a.toString());
        }
    }
    addRow(grid, tr("Адрес сетевого интерфейса") + QStringLiteral(":"), ifaceCombo);
    addrCombo = new MyComboBox;
    addrCombo->addItem(tr("Автоматический (DHCP)"), int(LinkAddrByName));
    addrCombo->addItem(tr("Вручную (Статический)"), int(LinkAddrByAddress));
    addRow(grid, tr("Метод адресации"), addrCombo);
    addrEdit = new TIpAddrEdit(nullptr, IpAddrByName, NameMaxLen);
    addrEdit->setName(QStringLiteral("Z740") + QStringLiteral("-0000"));
    addRow(grid, tr("Сетевой адрес контроллера") + QStringLiteral(":"), addrEdit);
    portSpin = new QSpinBox;
    portSpin->setRange(1025, 65535);
    addRow(grid, QStringLiteral("TCP ") + tr("порт контроллера") + QStringLiteral(", 1025..65535"), portSpin);
    // Must follow addRow(), which gives every value widget a fixed size of its own and would
    // overwrite this one.
    portSpin->setFixedSize(60, RowHeight);
    userEdit = new QLineEdit;
    userEdit->setMaxLength(NameMaxLen);
    addRow(grid, tr("Имя"), userEdit);
    showPassword = new QCheckBox;
    addRow(grid, tr("Показать пароль"), showPassword);
    showPassword->setFixedSize(RowHeight, RowHeight);
    passwordEdit = new QLineEdit;
    passwordEdit->setMaxLength(NameMaxLen);
    passwordEdit->setEchoMode(QLineEdit::Password);
    addRow(grid, tr("Установить пароль"), passwordEdit);

    // Serial section.
    serialSection = createSection(&grid);
    portCombo = new MyComboBox;
    addRow(grid, tr("Подключение по") + QStringLiteral(" USB UART ") + tr("порту") + QStringLiteral(":"), portCombo);
    updatePorts(portCombo);

    // Separators.
    separator1 = new QFrame;
    separator2 = new QFrame;
    for (QFrame *f : {separator1, separator2}) {
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        f->setFixedSize(DialogWidth - 10, 2);
    }

    // Buttons.
    buttonSection = new QWidget;
    QHBoxLayout *buttons = new QHBoxLayout(buttonSection);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    QPushButton *enter = new QPushButton(tr("Ввод"));
    QPushButton *exitButton = new QPushButton(tr("Закрыть"));
    enter->setFixedSize(75, 23);
    exitButton->setFixedSize(75, 23);
    enter->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(enter);
    buttons->addWidget(exitButton);
    buttons->addStretch(1);

    for (QWidget *w : {networkSection, serialSection, static_cast<QWidget *>(separator2), buttonSection})
        w->hide();
    putSection(0, kindSection);
    putSection(1, separator1);
    putSection(mainLayout->count(), buttonSection);
    fitSize();

    // Connected before load(), so a kind or addressing set from here on runs the slots unless
    // signals are blocked.
    connect(kindCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WLinkConnect::slMode);
    connect(addrCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WLinkConnect::slAddr);
    connect(showPassword, &QCheckBox::stateChanged, this, &WLinkConnect::slUserPwd);
    connect(exitButton, &QPushButton::clicked, this, &WLinkConnect::slExit);
    connect(enter, &QPushButton::clicked, this, &WLinkConnect::slEnter);
    load(*cfg);
}

QWidget *WLinkConnect::createSection(QWidget **grid)
{
    QWidget *section = new QWidget;
    // At least the dialog's width; wider where a row needs more room.
    section->setMinimumWidth(DialogWidth);
    QGridLayout *g = new QGridLayout(section);
    g->setContentsMargins(2, 2, 2, 0);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(1);
    g->setColumnMinimumWidth(0, int(DialogWidth * 0.7));
    g->setColumnMinimumWidth(1, int(DialogWidth * 0.3));
    *grid = section;
    return section;
}

void WLinkConnect::addRow(QWidget *grid, const QString &label, QWidget *value)
{
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    // An empty grid already reports one row, so cell (0, 0) tells whether that row is taken. The
    // first call gets row 0, the second sees a count of 1 with the cell filled and gets 1, the
    // third gets 2.
    const int row = g->rowCount() == 1 && !g->itemAtPosition(0, 0) ? 0 : g->rowCount();
    // A choice list is widened by what its longest entry lacks, no more.
    int width = ValueWidth;
    if (QComboBox *combo = qobject_cast<QComboBox *>(value)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = QRect(0, 0, ValueWidth, RowHeight);
        // The room the style leaves for text in a box of ValueWidth. If that is 95 and an entry is
        // 140 wide, the box becomes 121 + 140 - 95 = 166; an entry of 80 would give 106, and qMax
        // keeps 121.
        const int field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField,
                                                         combo).width();
        for (int i = 0; i < combo->count(); ++i)
            width = qMax(width, ValueWidth + combo->fontMetrics().horizontalAdvance(combo->itemText(i)) - field);
    }
    value->setFixedSize(width, RowHeight);
    g->setRowMinimumHeight(row, RowHeight);
    g->addWidget(new QLabel(label), row, 0, Qt::AlignLeft);
    g->addWidget(value, row, 1, Qt::AlignLeft);
}

// The height is pinned to the hint, so spare room in the dialog does not stretch a section.
// Insertion makes the section a child of the dialog and has to come before show(): without a
// parent it would open as a window of its own.
void WLinkConnect::putSection(int position, QWidget *section)
{
    section->setFixedHeight(section->sizeHint().height());
    mainLayout->insertWidget(position, section);
    section->show();
}

// Removal from the layout neither deletes the section nor takes it off the dialog, so it must be
// hidden too or it would stay drawn at its old place. A section that is not in the layout is left
// as it is, which lets slMode() take out all of them without asking.
void WLinkConnect::takeSection(QWidget *section)
{
    mainLayout->removeWidget(section);
    section->hide();
}

void WLinkConnect::fitSize()
{
    // The layout is brought up to date first, so the hint counts the sections just put in or taken
    // out. The minimum is set before the resize; otherwise the old, larger minimum would stop the
    // dialog from shrinking when the network section goes.
    mainLayout->activate();
    const QSize s = sizeHint().expandedTo(QSize(DialogWidth, 0));
    setMinimumSize(s);
    resize(s);
    refitTextRoom(this);
}

void WLinkConnect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitTextRoom(this);
}

// Asks the layout, not isVisible(), which is false for every child while the dialog itself is not
// on screen.
bool WLinkConnect::networkShown() const
{
    return mainLayout->indexOf(networkSection) >= 0;
}

bool WLinkConnect::serialShown() const
{
    return mainLayout->indexOf(serialSection) >= 0;
}

// Takes out all that depends on the kind and rebuilds it below the first separator. With a link
// chosen the order is kind, separator, section, separator, buttons; with none the buttons follow
// the first separator directly.
void WLinkConnect::slMode(int index)
{
    takeSection(networkSection);
    takeSection(serialSection);
    takeSection(separator2);
    takeSection(buttonSection);
    const int code = kindCombo->itemData(index, Qt::UserRole).toInt();
    const int after = mainLayout->indexOf(separator1) + 1;
    if (code == LinkKindRemote) {
        putSection(after, networkSection);
        putSection(after + 1, separator2);
    } else if (code == LinkKindLocal) {
        // Looked up again at each choice of this kind, so a bridge plugged in while the dialog is
        // open gets listed.
        updatePorts(portCombo);
        putSection(after, serialSection);
        putSection(after + 1, separator2);
    }
    putSection(mainLayout->count(), buttonSection);
    fitSize();
}

// Fills the chosen form from the record, not from what was typed in it before the switch. An index
// of -1 has no item data and leaves the field as it is.
void WLinkConnect::slAddr(int index)
{
    const QVariant data = addrCombo->itemData(index, Qt::UserRole);
    if (!data.isValid())
        return;
    const int code = data.toInt();
    if (code == LinkAddrByAddress) {
        addrEdit->setAddr(record->remote.controllerAddr);
        addrEdit->setType(IpAddrByAddress);
    } else if (code == LinkAddrByName) {
        addrEdit->setName(strFromField(record->remote.controllerName, sizeof(record->remote.controllerName)));
        addrEdit->setType(IpAddrByName);
    }
}

void WLinkConnect::slUserPwd(int state)
{
    passwordEdit->setEchoMode(state == Qt::Checked ? QLineEdit::Normal : QLineEdit::Password);
}

void WLinkConnect::slExit()
{
    reject();
}

void WLinkConnect::slEnter()
{
    // On false the dialog stays open with the input kept, and the record is unchanged because
    // store() checks before it writes.
    if (store(*record))
        accept();
}

void WLinkConnect::load(const TLinkCfg &cfg)
{
    kindCombo->setCurrentValue(cfg.kind);
    // Called directly as well, because setting an index that is already current emits no signal
    // and the sections would not be arranged.
    slMode(kindCombo->currentIndex());

    const QString port = strFromField(cfg.portName, sizeof(cfg.portName));
    // Must come before the search: an absolute name is in the list only once it has been offered.
    offerConfiguredPort(port);
    const int portIndex = portCombo->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (portIndex >= 0)
        portCombo->setCurrentIndex(portIndex);
    updatePorts(portCombo);

    int iface = 0;
    for (int i = 0; i < ifaceCombo->count(); ++i) {
        QHostAddress a;
        if (a.setAddress(ifaceCombo->itemText(i)) && a.protocol() == QAbstractSocket::IPv4Protocol
            && a.toIPv4Address() == cfg.remote.localAddr) {
            iface = i;
            break;
        }
    }
    ifaceCombo->setCurrentIndex(ifaceCombo->count() > 0 ? iface : -1);

    {
        // Keeps slAddr() from running: it reads the dialog's own record, while `cfg` may be a
        // different one. The field is filled from `cfg` below, in both forms, before its type is
        // chosen.
        const QSignalBlocker block(addrCombo);
        addrCombo->setCurrentValue(cfg.remote.addressing);
    }
    addrEdit->setAddr(cfg.remote.controllerAddr);
    addrEdit->setName(strFromField(cfg.remote.controllerName, sizeof(cfg.remote.controllerName)));
    addrEdit->setType(addrCombo->currentValue() == LinkAddrByAddress ? IpAddrByAddress : IpAddrByName);

    // A stored port below the field's range is raised to its lower end: 0 shows as 1025.
    portSpin->setValue(qMax<int>(cfg.remote.port, 1025));
    userEdit->setText(strFromField(cfg.remote.userName, sizeof(cfg.remote.userName)));
    passwordEdit->setText(strFromField(cfg.remote.password, sizeof(cfg.remote.password)));
}

bool WLinkConnect::store(TLinkCfg &cfg)
{
    const int kind = kindCombo->currentValue();
    // Without a network link only the kind and the port name are written, so the network settings
    // are still there when the user comes back to them.
    if (kind != LinkKindRemote) {
        cfg.kind = quint8(kind);
        strToField(portCombo->currentText(), cfg.portName, sizeof(cfg.portName));
        return true;
    }
    const int addressing = addrCombo->currentValue();
    QString name;
    quint32 addr = 0;
    if (addressing == LinkAddrByName) {
        if (!addrEdit->getName(&name))
            return false;
    } else if (!addrEdit->getAddr(&addr)) {
        // An address that cannot be read is refused, never dialled in some
        // other form.
        warnInvalidParams(this);
        return false;
    }
    // The empty text of a list without interfaces does not parse, so a network link is never
    // stored without a local IPv4 address. This is the last check; `cfg` is written only below it.
    QHostAddress iface;
    if (!iface.setAddress(ifaceCombo->currentText()) || iface.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    cfg.kind = quint8(kind);
    if (addressing == LinkAddrByName)
        strToField(name, cfg.remote.controllerName, sizeof(cfg.remote.controllerName));
    else
        cfg.remote.controllerAddr = addr;
    cfg.remote.addressing = quint8(addressing);
    cfg.remote.localAddr = iface.toIPv4Address();
    cfg.remote.port = quint16(portSpin->value());
    strToField(userEdit->text(), cfg.remote.userName, sizeof(cfg.remote.userName));
    strToField(passwordEdit->text(), cfg.remote.password, sizeof(cfg.remote.password));
    return true;
}

void WLinkConnect::offerConfiguredPort(const QString &name)
{
    // Drops the name offered earlier, so at most one item carries the mark. Going backwards keeps
    // the indices still to be visited valid.
    for (int i = portCombo->count() - 1; i >= 0; --i)
        if (portCombo->itemData(i, ConfiguredPortRole).toBool())
            portCombo->removeItem(i);
    // A short name is a bridge's name and is listed only while that bridge is
    // present; an absolute path is the user's own choice and stays offered
    // whether or not the device is there now.
    if (!QDir::isAbsolutePath(name))
        return;
    // A name already listed is marked where it stands, not added twice.
    int i = portCombo->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
        portCombo->addItem(name);
        i = portCombo->count() - 1;
    }
    portCombo->setItemData(i, true, ConfiguredPortRole);
}

// Edits the list in place instead of refilling it, so a selection that is still valid survives.
// The first pass steps on only when an item stays, since a removal moves the next item into the
// same index; the second adds the bridges that are missing.
void WLinkConnect::updatePorts(QComboBox *combo)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (int i = 0; i < combo->count();) {
        bool present = combo->itemData(i, ConfiguredPortRole).toBool();
        for (const QSerialPortInfo &p : ports)
            if (isBridge(p) && p.portName() == combo->itemText(i))
                present = true;
        if (present)
            ++i;
        else
            combo->removeItem(i);
    }
    for (const QSerialPortInfo &p : ports) {
        if (isBridge(p) && combo->findText(p.portName(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            combo->addItem(p.portName());
    }
}
