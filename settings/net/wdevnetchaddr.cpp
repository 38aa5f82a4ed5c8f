/*
 * Builds the page that shows a channel link in user terms and translates between those terms and
 * numbered UDP and TCP port rows. A user's change runs through a chg slot, which places the
 * dependent sections and emits signals carrying a row and a port. Reports from outside enter
 * through the sl slots, which set the widgets and, where a choice is involved, run the same chg
 * slots. A port of 0 marks a row as unused, while a nonzero port in the DHCP or DNS row switches
 * that service on. Section placement reads the combos, so a combo must hold its new value before
 * its slot runs.
 */
#include "settings/net/wdevnetchaddr.h"

#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "settings/net/netchwidgets.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QSpinBox>


// Creates all eight sections up front and inserts just the four the page starts with; the others
// come and go through placeSection. The closing setDefault emits signals, but nothing outside can
// be connected during construction, so at that point it settles this page's own state only.
WDevNetChAddr::WDevNetChAddr(QWidget *parent, int channelType, int level)
    : WDevPage(parent, level), channelType(channelType), tcpRow(NetCh::tcpRow(channelType))
{
    QVector<double> ratios = labelFieldRatios();
    for (QWidget *&s : sections)
        s = createGrid(ratios);
    // A link channel gets a single entry in the connection, addressing, protocol and role combos.
    // An entry's position therefore depends on the channel type: index 0 of the connection combo
    // carries 1 for a link and 0 otherwise. Code must compare the item data, not the index.
    const bool link = channelType == NetChDmLink;

    QWidget *g = sections[SecConn];
    addTitle(g, "<b><bold>" + tr("Сетевые параметры") + "</b>");
    connection = newCombo(g);
    if (!link)
        connection->addItem(tr("Запрещено"), 0);
    connection->addItem(tr("Разрешено"), 1);
    addRow(g, tr("Поключение к сети"), connection);

    g = sections[SecAddressing];
    addressing = newCombo(g);
    if (!link)
        addressing->addItem(tr("Вручную (Статический)"), int(NetStatic));
    addressing->addItem(tr("Автоматический (DHCP)"), int(NetDhcp));
    addRow(g, tr("Метод адресации"), addressing);

    g = sections[SecOwnAddr];
    ipAddr = newAddrEdit(g);
    ipMask = newAddrEdit(g);
    ipGate = newAddrEdit(g);
    addRow(g, tr("Сетевой адрес"), ipAddr);
    addRow(g, tr("Маска сети"), ipMask);
    addRow(g, tr("Адрес шлюза"), ipGate);

    g = sections[SecProtocol];
    protocol = newCombo(g);
    if (link) {
        protocol->addItem(QStringLiteral("TCP"), int(NetTcpRtp));
    } else {
        protocol->addItem(QStringLiteral("TCP/RTP"), int(NetTcpRtp));
        if (channelType != NetChService)
            protocol->addItem(QStringLiteral("LCP(Z590)"), int(NetLcp));
    }
    addRow(g, tr("Протокол соединения"), protocol);
    srcPortLabel = new QLabel(g);
    // The range starts at 1025, so the field cannot show the 0 that marks an unused row; the sl
    // slots drop such a 0 instead of setting it.
    srcPort = newNetSpin(g, 1025, 65535);
    addAt(g, 0, srcPortLabel, Qt::AlignLeft);
    addAt(g, 1, srcPort, Qt::AlignLeft);

    g = sections[SecRtpSrc];
    rtpSrcPort = newNetSpin(g, 1025, 65535);
    addRow(g, tr("Порт протокола") + " RTP, 1025..65535", rtpSrcPort);

    g = sections[SecRole];
    role = newCombo(g);
    // Service channels offer only the server role, links only the client role, and other types
    // offer both with the server first.
    if (channelType != NetChService && !link)
        role->addItem(tr("Сервер"), int(NetServer));
    if (channelType != NetChService)
        role->addItem(tr("Клиент"), int(NetClient));
    if (channelType == NetChService)
        role->addItem(tr("Сервер"), int(NetServer));
    addRow(g, tr("Режим соединения"), role);

    g = sections[SecServer];
    addTitle(g, "<b><bold>" + tr("Ceтевые параметры сервера") + "</b>");
    dns = newCombo(g);
    dns->addItem(tr("Вручную (статический)"), int(IpAddrByAddress));
    dns->addItem(tr("Автоматический (DNS)"), int(IpAddrByName));
    addRow(g, tr("Метод адресации"), dns);
    peer = newAddrEdit(g);
    addRow(g, tr("Сетевой адрес/имя"), peer);
    dstPortLabel = new QLabel(g);
    dstPort = newNetSpin(g, 1025, 65535);
    addAt(g, 0, dstPortLabel, Qt::AlignLeft);
    addAt(g, 1, dstPort, Qt::AlignLeft);

    g = sections[SecRtpDst];
    rtpDstPort = newNetSpin(g, 1025, 65535);
    addRow(g, tr("Порт протокола") + " RTP, 1025..65535", rtpDstPort);

    // Needs both labels to exist, as it writes the same text to the source and the destination
    // one.
    setPortLabels(NetTcpRtp);
    for (QWidget *s : sections)
        s->hide();
    for (int key : {SecConn, SecAddressing, SecProtocol, SecRole})
        insertSection(key, sections[key]);

    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(connection, indexChanged, this, &WDevNetChAddr::chgConn);
    connect(protocol, indexChanged, this, &WDevNetChAddr::chgProtocol);
    connect(role, indexChanged, this, &WDevNetChAddr::chgMode);
    connect(addressing, indexChanged, this, &WDevNetChAddr::chgDhcp);
    connect(dns, indexChanged, this, &WDevNetChAddr::chgDns);
    connect(ipAddr, &QLineEdit::textChanged, this, &WDevNetChAddr::chgIpAddr);
    connect(ipMask, &QLineEdit::textChanged, this, &WDevNetChAddr::chgIpMask);
    connect(ipGate, &QLineEdit::textChanged, this, &WDevNetChAddr::chgIpGate);
    connect(peer, &QLineEdit::textChanged, this, &WDevNetChAddr::chgAddrDst);
    const auto valueChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(srcPort, valueChanged, this, &WDevNetChAddr::chgPortSrc);
    connect(rtpSrcPort, valueChanged, this, &WDevNetChAddr::chgPortSrcRtp);
    connect(dstPort, valueChanged, this, &WDevNetChAddr::chgPortDst);
    connect(rtpDstPort, valueChanged, this, &WDevNetChAddr::chgPortDstRtp);

    setObjectName(tr("Сеть"));
    setDefault();
}

MyComboBox *WDevNetChAddr::newCombo(QWidget *grid)
{
    MyComboBox *c = new MyComboBox(grid);
    c->setFixedSize(int(contentsRect().width() * 0.3 - 2), 20);
    return c;
}

TIpAddrEdit *WDevNetChAddr::newAddrEdit(QWidget *grid)
{
    TIpAddrEdit *e = new TIpAddrEdit(grid, IpAddrByAddress, 16);
    e->setFixedSize(int(contentsRect().width() * 0.3 - 2), 20);
    return e;
}

// Qt returns an invalid variant for an index without an item, such as the -1 of an empty
// selection. That becomes -1 here, which the chg slots treat as no choice.
int WDevNetChAddr::valueAt(const MyComboBox *combo, int index) const
{
    const QVariant v = combo->itemData(index);
    return v.isValid() ? v.toInt() : -1;
}

// One pair of port fields serves both protocols, so the labels have to follow the protocol.
void WDevNetChAddr::setPortLabels(NetProtocol p)
{
    const QString text = tr("Порт протокола") + (p == NetLcp ? " LCP, 1025..65535" : " TCP, 1025..65535");
    srcPortLabel->setText(text);
    dstPortLabel->setText(text);
}

void WDevNetChAddr::placeSection(int key)
{
    // Removing first makes repeated calls harmless: a section already in place is not inserted
    // twice.
    removeSection(sections[key]);
    if (netChSectionShown(key, NetProtocol(protocol->currentValue()), NetMode(role->currentValue()),
                          NetAddr(addressing->currentValue()), channelType))
        insertSection(key, sections[key]);
}

// Own widgets.

void WDevNetChAddr::chgConn(int index)
{
    // The loop starts at SecAddressing, so the connection combo stays usable and the user can
    // allow the link again. Sections not inserted at the moment are switched too and have the
    // right state when they appear.
    const bool allowed = valueAt(connection, index) > 0;
    for (int key = SecAddressing; key < SectionCount; ++key)
        sections[key]->setEnabled(allowed);
}

void WDevNetChAddr::chgProtocol(int index)
{
    // Both ports are read before any signal goes out, so all the signals below carry the values
    // found on entry even if a receiver changes the fields meanwhile.
    const quint16 src = quint16(srcPort->value());
    const quint16 dst = quint16(dstPort->value());
    for (int key : {SecRtpSrc, SecRtpDst, SecRole})
        placeSection(key);
    // The port moves from one protocol's row to the other's. With source port 5000, a switch to
    // LCP sends 5000 for RowLcp and 0 for the TCP row; switching back sends the reverse. An index
    // without data emits nothing.
    switch (valueAt(protocol, index)) {
    case NetLcp:
        setPortLabels(NetLcp);
        emit sgProtocol(NetLcp);
        emit sgUdpPortSrc(NetCh::RowLcp, src);
        emit sgTcpPortSrc(quint8(tcpRow), 0);
        emit sgUdpPortDst(NetCh::RowLcp, dst);
        emit sgTcpPortDst(quint8(tcpRow), 0);
        break;
    case NetTcpRtp:
        setPortLabels(NetTcpRtp);
        emit sgProtocol(NetTcpRtp);
        emit sgTcpPortSrc(quint8(tcpRow), src);
        emit sgUdpPortSrc(NetCh::RowLcp, 0);
        emit sgTcpPortDst(quint8(tcpRow), dst);
        emit sgUdpPortDst(NetCh::RowLcp, 0);
        break;
    default:
        break;
    }
}

void WDevNetChAddr::chgMode(int index)
{
    const int v = valueAt(role, index);
    placeSection(SecServer);
    // Has an effect only when the naming choice and the type of the peer field differ; otherwise
    // chgDns returns at once.
    if (v == NetClient)
        chgDns(dns->currentIndex());
    // This section depends on both protocol and role, so chgProtocol places it as well.
    placeSection(SecRtpDst);
    if (v >= 0)
        emit sgMode(NetMode(v));
}

// Addressing is expressed as a port: static sends 0 for the DHCP row, automatic sends the client
// port. slUdpPortSrc reads the same row in the opposite direction.
void WDevNetChAddr::chgDhcp(int index)
{
    const int v = valueAt(addressing, index);
    placeSection(SecOwnAddr);
    if (v == NetStatic)
        emit sgUdpPortSrc(NetCh::RowDhcp, 0);
    else if (v == NetDhcp)
        emit sgUdpPortSrc(NetCh::RowDhcp, NetCh::DhcpClientPort);
    if (v >= 0)
        emit sgDhcp(NetAddr(v));
}

void WDevNetChAddr::chgDns(int index)
{
    const int v = valueAt(dns, index);
    // Rejects a missing choice and values above IpAddrByName. A choice the peer field already has
    // also ends here, so repeated calls send nothing.
    if (v < 0 || v > IpAddrByName || v == peer->type())
        return;
    emit sgUdpPortSrc(NetCh::RowDns, v == IpAddrByName ? NetCh::DnsPort : 0);
    peer->setType(v);
    emit sgDns(IpAddrType(v));
}

void WDevNetChAddr::chgIpAddr(const QString &text)
{
    emit sgIpAddr(text);
}

void WDevNetChAddr::chgIpMask(const QString &text)
{
    emit sgIpMask(text);
}

void WDevNetChAddr::chgIpGate(const QString &text)
{
    emit sgIpGate(text);
}

void WDevNetChAddr::chgAddrDst(const QString &text)
{
    emit sgAddrDst(text);
}

// Sends the port to the row of the chosen protocol and 0 to the other, keeping at most one of the
// two in use. chgPortDst does the same for the destination.
void WDevNetChAddr::chgPortSrc(int port)
{
    const int p = protocol->currentValue();
    if (p == NetLcp) {
        emit sgUdpPortSrc(NetCh::RowLcp, quint16(port));
        emit sgTcpPortSrc(quint8(tcpRow), 0);
    } else if (p == NetTcpRtp) {
        emit sgTcpPortSrc(quint8(tcpRow), quint16(port));
        emit sgUdpPortSrc(NetCh::RowLcp, 0);
    }
}

void WDevNetChAddr::chgPortDst(int port)
{
    const int p = protocol->currentValue();
    if (p == NetLcp) {
        emit sgUdpPortDst(NetCh::RowLcp, quint16(port));
        emit sgTcpPortDst(quint8(tcpRow), 0);
    } else if (p == NetTcpRtp) {
        emit sgTcpPortDst(quint8(tcpRow), quint16(port));
        emit sgUdpPortDst(NetCh::RowLcp, 0);
    }
}

void WDevNetChAddr::chgPortSrcRtp(int port)
{
    if (protocol->currentValue() != NetTcpRtp)
        return;
    // Which rows get the port depends on the channel type. For a radio channel below the full
    // service mode, port 6000 goes to the rows from RowRtpAudio to RowRtpTel and 0 to RowRtpMon; a
    // service channel gets the reverse. The loops rely on these rows being numbered consecutively.
    if (channelType == NetChRadio) {
        // Below the full service mode one port serves all five data streams.
        if (level != ModeService) {
            for (int r = NetCh::RowRtpAudio; r <= NetCh::RowRtpTel; ++r)
                emit sgUdpPortSrc(quint8(r), quint16(port));
            emit sgUdpPortSrc(NetCh::RowRtpMon, 0);
        } else {
            // In the full service mode the other stream rows are left as they are, so a change
            // here does not overwrite ports set separately.
            emit sgUdpPortSrc(NetCh::RowRtpAudio, quint16(port));
        }
    } else if (channelType == NetChService) {
        for (int r = NetCh::RowRtpAudio; r <= NetCh::RowRtpTel; ++r)
            emit sgUdpPortSrc(quint8(r), 0);
        emit sgUdpPortSrc(NetCh::RowRtpMon, quint16(port));
    } else {
        // The remaining channel types use none of these rows, so all are cleared, whatever the
        // port.
        for (int r = NetCh::RowRtpAudio; r <= NetCh::RowRtpMon; ++r)
            emit sgUdpPortSrc(quint8(r), 0);
    }
}

void WDevNetChAddr::chgPortDstRtp(int port)
{
    if (protocol->currentValue() != NetTcpRtp || role->currentValue() != NetClient)
        return;
    // A negative row means the type has no RTP row. The test must precede the cast, which would
    // turn -1 into row 255.
    if (NetCh::rtpRow(channelType) >= 0)
        emit sgUdpPortDst(quint8(NetCh::rtpRow(channelType)), quint16(port));
}

// Values reported by the other pages.

void WDevNetChAddr::slUdpPortSrc(quint8 row, quint16 port)
{
    // For the DHCP and DNS rows a 0 is meaningful and selects static addressing or naming by
    // address. For the LCP and RTP rows it is ignored.
    if (row == NetCh::RowDhcp) {
        addressing->setCurrentValue(port ? NetDhcp : NetStatic);
        chgDhcp(addressing->currentIndex());
    } else if (row == NetCh::RowDns) {
        dns->setCurrentValue(port ? IpAddrByName : IpAddrByAddress);
        chgDns(dns->currentIndex());
    } else if (row == NetCh::RowLcp) {
        if (!port)
            return;
        // The port is set before the protocol changes because chgProtocol reads it from this field
        // and sends it to the LCP row.
        srcPort->setValue(port);
        if (protocol->currentValue() != NetLcp) {
            protocol->setCurrentValue(NetLcp);
            chgProtocol(protocol->currentIndex());
        }
    } else if (row == NetCh::rtpRow(channelType)) {
        if (port)
            rtpSrcPort->setValue(port);
    }
}

void WDevNetChAddr::slTcpPortSrc(quint8 row, quint16 port)
{
    // Rows of other sockets are not this page's concern. A 0 does not change the protocol; that
    // takes a nonzero port in the row of the other protocol.
    if (row != tcpRow || !port)
        return;
    srcPort->setValue(port);
    if (protocol->currentValue() != NetTcpRtp) {
        protocol->setCurrentValue(NetTcpRtp);
        chgProtocol(protocol->currentIndex());
    }
}

void WDevNetChAddr::slUdpPortDst(quint8 row, quint16 port)
{
    // Destination ports only fill the fields. The protocol is derived from source ports alone.
    if (!port)
        return;
    if (row == NetCh::RowLcp)
        dstPort->setValue(port);
    else if (row == NetCh::rtpRow(channelType))
        rtpDstPort->setValue(port);
}

void WDevNetChAddr::slTcpPortDst(quint8 row, quint16 port)
{
    if (row == tcpRow && port)
        dstPort->setValue(port);
}

void WDevNetChAddr::slMode(NetMode m)
{
    // chgMode is called directly because Qt reports no index change when the role is already the
    // current one, and the sections must still be placed.
    role->setCurrentValue(m);
    chgMode(role->currentIndex());
}

void WDevNetChAddr::slIpAddr(const QString &text)
{
    // An equal text is left alone, so a change echoed back by another page ends here.
    setTextIfDiffers(ipAddr, text);
}

void WDevNetChAddr::slIpMask(const QString &text)
{
    setTextIfDiffers(ipMask, text);
}

void WDevNetChAddr::slIpGate(const QString &text)
{
    setTextIfDiffers(ipGate, text);
}

void WDevNetChAddr::slAddrDst(const QString &text)
{
    setTextIfDiffers(peer, text);
}

// Record.

void WDevNetChAddr::setDefault()
{
    // The chg slots are called by hand because a default equal to the present choice causes no
    // index change and would go unannounced.
    const NetChDefaults &d = netChDefaults(channelType);
    connection->setCurrentValue(d.connection);
    chgConn(connection->currentIndex());
    protocol->setCurrentValue(d.protocol);
    chgProtocol(protocol->currentIndex());
    role->setCurrentValue(d.role);
    chgMode(role->currentIndex());
    addressing->setCurrentValue(d.addressing);
    chgDhcp(addressing->currentIndex());
    dns->setCurrentValue(d.peerType);
    chgDns(dns->currentIndex());
    // These calls announce the default addresses without writing this page's own fields, which are
    // filled when a text arrives through slIpAddr and its siblings.
    chgIpAddr(QString::fromLatin1(d.ipAddr));
    chgIpMask(QString::fromLatin1(d.ipMask));
    chgIpGate(QString::fromLatin1(d.ipGate));
    // The page's own field keeps the default server address as well, so that
    // the naming choice of a loaded record, switched while the window is
    // built, brings it back and hands it on, and not an empty address.
    quint32 peerAddr = 0;
    if (TIpAddrEdit::parseAddr(QString::fromLatin1(d.peer), &peerAddr))
        peer->setAddr(peerAddr);
    chgAddrDst(QString::fromLatin1(d.peer));
    // The port slots read the protocol combo to pick a row, so they must follow the protocol
    // default above.
    chgPortDst(d.port);
    chgPortSrc(d.port);
}

void WDevNetChAddr::load(const quint8 *record)
{
    // Only this byte is read from the record. The remaining choices arrive through the sl slots,
    // so those must be connected before the other pages report their loaded values.
    connection->setCurrentValue(record[NetCh::ConnOffset]);
    chgConn(connection->currentIndex());
}

bool WDevNetChAddr::store(quint8 *record)
{
    record[NetCh::ConnOffset] = quint8(connection->currentValue());
    return true;
}
