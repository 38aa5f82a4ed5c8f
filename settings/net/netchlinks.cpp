/*
 * Ties the channel pages together so that a TCP port or IP parameter changed on one page follows
 * on the others that show it. The TCP source port runs between the address page, the TCP port
 * table and the TCP page, each informing the other two; address, mask and gateway run both ways
 * between the address and IP pages. These links form loops, which end only where a slot handed a
 * value it already has does not signal it again.
 */
#include "settings/net/netchlinks.h"

#include "settings/net/wdevnetchaddr.h"
#include "settings/net/wdevnetchip.h"
#include "settings/net/wdevnetchrtp.h"
#include "settings/net/wdevnetchsocket.h"
#include "settings/net/wdevnetchtcp.h"

void linkChannelPages(WDevNetChAddr *addr, WDevNetChSocketUdp *udp, WDevNetChSocketTcp *tcpPorts,
                      WDevNetChMot *mot, WDevNetChTcp *tcp, WDevNetChIp *ip)
{
    QObject::connect(addr, &WDevNetChAddr::sgTcpPortSrc, tcpPorts, &WDevNetChSocketTcp::slPort);
    QObject::connect(addr, &WDevNetChAddr::sgTcpPortSrc, tcp, &WDevNetChTcp::slPortSrc);
    QObject::connect(addr, &WDevNetChAddr::sgTcpPortDst, tcp, &WDevNetChTcp::slPortDst);
    QObject::connect(addr, &WDevNetChAddr::sgIpAddr, ip, &WDevNetChIp::slAddr);
    QObject::connect(addr, &WDevNetChAddr::sgIpMask, ip, &WDevNetChIp::slMask);
    QObject::connect(addr, &WDevNetChAddr::sgIpGate, ip, &WDevNetChIp::slGate);
    QObject::connect(tcpPorts, &WDevNetChSocketTcp::sgPort, addr, &WDevNetChAddr::slTcpPortSrc);
    QObject::connect(tcpPorts, &WDevNetChSocketTcp::sgPort, tcp, &WDevNetChTcp::slPortSrc);
    // One way only here; WDevNetCh::connectPages adds the link back from the UDP ports.
    QObject::connect(mot, &WDevNetChMot::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    QObject::connect(tcp, &WDevNetChTcp::sgMode, addr, &WDevNetChAddr::slMode);
    QObject::connect(tcp, &WDevNetChTcp::sgAddrDst, addr, &WDevNetChAddr::slAddrDst);
    QObject::connect(tcp, &WDevNetChTcp::sgPortDst, addr, &WDevNetChAddr::slTcpPortDst);
    QObject::connect(tcp, &WDevNetChTcp::sgPortSrc, addr, &WDevNetChAddr::slTcpPortSrc);
    QObject::connect(tcp, &WDevNetChTcp::sgPortSrc, tcpPorts, &WDevNetChSocketTcp::slPort);
    QObject::connect(ip, &WDevNetChIp::sgAddr, addr, &WDevNetChAddr::slIpAddr);
    QObject::connect(ip, &WDevNetChIp::sgMask, addr, &WDevNetChAddr::slIpMask);
    QObject::connect(ip, &WDevNetChIp::sgGate, addr, &WDevNetChAddr::slIpGate);
}
