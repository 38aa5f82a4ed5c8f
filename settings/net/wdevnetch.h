#ifndef WDEVNETCH_H
#define WDEVNETCH_H

#include "settings/common/wdevcfgwin.h"
#include "source/netchcfg.h"

#include <functional>

struct TDevCfg;
struct TNetChCfg;
class QTabWidget;
class WDevNetChAddr;
class WDevNetChIp;
class WDevNetChLcp;
class WDevNetChMot;
class WDevNetChRtp;
class WDevNetChSocketTcp;
class WDevNetChSocketUdp;
class WDevNetChTcp;
class WDevPage;

// Window kind 7: one network channel record (292 bytes) edited by eight
// pages that keep one another consistent through a fixed signal net. Below
// the full service mode only the address page is offered.
class WDevNetCh : public WDevCfgWin
{
    Q_OBJECT

public:
    WDevNetCh(QWidget *parent, int winId, TNetChCfg *channel, int level);
    ~WDevNetCh() override;

    void slDefault() override;
    // Choices made and made back leave inputs the pages no longer show
    // (the own addresses of static addressing, the other protocol's or
    // role's ports) otherwise than the window opened with them: the window
    // holds an edit only where "Сохранить" would store other bytes than as
    // it was opened.
    bool holdsUnsavedEdits() const override;

    // Below the full service mode the tree offers the four service channels
    // as one, channel 8. Given the configuration the channel belongs to and
    // the access mode in force, the window of channel 8 copies its record
    // over channels 9-11 when it closes below that mode, saved or not.
    void followOnClose(TDevCfg *config, std::function<int()> currentMode);
    void detach() override;

public slots:
    void slProtocol(NetProtocol p);
    void slMode(NetMode m);
    void slDhcp(NetAddr a);

protected:
    void loadRecord() override;
    void storeRecord() override { storePages(); }
    bool saveRecord() override { return storePages(); }
    QByteArray storedBytes() const override;

private:
    enum Page { PgAddr, PgUdp, PgTcpPorts, PgIp, PgLcp, PgRtp, PgMot, PgTcp, PageCount };
    void connectPages();
    void loadPages();
    // Stores every page into a copy of the record and commits the copy only
    // when every page accepted, so a refusal leaves the record as it was.
    bool storePages();
    // Every page into `copy`, a whole channel record; false when one refuses.
    bool storeInto(quint8 *copy) const;
    int blockOffset(int page) const;
    void updateTabs();
    void fitWindow();

    quint8 *record;
    quint8 channel;
    int channelType;
    QTabWidget *tabs;
    WDevPage *pages[PageCount];
    WDevNetChAddr *addr;
    WDevNetChSocketUdp *udp;
    WDevNetChSocketTcp *tcpPorts;
    WDevNetChIp *ip;
    WDevNetChLcp *lcp;
    WDevNetChRtp *rtp;
    WDevNetChMot *mot;
    WDevNetChTcp *tcp;
    int mode = -1;
    int protocol = -1;
    TDevCfg *config = nullptr;
    std::function<int()> modeNow;
};

#endif // WDEVNETCH_H
