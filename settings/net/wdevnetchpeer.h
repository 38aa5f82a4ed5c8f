#ifndef WDEVNETCHPEER_H
#define WDEVNETCHPEER_H

#include "settings/common/tipaddredit.h"
#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

class QSpinBox;

// Common part of the LCP and TCP link pages: the peer (address or name and
// port), the own port and a parameter grid that the page fills. The page is
// in use only while the channel runs its protocol; then it reports the role
// of its block and, for a client, the peer. Both blocks begin with the same
// peer fields (address, name, peer port, own port).
class WDevNetChPeer : public WDevPage
{
    Q_OBJECT

public:
    bool inUse() const;

signals:
    void sgMode(NetMode m);
    void sgAddrDst(const QString &text);
    void sgPortDst(quint8 row, quint16 port);
    void sgPortSrc(quint8 row, quint16 port);

public slots:
    void slProtocol(NetProtocol p);
    void slMode(NetMode m);
    void slDhcp(NetAddr a);
    void slDns(IpAddrType t);
    void slAddrDst(const QString &text);
    void slPortDst(quint8 row, quint16 port);
    void slPortSrc(quint8 row, quint16 port);

private slots:
    void chgAddrDst(const QString &text);
    void chgPortDst(int port);
    void chgPortSrc(int port);

protected:
    struct FlagBits
    {
        int at;          // offset of the flag byte (the byte behind it is written 0)
        quint8 server;   // no peer: the controller is the server
        quint8 name;     // the peer is given by name
    };
    // portKind: "UDP " or "TCP ", the start of the port labels.
    WDevNetChPeer(QWidget *parent, int level, NetProtocol used, int portRow, const QString &portKind,
                  const FlagBits &flags);

    // Called by the page's constructor once its parameter grid is placed.
    void finishForm(const QString &name);
    void updateSections();
    // The peer fields of a block, the role from its server flag.
    void loadPeer(const quint8 *block);
    // Clears the flag word, writes the role, the peer and the loaded own
    // port; false when the peer cannot be read.
    bool storePeer(quint8 *block);

    const NetProtocol usedProtocol;
    const int portRow;
    const FlagBits flags;
    QWidget *peerSection;
    QWidget *ownSection;
    QWidget *paramSection;
    TIpAddrEdit *peerEdit;
    QSpinBox *ownPortSpin;
    QSpinBox *peerPortSpin;
    int protocol = NetProtocolNone;
    int mode = NetServer;
    quint16 ownPort = 0;
    // The loaded page was a client without a server address (or name): set
    // by loadPeer, cleared by the pages' setDefault (a page not in use).
    bool heldNoAddr = false;
    bool heldNoName = false;
};

#endif // WDEVNETCHPEER_H
