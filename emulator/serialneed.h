#ifndef SERIALNEED_H
#define SERIALNEED_H

#include <QHash>
#include <QtGlobal>

// Counts the line bytes that the exchanges on a line really need: frames that
// carry TCP data not seen before in their direction, each counted once with
// its Ethernet, IPv4 and TCP headers and its line framing. Pure
// acknowledgements, handshakes, retransmitted data, ARP and every other
// frame are left out. A frame that repeats part of its data is counted
// without the repeated bytes.
class TLineNeed
{
public:
    // One Ethernet frame that went over the line in `lineBytes` line bytes.
    void frame(const quint8 *eth, int len, int lineBytes);
    quint64 bytes() const { return total; }
    quint64 frames() const { return count; }

private:
    QHash<quint64, quint32> nextSeq; // per (addresses, ports): end of the data seen
    quint64 total = 0;
    quint64 count = 0;
};

#endif // SERIALNEED_H
