#include "settings/ports/wdevportpages.h"

#include "device/tdevcfg.h"
#include "settings/net/netchlinks.h"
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
// Block offset of each sub-page's part of the DM block, by key: parameters
// and pins both take the block start; then address (connection byte), TCP
// link, radio application ports, DHCP client, TCP ports, UDP ports, own IP
// parameters, ARP hold time.
constexpr int DmPartAt[] = {0, 0, 20, 156, 140, 24, 134, 108, 92, 22};

// The socket tables are loaded right behind the address page: they tell it
// how the link's peer is named before the TCP page reports that peer. In key
// order a peer given by name reaches an address page that still expects an
// address, and the name is lost.
constexpr int DmLoadOrder[] = {0, 1, 2, 7, 6, 3, 4, 5, 8, 9};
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
    auto *par = new WDevPortDmPar(parent, level);
    auto *pins = new WDevPortDmPin(parent, level);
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

    const QList<WDevPage *> pages{par, pins, addr, tcp, mot, dhcp, tcpPorts, udp, ip, arp};
    for (int key = 0; key < pages.size(); ++key)
        addPage(key, pages.at(key), block + DmPartAt[key]);

    // Every connection is direct, and their order is part of the design:
    // a change has gone through all pages before the call that made it ends.
    connect(addr, &WDevNetChAddr::sgProtocol, mot, &WDevNetChMot::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, tcp, &WDevNetChTcp::slProtocol);
    connect(addr, &WDevNetChAddr::sgMode, tcp, &WDevNetChTcp::slMode);
    connect(addr, &WDevNetChAddr::sgDhcp, ip, &WDevNetChIp::slDhcp);
    connect(addr, &WDevNetChAddr::sgDhcp, tcp, &WDevNetChTcp::slDhcp);
    connect(addr, &WDevNetChAddr::sgAddrDst, tcp, &WDevNetChTcp::slAddrDst);
    connect(addr, &WDevNetChAddr::sgUdpPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(udp, &WDevNetChSocketUdp::sgPort, addr, &WDevNetChAddr::slUdpPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, dhcp, &WDevNetChDhcp::slPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, mot, &WDevNetChMot::slPortSrc);
    connect(dhcp, &WDevNetChDhcp::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    linkChannelPages(addr, udp, tcpPorts, mot, tcp, ip);
    // The TCP link also learns how the server is named, as in a channel
    // window; without it a name chosen on the address page would be stored
    // as an address.
    connect(addr, &WDevNetChAddr::sgDns, tcp, &WDevNetChTcp::slDns);

    defaultModel = 6;
    setDefault();
}

void WDevPortDm::load(const quint8 *record)
{
    loadCommon(record);
    const quint8 *block = record + CfgMap::PortDmOffset;
    for (int key : DmLoadOrder)
        loadPage(key, block + DmPartAt[key]);
}

void WDevPortDm::setModelDefault(int model)
{
    setPowerIn(1);
    setVoltage(DefaultVolts);
    setLevel(Level80mV, model == 0);
}
