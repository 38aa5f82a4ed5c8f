/*
 * Lets the user edit a TLinkCfg through sections that are built once and then moved into and out
 * of the main layout as the connection kind changes. The constructor builds the widgets, connects
 * the signals and calls load, which copies the settings into the fields. slMode places the section
 * that fits the chosen kind, while slAddr and setAddrMode switch the one address field between an
 * IPv4 address and a name. slEnter hands the record to store, which makes its checks before its
 * first write, so a refused entry leaves the record unchanged and the dialog open.
 */
#include "link/wlinkconnect.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "source/math/fields.h"

namespace {

const int DialogWidth = 410;
const int ValueWidth = int(DialogWidth * 0.3) - 2; // 121
const int RowHeight = 20;
const quint16 BridgeVendor = 0x10C4;
const quint16 BridgeProduct = 0xEA60;
const int NameMaxLen = 16;

// A port that reports no USB ids is refused before the ids are compared.
bool isBridge(const QSerialPortInfo &info)
{
    return info.hasVendorIdentifier() && info.hasProductIdentifier()
           && info.vendorIdentifier() == BridgeVendor && info.productIdentifier() == BridgeProduct;
}

// Falls back to the first entry when no item carries the code, so an unknown value in the settings
// still selects something.
void selectByCode(QComboBox *combo, int code)
{
    int index = combo->findData(code);
    combo->setCurrentIndex(index < 0 ? 0 : index);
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

    QWidget *grid;
    // Kind section.
    kindSection = createSection(&grid);
    kindCombo = new QComboBox;
    // Each caption carries its code as item data, which selectByCode, slMode and store read, so a
    // caption can be reworded or translated without touching the stored value.
    kindCombo->addItem(tr("Отключено"), int(LinkKindNone));
    kindCombo->addItem(QStringLiteral("NETWORK"), int(LinkKindRemote));
    kindCombo->addItem(QStringLiteral("USB HDLC"), int(LinkKindLocal));
    addRow(grid, tr("Тип соединения с контроллером") + QStringLiteral(":"), kindCombo);

    // Network section.
    networkSection = createSection(&grid);
    ifaceCombo = new QComboBox;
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
    addrCombo = new QComboBox;
    addrCombo->addItem(tr("Автоматический (DHCP)"), int(LinkAddrByName));
    addrCombo->addItem(tr("Вручную (Статический)"), int(LinkAddrByAddress));
    addRow(grid, tr("Метод адресации"), addrCombo);
    addrEdit = new QLineEdit;
    addrEdit->setMaxLength(NameMaxLen);
    keptName = QStringLiteral("Z740") + QStringLiteral("-0000");
    addrEdit->setText(keptName);
    addRow(grid, tr("Сетевой адрес контроллера") + QStringLiteral(":"), addrEdit);
    portSpin = new QSpinBox;
    portSpin->setRange(1025, 65535);
    addRow(grid, QStringLiteral("TCP ") + tr("порт контроллера") + QStringLiteral(", 1025..65535"), portSpin);
    // Must follow addRow, which gives the widget the common value width; the same holds for the
    // check box below.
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
    portCombo = new QComboBox;
    addRow(grid, tr("Подключение по") + QStringLiteral(" USB UART ") + tr("порту") + QStringLiteral(":"), portCombo);
    // Filled after addRow, which measures the entries present at that moment, so port names play
    // no part in the width of this list.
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

    // Connected only now, so that filling the lists above runs no slot. The first layout does not
    // depend on these signals either, because load calls slMode itself.
    connect(kindCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(slMode(int)));
    connect(addrCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(slAddr(int)));
    connect(showPassword, SIGNAL(stateChanged(int)), this, SLOT(slUserPwd(int)));
    connect(exitButton, SIGNAL(clicked()), this, SLOT(slExit()));
    connect(enter, SIGNAL(clicked()), this, SLOT(slEnter()));
    load(*cfg);
}

// The section and its grid are one widget: *grid receives the pointer that is also returned, and
// addRow reaches the QGridLayout through it.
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
    // QGridLayout reports one row even when empty, so the item at (0, 0) tells an empty grid from
    // one with a single row. The label placed in column 0 below keeps this test valid for the next
    // call.
    const int row = g->rowCount() == 1 && !g->itemAtPosition(0, 0) ? 0 : g->rowCount();
    // A choice list is widened by what its longest entry lacks, no more.
    int width = ValueWidth;
    if (QComboBox *combo = qobject_cast<QComboBox *>(value)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = QRect(0, 0, ValueWidth, RowHeight);
        // Width left for text inside a box of the nominal size, without the frame and the arrow.
        // If the style leaves 95 pixels and the longest entry needs 130, the box becomes 121 + 130
        // - 95 = 156 wide.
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

// The height is frozen at the size hint of the moment, so rows have to be in the section before it
// is placed.
void WLinkConnect::putSection(int position, QWidget *section)
{
    section->setFixedHeight(section->sizeHint().height());
    mainLayout->insertWidget(position, section);
    section->show();
}

// Removing a widget from a layout leaves it a child of the dialog, so without hide it would stay
// drawn at its old place. A section that is not in the layout passes through unharmed, which lets
// slMode take out all of them unconditionally.
void WLinkConnect::takeSection(QWidget *section)
{
    mainLayout->removeWidget(section);
    section->hide();
}

void WLinkConnect::fitSize()
{
    // Brings the layout up to date after sections were moved, so that sizeHint describes the
    // present set. The minimum is set before resize because the old, larger minimum would keep the
    // dialog from shrinking.
    mainLayout->activate();
    const QSize s = sizeHint().expandedTo(QSize(DialogWidth, 0));
    setMinimumSize(s);
    resize(s);
}

// Asks the layout and not the widget's visibility, so the answer also holds before the dialog
// itself is on the screen.
bool WLinkConnect::networkShown() const
{
    return mainLayout->indexOf(networkSection) >= 0;
}

bool WLinkConnect::serialShown() const
{
    return mainLayout->indexOf(serialSection) >= 0;
}

// Clears everything below separator1 and builds it again, so it can run repeatedly for the same
// kind. With a network or serial kind the order becomes kind 0, separator1 1, section 2,
// separator2 3, buttons 4; with any other code the buttons move up to 2.
void WLinkConnect::slMode(int index)
{
    takeSection(networkSection);
    takeSection(serialSection);
    takeSection(separator2);
    takeSection(buttonSection);
    const int code = kindCombo->itemData(index).toInt();
    const int after = mainLayout->indexOf(separator1) + 1;
    if (code == LinkKindRemote) {
        putSection(after, networkSection);
        putSection(after + 1, separator2);
    } else if (code == LinkKindLocal) {
        // Choosing the serial kind refreshes the list, so bridges plugged in since the dialog
        // opened appear.
        updatePorts(portCombo);
        putSection(after, serialSection);
        putSection(after + 1, separator2);
    }
    putSection(mainLayout->count(), buttonSection);
    fitSize();
}

// Does nothing when the mode is already set, so callers that need fresh text in the field set it
// themselves afterwards. keptAddr or keptName must hold the wanted value before the call, since
// the field is filled from them.
void WLinkConnect::setAddrMode(int mode)
{
    if (mode == addrMode || (mode != 0 && mode != 1))
        return;
    addrMode = mode;
    addrEdit->clear();
    if (mode == 0) {
        // The mask allows up to three digits per group but requires none, so groups may be short
        // or empty; getAddr copes with that.
        addrEdit->setInputMask(QStringLiteral("000.000.000.000;"));
        addrEdit->setMaxLength(15);
        addrEdit->setText(QHostAddress(keptAddr).toString());
    } else {
        // The mask goes before the new limit is set: a QLineEdit with an input mask takes its
        // maximum length from the mask.
        addrEdit->setInputMask(QString());
        addrEdit->setMaxLength(NameMaxLen);
        addrEdit->setText(keptName);
    }
}

// Rebuilds the address from four groups, each read as decimal: an empty or missing group becomes 0
// and a larger number is taken modulo 256. For example "300.010..7" gives 44.10.0.7. Works only in
// address mode, and on success keeps the result in keptAddr as well.
bool WLinkConnect::getAddr(quint32 *addr)
{
    if (addrMode != 0)
        return false;
    const QStringList groups = addrEdit->text().split(QLatin1Char('.'));
    QStringList rebuilt;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = i < groups.size() ? groups.at(i).trimmed().toInt(&ok) : 0;
        rebuilt.append(QString::number(ok ? v % 256 : 0));
    }
    QHostAddress a;
    if (!a.setAddress(rebuilt.join(QLatin1Char('.'))) || a.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    keptAddr = a.toIPv4Address();
    *addr = keptAddr;
    return true;
}

// Refills the field from the record given to the constructor, not from text typed before the
// switch. An index of -1 has no item data and is ignored.
void WLinkConnect::slAddr(int index)
{
    const QVariant data = addrCombo->itemData(index);
    if (!data.isValid())
        return;
    const int code = data.toInt();
    if (code == LinkAddrByAddress) {
        keptAddr = record->remote.controllerAddr;
        setAddrMode(0);
        addrEdit->setText(QHostAddress(keptAddr).toString());
    } else if (code == LinkAddrByName) {
        keptName = strFromField(record->remote.controllerName, sizeof(record->remote.controllerName));
        setAddrMode(1);
        addrEdit->setText(keptName);
    }
}

// Changes only how the text is drawn; store reads the real password in either echo mode.
void WLinkConnect::slUserPwd(int state)
{
    passwordEdit->setEchoMode(state == Qt::Checked ? QLineEdit::Normal : QLineEdit::Password);
}

void WLinkConnect::slExit()
{
    reject();
}

// When store refuses the input the dialog simply stays open for correction.
void WLinkConnect::slEnter()
{
    if (store(*record))
        accept();
}

void WLinkConnect::load(const TLinkCfg &cfg)
{
    selectByCode(kindCombo, cfg.kind);
    // Called directly because setCurrentIndex emits no signal when the index stays the same, as it
    // does for the first entry.
    slMode(kindCombo->currentIndex());

    const QString port = strFromField(cfg.portName, sizeof(cfg.portName));
    // A configured port that is not in the list leaves the current selection alone.
    const int portIndex = portCombo->findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (portIndex >= 0)
        portCombo->setCurrentIndex(portIndex);
    updatePorts(portCombo);

    // Looks for the stored local address among the listed ones. Without a match the first entry is
    // chosen, and an empty list gets -1.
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

    // Keeps slAddr from running here: it would fill the field from the constructor's record, while
    // the values must come from cfg.
    const QSignalBlocker block(addrCombo);
    selectByCode(addrCombo, cfg.remote.addressing);
    keptAddr = cfg.remote.controllerAddr;
    keptName = strFromField(cfg.remote.controllerName, sizeof(cfg.remote.controllerName));
    setAddrMode(addrCombo->currentData().toInt() == LinkAddrByAddress ? 0 : 1);
    // Needed although setAddrMode also sets the text, because that call returns early when the
    // mode does not change, as on a first load in name mode.
    addrEdit->setText(addrMode == 0 ? QHostAddress(keptAddr).toString() : keptName);

    // A stored port below the allowed range, such as 0, is shown as 1025.
    portSpin->setValue(qMax<int>(cfg.remote.port, 1025));
    userEdit->setText(strFromField(cfg.remote.userName, sizeof(cfg.remote.userName)));
    passwordEdit->setText(strFromField(cfg.remote.password, sizeof(cfg.remote.password)));
}

// Returns false only for the network kind, and then before anything in cfg has changed.
bool WLinkConnect::store(TLinkCfg &cfg)
{
    const int kind = kindCombo->currentData().toInt();
    if (kind == LinkKindRemote) {
        QHostAddress iface;
        // An empty interface list gives an empty text, which is no address, so network settings
        // cannot be stored without a local interface.
        if (!iface.setAddress(ifaceCombo->currentText()) || iface.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
        const int addressing = addrCombo->currentData().toInt();
        QString name;
        quint32 addr = 0;
        if (addressing == LinkAddrByName) {
            if (addrMode != 1)
                return false;
            name = addrEdit->text();
            keptName = name;
        } else if (!getAddr(&addr)) {
            return false;
        }
        // Nothing below can fail. Only the name or the address is written, according to the
        // method; the other one keeps its value in the record, where slAddr finds it again.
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
    // Reached for the serial kind and for no connection alike: both store the selected port name
    // and leave the network settings as they were.
    cfg.kind = quint8(kind);
    strToField(portCombo->currentText(), cfg.portName, sizeof(cfg.portName));
    return true;
}

// Edits the list in place instead of refilling it, so a selected port that is still present stays
// selected. With COM3 and COM5 listed and COM5 and COM7 plugged in, COM3 goes, COM5 stays and COM7
// is appended.
void WLinkConnect::updatePorts(QComboBox *combo)
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (int i = 0; i < combo->count();) {
        bool present = false;
        for (const QSerialPortInfo &p : ports)
            if (isBridge(p) && p.portName() == combo->itemText(i))
                present = true;
        // After a removal the next item moves into position i, so i advances only when the item is
        // kept.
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
