/*
 * Handles the peer, the own port and the role for link pages that share the same leading block
 * fields. The enabled state of the three sections carries the logic: the parameter section tells
 * whether the page is in use, and the peer section whether the role is client. Protocol and mode
 * slots switch the sections, edits are reported by signal only while the matching sections are
 * enabled, and storing reads the role back from the peer section. A derived page builds its
 * parameter grid, calls finishForm, and after loadPeer calls updateSections so that the sections
 * match the loaded role.
 */
#include "settings/net/wdevnetchpeer.h"

#include "settings/common/tipaddredit.h"
#include "settings/net/netchwidgets.h"

#include <QSpinBox>

namespace {
// The 16 name bytes start at 4 and end at 19, directly before the peer port at 20; both blocks
// must keep this layout.
constexpr int PeerAddr = 0, PeerName = 4, NameSize = 16, PeerPort = 20, OwnPort = 22;
}

WDevNetChPeer::WDevNetChPeer(QWidget *parent, int level, NetProtocol used, int portRow,
                             const QString &portKind, const FlagBits &flags)
    : WDevPage(parent, level), usedProtocol(used), portRow(portRow), flags(flags)
{
    QVector<double> ratios = labelFieldRatios();
    peerSection = createGrid(ratios);
    peerEdit = new TIpAddrEdit(peerSection, IpAddrByAddress, NameSize);
    peerEdit->setFixedSize(int(contentsRect().width() * 0.3 - 2), 20);
    peerPortSpin = newNetSpin(peerSection, 1025, 65535);
    addRow(peerSection, tr("Сетевой адрес получателя"), peerEdit);
    addRow(peerSection, portKind + tr("порт получателя") + ", 1025..65535", peerPortSpin);
    addSection(peerSection);

    ownSection = createGrid(ratios);
    ownPortSpin = newNetSpin(ownSection, 1025, 65535);
    addRow(ownSection, portKind + tr("порт отправителя") + ", 1025..65535", ownPortSpin);
    addSection(ownSection);
    addSeparator();
}

// Calls the derived page's setDefault, so that page's boxes must exist by now. The protocol is
// still none, which keeps the sections disabled, and the signals are connected last so that
// filling the form reports nothing.
void WDevNetChPeer::finishForm(const QString &name)
{
    peerSection->setEnabled(false);
    ownSection->setEnabled(false);
    paramSection->setEnabled(false);
    protocol = NetProtocolNone;
    setDefault();
    connect(peerEdit, &QLineEdit::textChanged, this, &WDevNetChPeer::chgAddrDst);
    connect(peerPortSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChPeer::chgPortDst);
    connect(ownPortSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevNetChPeer::chgPortSrc);
    setObjectName(name);
}

bool WDevNetChPeer::inUse() const
{
    // updateSections is what turns this section on and off with the protocol, so its state serves
    // as the in-use mark.
    return paramSection->isEnabled();
}

// Switches everything off first, then enables what the protocol and role call for. The role is
// announced before the peer, and for a server the two closing calls send nothing because the peer
// section stays disabled.
void WDevNetChPeer::updateSections()
{
    paramSection->setEnabled(false);
    ownSection->setEnabled(false);
    peerSection->setEnabled(false);
    if (protocol != usedProtocol)
        return;
    paramSection->setEnabled(true);
    ownSection->setEnabled(true);
    if (mode == NetServer) {
        emit sgMode(NetServer);
    } else {
        peerSection->setEnabled(true);
        emit sgMode(NetClient);
    }
    chgAddrDst(peerEdit->text());
    chgPortDst(peerPortSpin->value());
}

void WDevNetChPeer::chgAddrDst(const QString &text)
{
    if (paramSection->isEnabled() && peerSection->isEnabled())
        emit sgAddrDst(text);
}

void WDevNetChPeer::chgPortDst(int port)
{
    if (paramSection->isEnabled() && peerSection->isEnabled())
        emit sgPortDst(quint8(portRow), quint16(port));
}

void WDevNetChPeer::chgPortSrc(int port)
{
    if (paramSection->isEnabled() && ownSection->isEnabled())
        emit sgPortSrc(quint8(portRow), quint16(port));
}

void WDevNetChPeer::slProtocol(NetProtocol p)
{
    // A repeated announcement of the same protocol must not send the role and peer again.
    if (p == protocol)
        return;
    protocol = p;
    updateSections();
}

void WDevNetChPeer::slMode(NetMode m)
{
    // The mode is remembered even when the page is not in use, so that updateSections can apply it
    // once the protocol matches.
    mode = m;
    if (!inUse())
        return;
    peerSection->setEnabled(m == NetClient);
    chgAddrDst(peerEdit->text());
    chgPortDst(peerPortSpin->value());
}

void WDevNetChPeer::slDhcp(NetAddr a)
{
    Q_UNUSED(a);
}

void WDevNetChPeer::slDns(IpAddrType t)
{
    if (peerEdit->type() != t)
        peerEdit->setType(t);
    // The address and port are sent again even if the type did not change.
    chgAddrDst(peerEdit->text());
    chgPortDst(peerPortSpin->value());
}

void WDevNetChPeer::slAddrDst(const QString &text)
{
    // Setting the text makes the editor report it again; the comparison ends that echo and keeps
    // the cursor in place while the user types.
    if (peerEdit->text() != text) {
        peerEdit->setText(text);
        peerEdit->setCursorPosition(0);
    }
}

void WDevNetChPeer::slPortDst(quint8 row, quint16 port)
{
    // Port signals carry a table row, and rows of other pages are ignored.
    if (row == portRow)
        peerPortSpin->setValue(port);
}

void WDevNetChPeer::slPortSrc(quint8 row, quint16 port)
{
    if (row == portRow)
        ownPortSpin->setValue(port);
}

// Sets the mode and the editors but not the sections, so inUse and the peer section still show the
// earlier state until updateSections runs.
void WDevNetChPeer::loadPeer(const quint8 *block)
{
    const quint8 f = block[flags.at];
    if (f & flags.server) {
        // A server keeps no peer: the editor keeps the peer the window
        // offers (its default, or an address the block still carries), so
        // that a switch to "Клиент" shows a server to connect to.
        mode = NetServer;
        heldNoAddr = heldNoName = false;
        if (const quint32 stored = loadLe32(block + PeerAddr))
            peerEdit->setAddr(stored);
        peerEdit->setCursorPosition(0);
        peerPortSpin->setValue(30010);
    } else {
        mode = NetClient;
        // A client without a server that the loaded record already held (a
        // controller's or a file's) is stored back as it was; only one left
        // so by an edit is refused.
        heldNoAddr = !(f & flags.name) && loadLe32(block + PeerAddr) == 0;
        heldNoName = (f & flags.name) && block[PeerName] == 0;
        peerEdit->setAddr(loadLe32(block + PeerAddr));
        peerEdit->setName(fromLatin1Field(reinterpret_cast<const char *>(block + PeerName), NameSize));
        // Address and name are both loaded whatever the flag says; the flag only picks which one
        // the editor presents.
        peerEdit->setType(f & flags.name ? IpAddrByName : IpAddrByAddress);
        peerPortSpin->setValue(loadLe16(block + PeerPort));
    }
    ownPort = loadLe16(block + OwnPort);
}

// Call it only for a page in use: a disabled peer section is taken to mean the server role. A
// client writes either its name or its address, and the other field keeps the bytes already in the
// block.
bool WDevNetChPeer::storePeer(quint8 *block)
{
    storeLe16(block + flags.at, 0);
    if (!peerSection->isEnabled()) {
        block[flags.at] |= flags.server;
        storeLe32(block + PeerAddr, 0);
        storeLe16(block + PeerPort, 0);
    } else if (peerEdit->type() == IpAddrByName) {
        QString name;
        // A client needs somewhere to connect to: an empty name is refused.
        if (!peerEdit->getName(&name) || (name.isEmpty() && !heldNoName))
            return false;
        block[flags.at] |= flags.name;
        toLatin1Field(name, reinterpret_cast<char *>(block + PeerName), NameSize);
        storeLe16(block + PeerPort, quint16(peerPortSpin->value()));
    } else {
        quint32 addr = 0;
        // Nor is a client without a server address.
        if (!peerEdit->getAddr(&addr) || (addr == 0 && !heldNoAddr))
            return false;
        storeLe32(block + PeerAddr, addr);
        storeLe16(block + PeerPort, quint16(peerPortSpin->value()));
    }
    // The own port is the one the block came with; the port table keeps the
    // one in use.
    storeLe16(block + OwnPort, ownPort);
    return true;
}
