#include "settings/ports/wdevportpages.h"

#include "device/tdevcfg.h"
#include "settings/net/wdevnetchaddr.h"
#include "settings/net/wdevnetchip.h"
#include "settings/net/wdevnetchrtp.h"
#include "settings/net/wdevnetchsocket.h"
#include "settings/net/wdevnetchtcp.h"
#include "settings/ports/wdevportdmpar.h"
#include "settings/ports/wdevportpin.h"
#include "source/accessmode.h"

#include <QTabWidget>

namespace {
// Where each part of the DM block lies; the parameter and pin pages both
// take the block start.
enum DmPart {
    DmAddrAt = 20,      // connection byte
    DmArpAt = 22,       // ARP hold time
    DmDhcpAt = 24,      // DHCP client
    DmIpAt = 92,        // own IP parameters
    DmUdpAt = 108,      // UDP source ports
    DmTcpPortsAt = 134, // TCP ports
    DmAppsAt = 140,     // radio application ports
    DmTcpAt = 156       // TCP link
};
} // namespace

WDevPortDm::WDevPortDm(QWidget *parent, QTabWidget *tabs, int level)
    : WDevPortModel(parent, tabs, level)
{
    buildCommon(BoxModel | BoxIpControl | BoxPowerIn | BoxLevel | BoxSync | BoxRelay,
                {{0, tr("Не определен")}, {5, QStringLiteral("MOTOROLA DM2600")},
                 {6, QStringLiteral("MOTOROLA DM4000")}});
    const int block = CfgMap::PortDmOffset;
    const bool service = level == ModeService;
    // The radio's own link: channel type of a radio on a radio port. Pages
    // other than the address and application pages are tabs only in the
    // full service mode, yet are always loaded, defaulted and stored.
    auto *addr = new WDevNetChAddr(tabs, NetChDmLink, level);
    auto *tcp = new WDevNetChTcp(tabs, NetChDmLink, level);
    auto *mot = new WDevNetChMot(tabs, NetChDmLink, level);
    auto *dhcp = new WDevNetChDhcp(tabs, level);
    auto *tcpPorts = new WDevNetChSocketTcp(tabs, NetChDmLink, level);
    auto *udp = new WDevNetChSocketUdp(tabs, NetChDmLink, level);
    auto *ip = new WDevNetChIp(tabs, level);
    auto *arp = new WDevNetChArp(tabs, level);
    for (WDevPage *p : QList<WDevPage *>{tcp, dhcp, tcpPorts, udp, ip, arp})
        p->setActive(service);
    // Until they become tabs the link pages stay out of sight.
    for (WDevPage *p : QList<WDevPage *>{addr, tcp, mot, dhcp, tcpPorts, udp, ip, arp})
        p->hide();

    addPage(0, new WDevPortDmPar(parent, level), block);
    addPage(1, new WDevPortDmPin(parent, level), block);
    addPage(2, addr, block + DmAddrAt);
    addPage(3, tcp, block + DmTcpAt);
    addPage(4, mot, block + DmAppsAt);
    addPage(5, dhcp, block + DmDhcpAt);
    addPage(6, tcpPorts, block + DmTcpPortsAt);
    addPage(7, udp, block + DmUdpAt);
    addPage(8, ip, block + DmIpAt);
    addPage(9, arp, block + DmArpAt);

    // Every connection is direct, and their order is part of the design:
    // a change has gone through all pages before the call that made it ends.
    connect(addr, &WDevNetChAddr::sgProtocol, mot, &WDevNetChMot::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, tcp, &WDevNetChTcp::slProtocol);
    connect(addr, &WDevNetChAddr::sgMode, tcp, &WDevNetChTcp::slMode);
    connect(addr, &WDevNetChAddr::sgDhcp, ip, &WDevNetChIp::slDhcp);
    connect(addr, &WDevNetChAddr::sgDhcp, tcp, &WDevNetChTcp::slDhcp);
    connect(addr, &WDevNetChAddr::sgAddrDst, tcp, &WDevNetChTcp::slAddrDst);
    connect(addr, &WDevNetChAddr::sgUdpPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(addr, &WDevNetChAddr::sgTcpPortSrc, tcpPorts, &WDevNetChSocketTcp::slPort);
    connect(addr, &WDevNetChAddr::sgTcpPortSrc, tcp, &WDevNetChTcp::slPortSrc);
    connect(addr, &WDevNetChAddr::sgTcpPortDst, tcp, &WDevNetChTcp::slPortDst);
    connect(addr, &WDevNetChAddr::sgIpAddr, ip, &WDevNetChIp::slAddr);
    connect(addr, &WDevNetChAddr::sgIpMask, ip, &WDevNetChIp::slMask);
    connect(addr, &WDevNetChAddr::sgIpGate, ip, &WDevNetChIp::slGate);
    connect(udp, &WDevNetChSocketUdp::sgPort, addr, &WDevNetChAddr::slUdpPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, dhcp, &WDevNetChDhcp::slPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, mot, &WDevNetChMot::slPortSrc);
    connect(tcpPorts, &WDevNetChSocketTcp::sgPort, addr, &WDevNetChAddr::slTcpPortSrc);
    connect(tcpPorts, &WDevNetChSocketTcp::sgPort, tcp, &WDevNetChTcp::slPortSrc);
    connect(dhcp, &WDevNetChDhcp::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(mot, &WDevNetChMot::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(tcp, &WDevNetChTcp::sgMode, addr, &WDevNetChAddr::slMode);
    connect(tcp, &WDevNetChTcp::sgAddrDst, addr, &WDevNetChAddr::slAddrDst);
    connect(tcp, &WDevNetChTcp::sgPortDst, addr, &WDevNetChAddr::slTcpPortDst);
    connect(tcp, &WDevNetChTcp::sgPortSrc, addr, &WDevNetChAddr::slTcpPortSrc);
    connect(tcp, &WDevNetChTcp::sgPortSrc, tcpPorts, &WDevNetChSocketTcp::slPort);
    connect(ip, &WDevNetChIp::sgAddr, addr, &WDevNetChAddr::slIpAddr);
    connect(ip, &WDevNetChIp::sgMask, addr, &WDevNetChAddr::slIpMask);
    connect(ip, &WDevNetChIp::sgGate, addr, &WDevNetChAddr::slIpGate);

    defaultModel = 6;
    setDefault();
}

void WDevPortDm::setModelDefault(int model)
{
    setPowerIn(1);
    setVoltage(DefaultVolts);
    setLevel(Level80mV, model == 0);
}
