/*
 * Moves Ethernet frames between the devices and the IPv4 layer, and keeps the table that maps IPv4
 * addresses to MAC addresses. A received frame is filtered by destination MAC, counted, then
 * passed by type to NwIp or NwArp. On the way out, NwEth::send writes the 14-byte header into room
 * the caller left before the payload, and its own MAC as destination selects the loop device.
 * NwArp answers requests and learns from replies. init must run once the root has its ARP and IP
 * modules, and NwEth moves no frames before setLink(true).
 */
#include "link/stack/nweth.h"

#include "link/stack/nwip.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwutil.h"

namespace {
const quint8 broadcastMac[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const quint8 fixedMac[6] = {0x02, 0x1A, 0x7C, 0x44, 0x00, 0x00};
const quint8 zeroMac[6] = {0, 0, 0, 0, 0, 0};

bool sameMac(const quint8 *a, const quint8 *b)
{
    for (int i = 0; i < 6; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// An ARP message for IPv4 over Ethernet (28 bytes at p); a null target MAC
// is sent as zeros.
void putArp(quint8 *p, quint16 op, const quint8 *senderMac, quint32 sender, const quint8 *targetMac, quint32 target)
{
    storeBe16(p, 1);
    storeBe16(p + 2, 0x0800);
    p[4] = 6;
    p[5] = 4;
    storeBe16(p + 6, op);
    nwHooks->copy(p + 8, senderMac, 6);
    storeBe32(p + 14, sender);
    if (targetMac)
        nwHooks->copy(p + 18, targetMac, 6);
    else
        nwHooks->zero(p + 18, 6);
    storeBe32(p + 24, target);
}
} // namespace

// ---------------------------------------------------------------- NwEth

NwEth *NwEth::create(NwStack *root, NwDevice *driver, NwDevice *loop)
{
    NwEth *e = nwNew<NwEth>(root->pool(1));
    if (!e)
        return nullptr;
    e->m_root = root;
    e->m_driver = driver;
    e->m_loop = loop;
    return e;
}

void NwEth::init()
{
    m_arp = m_root->arp();
    m_ip = m_root->ip();
}

void NwEth::setLink(bool up)
{
    m_up = up ? 1 : 0;
    if (!up)
        nwHooks->zero(m_mac, 6);
    else
        nwHooks->copy(m_mac, m_driver ? m_driver->mac() : fixedMac, 6);
}

const quint8 *NwEth::broadcastAddress()
{
    return broadcastMac;
}

void NwEth::receive(const quint8 *frame, quint16 length)
{
    if (!m_up)
        return;
    if (length < NwEthHeader) {
        ++m_counters[TooShort];
        return;
    }
    // The result is kept for the IPv4 branch below: broadcast traffic does not extend the life of
    // an ARP entry.
    bool own = sameMac(frame, m_mac);
    if (!own && !sameMac(frame, broadcastMac)) {
        ++m_counters[OtherAddress];
        return;
    }
    ++m_counters[FramesReceived];
    m_counters[BytesReceived] += length;
    quint16 type = loadBe16(frame + 12);
    if (type == 0x0800) {
        if (own && m_arp)
            m_arp->refresh(frame + 6);
        if (m_ip)
            m_ip->receive(frame + NwEthHeader, quint16(length - NwEthHeader));
    } else if (type == 0x0806) {
        if (m_arp) {
            // ARP converts fields in place: work on a copy.
            quint8 packet[64];
            // Padding may follow the 28-byte message, so the copy is cut at 64 bytes; a 60-byte
            // frame leaves 46, which fits whole.
            quint16 n = quint16(qMin<int>(length - NwEthHeader, sizeof packet));
            nwHooks->copyFast(packet, frame + NwEthHeader, n);
            m_arp->receive(packet, n);
        }
    }
}

void NwEth::resetCounters()
{
    for (quint32 &c : m_counters)
        c = 0;
}

quint16 NwEth::readCounters(quint8 *buffer) const
{
    for (int i = 0; i < Counters; ++i)
        storeLe32(buffer + 4 * i, m_counters[i]);
    return 4 * Counters;
}

int NwEth::send(const quint8 *dst, quint8 *frame, quint16 payloadLength, quint16 type)
{
    // Refusals here and for size return before the counters, so SendFailures covers a missing
    // device or a write that took nothing.
    if (!m_up || !dst)
        return 0;
    if (payloadLength > NwStack::MaxFrame - NwEthHeader)
        return 0;
    nwHooks->copy(frame, dst, 6);
    nwHooks->copy(frame + 6, m_mac, 6);
    storeBe16(frame + 12, type);
    NwDevice *dev = sameMac(dst, m_mac) ? m_loop : m_driver;
    quint16 len = quint16(payloadLength + NwEthHeader);
    if (dev && dev->write(frame, len, 10) > 0) {
        ++m_counters[FramesSent];
        m_counters[BytesSent] += len;
        return 1;
    }
    ++m_counters[SendFailures];
    return 0;
}

// ---------------------------------------------------------------- NwArp

NwArp *NwArp::create(NwStack *root)
{
    NwPool *p = root->pool(1);
    p->lock();
    // The zero-size allocation gives a mark; if the table or its list cannot be created, the
    // failure path releases back to it.
    void *top = p->alloc(0);
    p->unlock();
    NwArp *a = nwNew<NwArp>(p);
    NwList *l = a ? NwList::create(p) : nullptr;
    if (!l) {
        p->lock();
        p->release(top);
        p->unlock();
        return nullptr;
    }
    a->m_list = l;
    a->m_root = root;
    return a;
}

void NwArp::configure(const quint8 *record)
{
    // Applies to entries learned or refreshed later; existing ones keep their remaining life. With
    // 0, tick skips the entries learned, so they do not age out.
    m_lifetime = loadLe16(record);
}

void NwArp::setLink(bool up)
{
    quint8 f = up ? 1 : 0;
    if (f == m_up)
        return;
    m_up = f;
    clear();
}

void NwArp::clear()
{
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        Entry *e = reinterpret_cast<Entry *>(n);
        e->address = 0;
        e->life = 0;
        nwHooks->zero(e->mac, 6);
    }
}

void NwArp::tick()
{
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        Entry *e = reinterpret_cast<Entry *>(n);
        // Address 0 marks a free entry. An entry with life 2 survives one tick and is freed in
        // place by the second.
        if (e->address && e->life) {
            if (--e->life == 0) {
                e->address = 0;
                nwHooks->zero(e->mac, 6);
            }
        }
    }
}

int NwArp::entryCount() const
{
    int c = 0;
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next)
        ++c;
    return c;
}

quint16 NwArp::readTable(quint8 *buffer, quint16 room) const
{
    if (room < 1)
        return 0;
    quint8 count = 0;
    quint16 len = 1;
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        const Entry *e = reinterpret_cast<const Entry *>(n);
        if (!e->address)
            continue;
        // Stops before a record that would not fit: with room 25, two records end exactly at 1 + 2
        // * 12 = 25 and a third is left out.
        if (len + EntryRecord > room || count == 255)
            break;
        storeLe32(buffer + len, e->address);
        storeLe16(buffer + len + 4, e->life);
        nwHooks->copy(buffer + len + 6, e->mac, 6);
        len = quint16(len + EntryRecord);
        ++count;
    }
    buffer[0] = count;
    return len;
}

void NwArp::refresh(const quint8 *mac)
{
    if (!m_up)
        return;
    // There is no early exit, because several IPv4 addresses can share one MAC and are renewed
    // together.
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        Entry *e = reinterpret_cast<Entry *>(n);
        if (e->address && sameMac(e->mac, mac))
            e->life = m_lifetime;
    }
}

// Gives the MAC for nextHop, or null while it is unknown. A miss sends a request but queues
// nothing, so the caller has to try again later. The pointer can lead into a table entry, so use
// it before the table changes.
const quint8 *NwArp::resolve(quint32 own, quint32 nextHop)
{
    if (!m_up)
        return broadcastMac;
    // Free entries hold address 0, so a zero next hop would match one of them and yield a zeroed
    // MAC.
    if (nextHop == 0)
        return nullptr;
    if (nextHop == 0xFFFFFFFFu)
        return broadcastMac;
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        Entry *e = reinterpret_cast<Entry *>(n);
        if (e->address == nextHop)
            return e->mac;
    }
    sendRequest(own, nextHop);
    return nullptr;
}

void NwArp::sendRequest(quint32 own, quint32 target)
{
    NwEth *eth = m_root->eth();
    if (!eth)
        return;
    quint8 frame[NwEthHeader + 28];
    putArp(frame + NwEthHeader, 1, eth->macAddress(), own, nullptr, target);
    // A 127.x.x.x target is asked through our own MAC, which makes NwEth::send choose the loop
    // device instead of the driver.
    const quint8 *dst = ((target >> 24) == 127) ? eth->macAddress() : broadcastMac;
    eth->sendArp(dst, frame, 28);
}

void NwArp::receive(quint8 *packet, quint16 length)
{
    if (m_up != 1 || length < 28)
        return;
    quint16 htype = loadBe16(packet);
    quint16 ptype = loadBe16(packet + 2);
    quint16 op = loadBe16(packet + 6);
    if (htype != 1 || ptype != 0x0800 || packet[4] != 6 || packet[5] != 4)
        return;
    NwIp *ip = m_root->ip();
    NwEth *eth = m_root->eth();
    quint32 target = loadBe32(packet + 24);
    if (!ip || !eth || ip->addressMask(target) == 0)
        return;
    const quint8 *senderMac = packet + 8;
    quint32 sender = loadBe32(packet + 14);
    // Sender and target swap roles in the reply, which pairs our MAC with the requested address.
    // The asking station is not entered in the table.
    if (op == 1) {
        quint8 frame[NwEthHeader + 28];
        putArp(frame + NwEthHeader, 2, eth->macAddress(), target, senderMac, sender);
        quint8 dst[6];
        nwHooks->copy(dst, senderMac, 6);
        eth->sendArp(dst, frame, 28);
        return;
    }
    if (op != 2 || sender == 0 || sender == 0xFFFFFFFFu)
        return;
    int count = 0;
    Entry *found = nullptr;
    for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
        Entry *e = reinterpret_cast<Entry *>(n);
        if (e->address == sender)
            return; // a reply does not refresh a known entry
        ++count;
        // Finds the entry with the least life left. Free entries have life 0, so lives of 50, 0
        // and 120 with a lifetime of 120 select the one with 0.
        if (e->life < m_lifetime && (!found || e->life < found->life))
            found = e;
    }
    Entry *use = nullptr;
    if (count >= TableSize) {
        // The table is full: reuse the entry nearest expiry (the first one
        // when every entry still has its full life), never grow.
        if (!found) {
            for (NwNode *n = m_list->head()->next; n != m_list->head(); n = n->next) {
                Entry *e = reinterpret_cast<Entry *>(n);
                if (!found || e->life < found->life)
                    found = e;
            }
        }
        use = found;
    } else if (found && found->address == 0) {
        // Below the limit only a free entry is reused; if the shortest-lived one is still in use,
        // a new entry is allocated.
        use = found;
    }
    if (use) {
        // A reused entry must leave its old place before pushFront links it in again.
        NwList::unlink(&use->node);
    } else {
        use = nwNew<Entry>(m_root->pool(0));
        if (!use)
            return;
        NwList::initNode(&use->node);
    }
    use->address = sender;
    use->life = m_lifetime;
    nwHooks->copy(use->mac, senderMac, 6);
    m_list->pushFront(&use->node);
}
