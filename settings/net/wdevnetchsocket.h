#ifndef WDEVNETCHSOCKET_H
#define WDEVNETCHSOCKET_H

#include "settings/common/wdevpage.h"
#include "source/netchcfg.h"

#include <QVector>

class QLineEdit;

// Read-only port tables of a network link. The pages that own the services
// push their ports in through slPort; load and setDefault announce every row
// through sgPort, from which the address page derives the link's choices.

// Common part of the two tables: one read-only port field per row, stored
// as uint16 at 2 x row; load and announce() report every row in order.
class WDevNetChSocket : public WDevPage
{
    Q_OBJECT

public:
    void load(const quint8 *record) override;
    bool store(quint8 *record) override;

signals:
    void sgPort(quint8 row, quint16 port);

protected:
    WDevNetChSocket(QWidget *parent, int level, int rows);
    // Shows the given ports, then reports every row as its field reads.
    void showAndAnnounce(const quint16 *ports);

    QVector<QLineEdit *> portEdits;
};

// The 13 UDP source ports (rows: DHCP, DNS, LCP, six RTP streams, four radio
// applications).
class WDevNetChSocketUdp : public WDevNetChSocket
{
    Q_OBJECT

public:
    WDevNetChSocketUdp(QWidget *parent, int channelType, int level);

    void setDefault() override;

public slots:
    void slPort(quint8 row, quint16 port);

private:
    int channelType;
};

// The 3 TCP ports, one row per channel type; only the own row takes pushes.
class WDevNetChSocketTcp : public WDevNetChSocket
{
    Q_OBJECT

public:
    WDevNetChSocketTcp(QWidget *parent, int channelType, int level);

    void setDefault() override;

public slots:
    void slPort(quint8 row, quint16 port);

private:
    int ownRow;
};

#endif // WDEVNETCHSOCKET_H
