#ifndef TEMUSTATSPORT_H
#define TEMUSTATSPORT_H

#include "emulator/temumsg.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class TEmuDevice;
class TEmuStatsNet;

// Statistics of the controller's two radio ports: the port record (module 21
// kind 1, index = port 0 or 1) with its 32-byte head and the record of the
// port's mode, and its reset (kind 0); the counters of each port's own
// network (module 19 for port 0, 20 for port 1), answered like those of the
// main network. The mode and model of each port come from the knobs
// port1-mode, port1-model, port2-mode and port2-model and may change at any
// time. Records are written field by field, little-endian, from their
// layouts; the values move: the sync timer runs, voltages wander, lines and
// masks toggle, error counters grow.
class TEmuStatsPort : public QObject
{
    Q_OBJECT
public:
    static TEmuStatsPort &of(TEmuDevice *device);
    // Module and kind answered here.
    static bool handles(const TEmuHeader &h);

    explicit TEmuStatsPort(TEmuDevice *device);

    // The payload of the answer to one request; logs the request as the
    // event "stats MODULE KIND INDEX [HEX]".
    QByteArray answer(const TEmuHeader &h, const QByteArray &payload);

private:
    struct Port
    {
        quint32 syncResets = 1;
        quint32 rxErrors = 0;
        quint32 retries = 0;
        quint16 pttTimer = 30;
    };

    QByteArray portRecord(int port);
    QByteArray head(quint8 mode, quint8 model, Port &p) const;
    QByteArray modeRecord(quint8 mode, quint8 model, Port &p) const;
    // Time-driven toggles: on for `period` ms, off for the next `period` ms.
    bool phase(qint64 period) const;

    TEmuDevice *device;
    TEmuStatsNet *nets[2];
    Port ports[2];
    QElapsedTimer clock;
};

#endif // TEMUSTATSPORT_H
