/*
 * Adds up the line bytes of TCP data that moves a direction's sequence numbers forward. A frame
 * must pass the length and header checks, is then compared with the end of data stored for its
 * addresses and ports, and changes the totals only if it goes beyond that end. The result
 * therefore depends on frames being passed in the order they crossed the line.
 */
#include "emulator/serialneed.h"

#include "emulator/temubytes.h"

using EmuBytes::getBe16;
using EmuBytes::getBe32;

void TLineNeed::frame(const quint8 *eth, int len, int lineBytes)
{
    if (len < 14 + 20 || getBe16(eth + 12) != 0x0800)
        return;
    const quint8 *ip = eth + 14;
    const int ihl = (ip[0] & 0x0F) * 4;
    const int ipLen = getBe16(ip + 2);
    if ((ip[0] >> 4) != 4 || ihl < 20 || ip[9] != 6 || ipLen > len - 14 || ipLen < ihl + 20)
        return;
    if ((getBe16(ip + 6) & 0x3FFF) != 0)
        return; // fragments: not used on this line
    const quint8 *tcp = ip + ihl;
    const int off = (tcp[12] >> 4) * 4;
    if (off < 20 || ihl + off > ipLen)
        return;
    const quint32 seq = getBe32(tcp + 4);
    const quint8 flags = tcp[13];
    const quint64 key = (quint64(getBe32(ip + 12)) << 32 ^ getBe32(ip + 16)) * 31 + ((quint64(getBe16(tcp)) << 16) | getBe16(tcp + 2));
    if (flags & 0x02) { // SYN: a new connection on these ports
        // A SYN takes up one sequence number itself, so the first data byte is at seq + 1.
        nextSeq.insert(key, seq + 1);
        return;
    }
    const int data = ipLen - ihl - off;
    if (data <= 0)
        return;
    auto it = nextSeq.find(key);
    if (it == nextSeq.end())
        it = nextSeq.insert(key, seq);
    const quint32 end = seq + quint32(data);
    // The signed difference still works when sequence numbers wrap at 32 bits. With 1000 stored,
    // seq 900 and 150 data bytes, end is 1050, fresh 50 and repeated 100, so a frame of 204 line
    // bytes adds 104.
    const qint32 fresh = qint32(end - it.value());
    if (fresh <= 0)
        return; // a retransmission
    const int repeated = qMax(0, data - fresh);
    it.value() = end;
    total += quint64(qMax(0, lineBytes - repeated));
    ++count;
}
