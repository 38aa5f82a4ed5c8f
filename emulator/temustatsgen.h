#ifndef TEMUSTATSGEN_H
#define TEMUSTATSGEN_H

#include "emulator/temumsg.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class TEmuDevice;

// The controller's general state and the radio ports' USB, XNL and XCMP
// state:
//   module 2 kinds 3-11: processor and memory (3), task table (4), sensors
//     (5), HDLC link counters (6, reset 7), Ethernet (8, reset 9), PHY (10,
//     reset 11);
//   module 21 kinds 2 and 3: a port's XNL link and XCMP state;
//   module 22 kinds 0-3: a port's USB host driver: reset (0), OTG channel
//     events (1), CDC transactions (2), RNDIS driver (3).
// Counters grow with every read, loads and voltages wander, the task table
// grows, the XCMP entry count changes from read to read. Records are written
// field by field, little-endian, from their layouts.
class TEmuStatsGeneral : public QObject
{
    Q_OBJECT
public:
    static TEmuStatsGeneral &of(TEmuDevice *device);
    static bool handles(const TEmuHeader &h);

    explicit TEmuStatsGeneral(TEmuDevice *device);

    // The payload of the answer to one request; logs the request as the
    // event "stats MODULE KIND INDEX [HEX]".
    QByteArray answer(const TEmuHeader &h, const QByteArray &payload);

private:
    struct Port
    {
        quint32 otg[50] = {};
        quint32 cdc[12] = {};
        quint32 xnlReads = 0;
        quint32 xnlErrors[3] = {};
        quint32 xcmpReads = 0;
    };

    QByteArray sysRecord();
    QByteArray taskRecord();
    QByteArray devRecord() const;
    QByteArray hdlcRecord();
    QByteArray ethRecord();
    QByteArray phyRecord();
    QByteArray xnlRecord(Port &p, quint8 index);
    QByteArray xcmpRecord(Port &p, quint8 index);
    QByteArray otgRecord(Port &p);
    QByteArray cdcRecord(Port &p);
    QByteArray rndisRecord(const Port &p, quint8 index) const;

    TEmuDevice *device;
    QElapsedTimer clock;
    quint32 hdlc[5] = {};      // bytes sent, send errors, bytes received, receive errors, blocked
    quint32 eth[6] = {};       // single, multiple collisions, sent, CRC, alignment, received
    quint32 phy[3] = {};
    QStringList tasks;
    quint32 taskReads = 0;
    Port ports[2];
};

#endif // TEMUSTATSGEN_H
