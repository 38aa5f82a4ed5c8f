#ifndef NETCHLINKS_H
#define NETCHLINKS_H

class WDevNetChAddr;
class WDevNetChIp;
class WDevNetChMot;
class WDevNetChSocketTcp;
class WDevNetChSocketUdp;
class WDevNetChTcp;

// The links between the channel pages that every host of them (the network
// channel window, a radio's own link on a port page) makes alike: the TCP
// ports and IP parameters between the address page and the TCP port table,
// TCP and IP pages, and the application page's UDP port. No other link of
// the host uses these signals, so where the call stands among the host's
// own connections does not matter. Every connection is direct.
void linkChannelPages(WDevNetChAddr *addr, WDevNetChSocketUdp *udp, WDevNetChSocketTcp *tcpPorts,
                      WDevNetChMot *mot, WDevNetChTcp *tcp, WDevNetChIp *ip);

#endif // NETCHLINKS_H
