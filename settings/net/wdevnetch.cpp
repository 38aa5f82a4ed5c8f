/*
 * Edits one network channel's record through a set of pages that signal each other directly, so a
 * port or mode changed on one page follows on those linked to it. blockOffset gives a page its
 * block in the record, and loadPages and storeInto walk the pages by it. The protocol announced by
 * the address page decides which pages are in the tab widget, and updateTabs rebuilds the tabs
 * when it changes. Saving goes through a copy of the record, while storedBytes builds the same
 * bytes without saving.
 */
#include "settings/net/wdevnetch.h"

#include "app/winkind.h"
#include "device/tdevcfg.h"
#include "source/accessmode.h"
#include "settings/common/wsettingswarn.h"
#include "settings/net/netchlinks.h"
#include "settings/net/wdevnetchaddr.h"
#include "settings/net/wdevnetchip.h"
#include "settings/net/wdevnetchlcp.h"
#include "settings/net/wdevnetchrtp.h"
#include "settings/net/wdevnetchsocket.h"
#include "settings/net/wdevnetchtcp.h"

#include <QIcon>
#include <QTabWidget>

WDevNetCh::WDevNetCh(QWidget *parent, int winId, TNetChCfg *channelRecord, int level)
    : WDevCfgWin(parent, winId, level), record(channelRecord->raw), channel(quint8(winIdIndex(winId))),
      channelType(winIdGroup(winId))
{
    setWindowIcon(QIcon(":/images/net_channel.png"));
    tabs = setPagesBody(QTabWidget::Rounded);

    pages[PgAddr] = addr = new WDevNetChAddr(tabs, channelType, level);
    pages[PgIp] = ip = new WDevNetChIp(tabs, level);
    pages[PgUdp] = udp = new WDevNetChSocketUdp(tabs, channelType, level);
    pages[PgTcpPorts] = tcpPorts = new WDevNetChSocketTcp(tabs, channelType, level);
    pages[PgLcp] = lcp = new WDevNetChLcp(tabs, level);
    pages[PgMot] = mot = new WDevNetChMot(tabs, channelType, level);
    pages[PgRtp] = rtp = new WDevNetChRtp(tabs, channelType, level);
    pages[PgTcp] = tcp = new WDevNetChTcp(tabs, channelType, level);

    // Linked before the defaults are set, so that what the pages signal while taking them reaches
    // the other pages and slProtocol.
    connectPages();

    for (WDevPage *p : pages) {
        const int at = tabs->indexOf(p);
        if (at >= 0)
            tabs->removeTab(at);
        p->hide();
    }
    for (WDevPage *p : pages)
        p->setDefault();
    finishConstruction();
}

// Arms the copy that detach makes for channel 8; without a configuration or a callback detach
// makes none. The configuration is kept as a plain pointer and has to stay valid until detach.
void WDevNetCh::followOnClose(TDevCfg *cfg, std::function<int()> currentMode)
{
    config = cfg;
    modeNow = std::move(currentMode);
}

void WDevNetCh::detach()
{
    WDevCfgWin::detach();
    // The mode counts as it is when the window goes: a switch of the mode
    // closes the window after the switch.
    if (channel == 8 && config && modeNow && modeNow() != ModeService)
        copyServiceChannel8(config);
}

void WDevNetCh::loadRecord()
{
    loadPages();
    tabs->insertTab(0, addr, addr->objectName());
    // Called even though loading may have done it, since slProtocol returns early when the loaded
    // protocol equals the current one.
    updateTabs();
}

WDevNetCh::~WDevNetCh()
{
    // clear takes the pages out without deleting them; the loop then deletes each page, shown or
    // not.
    tabs->clear();
    for (WDevPage *&p : pages) {
        delete p;
        p = nullptr;
    }
}

// Slots of one signal run in the order they were connected: on sgProtocol the window rebuilds its
// tabs before the other pages learn the protocol.
void WDevNetCh::connectPages()
{
    // Every connection is direct: a change has travelled through all pages
    // before the call that made it returns. The order is part of the design.
    connect(addr, &WDevNetChAddr::sgProtocol, this, &WDevNetCh::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, lcp, &WDevNetChLcp::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, rtp, &WDevNetChRtp::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, mot, &WDevNetChMot::slProtocol);
    connect(addr, &WDevNetChAddr::sgProtocol, tcp, &WDevNetChTcp::slProtocol);
    connect(addr, &WDevNetChAddr::sgMode, this, &WDevNetCh::slMode);
    connect(addr, &WDevNetChAddr::sgMode, lcp, &WDevNetChLcp::slMode);
    connect(addr, &WDevNetChAddr::sgMode, rtp, &WDevNetChRtp::slMode);
    connect(addr, &WDevNetChAddr::sgMode, tcp, &WDevNetChTcp::slMode);
    connect(addr, &WDevNetChAddr::sgDhcp, this, &WDevNetCh::slDhcp);
    connect(addr, &WDevNetChAddr::sgDhcp, ip, &WDevNetChIp::slDhcp);
    connect(addr, &WDevNetChAddr::sgDhcp, tcp, &WDevNetChTcp::slDhcp);
    connect(addr, &WDevNetChAddr::sgDhcp, lcp, &WDevNetChLcp::slDhcp);
    connect(addr, &WDevNetChAddr::sgDns, tcp, &WDevNetChTcp::slDns);
    connect(addr, &WDevNetChAddr::sgDns, lcp, &WDevNetChLcp::slDns);
    connect(addr, &WDevNetChAddr::sgAddrDst, lcp, &WDevNetChLcp::slAddrDst);
    connect(addr, &WDevNetChAddr::sgAddrDst, tcp, &WDevNetChTcp::slAddrDst);
    connect(addr, &WDevNetChAddr::sgUdpPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(addr, &WDevNetChAddr::sgUdpPortSrc, lcp, &WDevNetChLcp::slPortSrc);
    connect(addr, &WDevNetChAddr::sgUdpPortDst, lcp, &WDevNetChLcp::slPortDst);
    connect(addr, &WDevNetChAddr::sgUdpPortSrc, rtp, &WDevNetChRtp::slPortSrc);
    connect(addr, &WDevNetChAddr::sgUdpPortDst, rtp, &WDevNetChRtp::slPortDst);

    connect(udp, &WDevNetChSocketUdp::sgPort, addr, &WDevNetChAddr::slUdpPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, lcp, &WDevNetChLcp::slPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, rtp, &WDevNetChRtp::slPortSrc);
    connect(udp, &WDevNetChSocketUdp::sgPort, mot, &WDevNetChMot::slPortSrc);
    connect(lcp, &WDevNetChLcp::sgMode, addr, &WDevNetChAddr::slMode);
    // The LCP and RTP pages are not linked to each other: a source port set on one can reach the
    // other only through the address page or the UDP port page.
    connect(lcp, &WDevNetChLcp::sgPortSrc, addr, &WDevNetChAddr::slUdpPortSrc);
    connect(lcp, &WDevNetChLcp::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(lcp, &WDevNetChLcp::sgAddrDst, addr, &WDevNetChAddr::slAddrDst);
    connect(lcp, &WDevNetChLcp::sgPortDst, addr, &WDevNetChAddr::slUdpPortDst);
    connect(rtp, &WDevNetChRtp::sgPortSrc, udp, &WDevNetChSocketUdp::slPort);
    connect(rtp, &WDevNetChRtp::sgPortSrc, addr, &WDevNetChAddr::slUdpPortSrc);
    connect(rtp, &WDevNetChRtp::sgPortDst, addr, &WDevNetChAddr::slUdpPortDst);
    linkChannelPages(addr, udp, tcpPorts, mot, tcp, ip);
}

// Returns -1 for a page without a block, and loadPages and storeInto pass over it, so a page added
// without a case here is neither loaded nor saved.
int WDevNetCh::blockOffset(int page) const
{
    switch (page) {
    case PgAddr: return NetCh::ConnOffset;
    case PgUdp: return NetCh::UdpOffset;
    case PgTcpPorts: return NetCh::TcpPortOffset;
    case PgIp: return NetCh::IpOffset;
    case PgLcp: return NetCh::LcpOffset;
    case PgRtp: return NetCh::RtpOffset;
    case PgTcp: return NetCh::tcpBlockOffset(channelType);
    default: return -1; // the application page has no block here
    }
}

void WDevNetCh::loadPages()
{
    // Pages load in index order over direct links, so inUse is asked after the signals of the
    // pages loaded earlier have arrived.
    for (int i = 0; i < PageCount; ++i) {
        const int at = blockOffset(i);
        if (at < 0)
            continue;
        // What the LCP page cannot show is corrected in the record at once.
        if (i == PgLcp && lcp->inUse())
            NetChLcp::correct(record + at);
        pages[i]->load(record + at);
    }
}

// Stops at the first page that refuses and leaves the copy partly written, so callers must discard
// it on false.
bool WDevNetCh::storeInto(quint8 *copy) const
{
    for (int i = 0; i < PageCount; ++i) {
        const int at = blockOffset(i);
        if (at >= 0 && !pages[i]->store(copy + at))
            return false;
    }
    return true;
}

bool WDevNetCh::storePages()
{
    return storeThroughCopy<NetCh::Size>(record, [this](quint8 *copy) { return storeInto(copy); });
}

QByteArray WDevNetCh::storedBytes() const
{
    if (!record)
        return QByteArray();
    // Starting from the record keeps the bytes that no page writes. An empty result means that a
    // page refused or there is no record.
    QByteArray copy(reinterpret_cast<const char *>(record), NetCh::Size);
    return storeInto(reinterpret_cast<quint8 *>(copy.data())) ? copy : QByteArray();
}

bool WDevNetCh::holdsUnsavedEdits() const
{
    return WDevCfgWin::holdsUnsavedEdits() && storesOtherwise();
}

void WDevNetCh::updateTabs()
{
    for (int i = PgUdp; i < PageCount; ++i) {
        const int at = tabs->indexOf(pages[i]);
        if (at >= 0)
            tabs->removeTab(at);
        pages[i]->hide();
    }
    // Pages are matched by objectName, so the names must equal the titles from netChTabs; a title
    // without a page is skipped. Title 0 is left out because loadRecord places the address page
    // itself.
    const QStringList titles = netChTabs(NetProtocol(protocol), accessMode);
    for (int t = 1; t < titles.size(); ++t)
        for (int i = PgUdp; i < PageCount; ++i)
            if (pages[i]->objectName() == titles.at(t) && tabs->indexOf(pages[i]) < 0)
                tabs->addTab(pages[i], pages[i]->objectName());
    fitWindow();
}

void WDevNetCh::fitWindow()
{
    // The window takes the size of the pages the protocol shows, smaller or
    // larger.
    fitToContents();
}

void WDevNetCh::slProtocol(NetProtocol p)
{
    if (p == protocol)
        return;
    // Set first, because updateTabs reads it to choose the titles.
    protocol = p;
    updateTabs();
}

void WDevNetCh::slMode(NetMode m)
{
    if (m == mode)
        return;
    mode = m;
    updateTabs();
}

void WDevNetCh::slDhcp(NetAddr a)
{
    Q_UNUSED(a);
    fitWindow();
}

void WDevNetCh::slDefault()
{
    // The links are live here, so a protocol changed by the defaults rebuilds the tabs through
    // slProtocol.
    for (WDevPage *p : pages)
        p->setDefault();
}
