#ifndef WDEVNETCHSOCKET_H
#define WDEVNETCHSOCKET_H

#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

class QLineEdit;

// Read-only port tables of a network link. The pages that own the services
// push their ports in through slPort; load and setDefault announce every row
// through sgPort, from which the address page derives the link's choices.

// The 13 UDP source ports (rows: DHCP, DNS, LCP, six RTP streams, four radio
// applications).
class WDevNetChSocketUdp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChSocketUdp(QWidget *parent, int channelType, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgPort(quint8 row, quint16 port);

public slots:
    void slPort(quint8 row, quint16 port);

private:
    int channelType;
    QLineEdit *portEdits[NetCh::UdpRows];
};

// The 3 TCP ports, one row per channel type; only the own row takes pushes.
class WDevNetChSocketTcp : public WDevPage
{
    Q_OBJECT

public:
    WDevNetChSocketTcp(QWidget *parent, int channelType, int level);

    void load(const quint8 *record) override;
    bool store(quint8 *record) override;
    void setDefault() override;

signals:
    void sgPort(quint8 row, quint16 port);

public slots:
    void slPort(quint8 row, quint16 port);

private:
    int ownRow;
    QLineEdit *portEdits[NetCh::TcpRows];
};

#endif // WDEVNETCHSOCKET_H
