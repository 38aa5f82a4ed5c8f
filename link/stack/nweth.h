#ifndef NWETH_H
#define NWETH_H

// Ethernet interface and ARP table of the in-program stack.

#include "link/stack/nwlist.h"

#include <QtGlobal>

class NwStack;
class NwDevice;
class NwIp;
class NwArp;

// Offsets inside a frame buffer that the stack builds in place.
enum NwFrameLayout {
    NwEthHeader = 14,
    NwIpOffset = 14,
    NwTransportOffset = 34,
    NwFrameRoom = 1536 // a frame buffer: the largest frame plus headroom
};

class NwEth
{
public:
    enum { Counters = 7 };
    enum Counter { BytesSent, FramesSent, SendFailures, BytesReceived, FramesReceived, TooShort, OtherAddress };

    static NwEth *create(NwStack *root, NwDevice *driver, NwDevice *loop);
    void init();
    void setLink(bool up);
    const quint8 *macAddress() const { return m_mac; }
    static const quint8 *broadcastAddress();
    void receive(const quint8 *frame, quint16 length);
    void resetCounters();
    quint16 readCounters(quint8 *buffer) const;
    // Send the payload placed 14 bytes into frame; 1 when a device took it.
    int sendIp(const quint8 *dst, quint8 *frame, quint16 payloadLength) { return send(dst, frame, payloadLength, 0x0800); }
    int sendArp(const quint8 *dst, quint8 *frame, quint16 payloadLength) { return send(dst, frame, payloadLength, 0x0806); }
    bool isUp() const { return m_up != 0; }
    quint32 counter(int i) const { return (i >= 0 && i < Counters) ? m_counters[i] : 0; }

private:
    int send(const quint8 *dst, quint8 *frame, quint16 payloadLength, quint16 type);
    NwStack *m_root = nullptr;
    NwIp *m_ip = nullptr;
    NwArp *m_arp = nullptr;
    NwDevice *m_driver = nullptr;
    NwDevice *m_loop = nullptr;
    quint32 m_counters[Counters] = {};
    quint8 m_mac[6] = {};
    quint8 m_up = 0;
};

class NwArp
{
public:
    enum { TableSize = 32, EntryRecord = 12 };

    static NwArp *create(NwStack *root);
    void configure(const quint8 *record);
    void setLink(bool up);
    // Frees every entry (the entries stay in the list for reuse).
    void clear();
    void tick();
    void resetCounters() {}
    // Byte count of used entries, then 12 bytes each; never more than room.
    quint16 readTable(quint8 *buffer, quint16 room) const;
    void receive(quint8 *packet, quint16 length);
    void refresh(const quint8 *mac);
    const quint8 *resolve(quint32 own, quint32 nextHop);
    quint16 lifetime() const { return m_lifetime; }
    // Entries in the list, used or free.
    int entryCount() const;

private:
    struct Entry
    {
        NwNode node;
        quint32 address;
        quint16 life;
        quint8 mac[6];
    };
    void sendRequest(quint32 own, quint32 target);
    NwList *m_list = nullptr;
    NwStack *m_root = nullptr;
    quint16 m_lifetime = 120;
    quint8 m_up = 0;
};

#endif // NWETH_H
