#ifndef TEMUSTATSNET_H
#define TEMUSTATSNET_H

#include "emulator/temumsg.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QVector>

class TEmuDevice;

// Statistics of the controller's two network stacks, module 17 (main
// network) and module 18 (HDLC network), kinds 0 to 8: counters that grow
// with every read, a reset (kind 1) that zeroes them, ARP and DNS tables
// whose entries age and come and go, a DHCP lease whose timers count down.
// Records are written field by field, little-endian, from their layouts.
class TEmuStatsNet : public QObject
{
    Q_OBJECT
public:
    // The statistics of `device` (made on first use, owned by the device).
    static TEmuStatsNet &of(TEmuDevice *device);
    // Module and kind answered here.
    static bool handles(const TEmuHeader &h);

    explicit TEmuStatsNet(TEmuDevice *device);

    // The payload of the answer to one request; logs the request as the
    // event "stats MODULE KIND INDEX [HEX]".
    QByteArray answer(const TEmuHeader &h, const QByteArray &payload);

private:
    struct Arp
    {
        quint32 ip;
        quint16 time;
        quint8 mac[6];
    };
    struct Dns
    {
        quint32 ip;
        quint32 ttl;
        quint16 timer;
        QByteArray name;
    };
    struct Stack
    {
        quint32 stat[8] = {};
        quint32 mac[7] = {};
        quint32 ip[6] = {};
        quint32 udp[6] = {};
        quint32 tcp[6] = {};
        QVector<Arp> arp;
        QVector<Dns> dns;
        quint32 leaseLeft = 0;
        quint32 serial = 0; // makes new entries differ
    };

    Stack &stack(quint16 module) { return stacks[module == 18 ? 1 : 0]; }
    void age();
    void grow(Stack &s);
    void addArp(Stack &s);
    void addDns(Stack &s);

    QByteArray counters(const quint32 *v, int n) const;
    QByteArray arpRecord(const Stack &s) const;
    QByteArray dhcpRecord(const Stack &s, quint16 module) const;
    QByteArray dnsRecord(const Stack &s) const;

    TEmuDevice *device;
    Stack stacks[2];
    QElapsedTimer clock;
    qint64 agedSeconds = 0;
};

#endif // TEMUSTATSNET_H
