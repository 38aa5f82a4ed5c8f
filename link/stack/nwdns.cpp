/*
 * Resolves host names to IPv4 addresses over DNS, keeping a small table of names that are being
 * asked for or are already known. resolve returns a known address at once; otherwise it starts a
 * query and returns 0, so the caller has to ask again later. tick repeats unanswered queries and
 * drops entries whose lifetime has run out, while receive matches a reply to its entry by id and
 * question and stores the address. The link must be up before resolve or setServer has an effect,
 * and a link change empties the table. The free functions build queries and parse replies without
 * touching the resolver's state.
 */
#include "link/stack/nwdns.h"

#include "link/stack/nwpool.h"
#include "link/stack/nweth.h"
#include "link/stack/nwstack.h"
#include "link/stack/nwsvcport.h"
#include "link/stack/nwtransport.h"
#include "link/stack/nwutil.h"
#include "link/stack/nwip.h"

#include <QRandomGenerator>
#include <cstring>
#include <new>

namespace {

enum { FlagUp = 1 };

class StackPort : public NwStackRowPort<NwDnsResolver::Port, NwTransport::RowDns>
{
public:
    using NwStackRowPort::NwStackRowPort;
    // Without an IP module this gives 0, which makes query hold back until the interface has an
    // address.
    quint32 address(quint8 iface) override { return m_root->ip() ? m_root->ip()->address(iface) : 0; }
};

// The name as it goes on the wire, in dotted form: the first 16 characters,
// empty labels left out, no trailing dot.
int normalise(const char *name, char out[NwDnsNameMax + 1])
{
    int n = 0;
    const size_t len = name ? strnlen(name, NwDnsNameMax) : 0;
    bool labelStart = true;
    for (size_t i = 0; i < len; ++i) {
        if (name[i] == '.') {
            labelStart = true;
            continue;
        }
        if (labelStart && n > 0)
            out[n++] = '.';
        labelStart = false;
        out[n++] = name[i];
    }
    out[n] = 0;
    return n;
}

bool sameName(const char *a, const char *b)
{
    // Folds ASCII letters only, independent of the locale. Both strings must end together, so a
    // prefix does not match.
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

} // namespace

quint16 nwDnsBuildQuery(quint8 *buf, quint16 cap, quint16 id, const char *name)
{
    char text[NwDnsNameMax + 1];
    const int n = normalise(name, text);
    // Header, one length byte per label (at most one more than the dots),
    // the characters, the root label, type and class.
    if (!buf || n == 0 || cap < NwDnsMaxQuery)
        return 0;
    // Clearing the header leaves the answer, authority and additional counts at 0. The flags set
    // below ask only for recursion.
    std::memset(buf, 0, NwDnsHeaderSize);
    storeBe16(buf, id);
    storeBe16(buf + 2, 0x0100);
    storeBe16(buf + 4, 1);
    quint8 *o = buf + NwDnsHeaderSize;
    int i = 0;
    while (i < n) {
        int j = i;
        while (j < n && text[j] != '.')
            ++j;
        *o++ = quint8(j - i);
        std::memcpy(o, text + i, size_t(j - i));
        o += j - i;
        i = j + 1;
    }
    *o++ = 0;
    storeBe16(o, 1);
    storeBe16(o + 2, 1);
    o += 4;
    return quint16(o - buf);
}

bool nwDnsReadName(const quint8 *msg, quint16 len, quint16 off, quint16 *next, char *text, int textCap)
{
    // text is terminated only when the function succeeds, so callers must not use it after false.
    // A name longer than textCap - 1 is cut short without an error.
    int pos = off;
    int lowest = off;     // every pointer must go below everything read so far
    int pointers = 0;
    int wire = 0;         // length of the name in wire form
    int t = 0;
    bool jumped = false;
    if (text && textCap > 0)
        text[0] = 0;
    for (;;) {
        if (pos >= len)
            return false;
        const quint8 b = msg[pos];
        if (b == 0) {
            if (!jumped && next)
                *next = quint16(pos + 1);
            if (text && textCap > 0)
                text[t] = 0;
            return wire + 1 <= NwDnsMaxNameWire;
        }
        if ((b & 0xC0) == 0xC0) {
            if (pos + 1 >= len)
                return false;
            const int target = ((b & 0x3F) << 8) | msg[pos + 1];
            // Targets must strictly fall, so pointers cannot form a loop. A name at 40 may point
            // to 12, but a pointer found at 12 may then only go below 12.
            if (target >= lowest || ++pointers > NwDnsMaxPointers)
                return false;
            // The caller goes on behind the first pointer, not behind its target: the bytes C0 0C
            // at 40 lead to offset 12 but set next to 42.
            if (!jumped && next)
                *next = quint16(pos + 2);
            jumped = true;
            lowest = target;
            pos = target;
            continue;
        }
        if (b & 0xC0)
            return false; // extended label types are not used
        if (pos + 1 + b > len)
            return false;
        wire += 1 + b;
        if (wire + 1 > NwDnsMaxNameWire)
            return false;
        if (text && textCap > 0) {
            if (t > 0 && t < textCap - 1)
                text[t++] = '.';
            for (int k = 0; k < b && t < textCap - 1; ++k)
                text[t++] = char(msg[pos + 1 + k]);
        }
        pos += 1 + b;
    }
}

NwDnsParse nwDnsParse(const quint8 *p, quint16 len, NwDnsReply *r)
{
    *r = NwDnsReply();
    if (!p || len < NwDnsHeaderSize)
        return NwDnsShort;
    r->id = loadBe16(p);
    r->flags = loadBe16(p + 2);
    r->questions = loadBe16(p + 4);
    r->answers = loadBe16(p + 6);
    quint16 off = NwDnsHeaderSize;
    for (int q = 0; q < r->questions; ++q) {
        quint16 next = 0;
        // Only the first question's text is kept; the names of later ones are read just to find
        // where they end.
        if (!nwDnsReadName(p, len, off, &next, q == 0 ? r->question : nullptr, sizeof(r->question)))
            return NwDnsMalformed;
        if (int(next) + 4 > len)
            return NwDnsMalformed;
        off = quint16(next + 4);
    }
    for (int a = 0; a < r->answers; ++a) {
        quint16 next = 0;
        if (!nwDnsReadName(p, len, off, &next, nullptr, 0))
            return NwDnsMalformed;
        // Ten fixed bytes follow the name: type, class, TTL and data length.
        if (int(next) + 10 > len)
            return NwDnsMalformed;
        const quint16 type = loadBe16(p + next);
        const quint16 cls = loadBe16(p + next + 2);
        const quint32 ttl = loadBe32(p + next + 4);
        const quint16 rdlen = loadBe16(p + next + 8);
        const int data = next + 10;
        if (data + rdlen > len)
            return NwDnsMalformed;
        // The first IPv4 address record wins and ends the scan. Other records, such as an alias
        // ahead of it, are stepped over; if none fits, the reply still counts as parsed with found
        // left false.
        if (type == 1 && cls == 1 && rdlen >= 4) {
            r->address = loadBe32(p + data);
            r->ttl = ttl;
            r->found = true;
            break;
        }
        off = quint16(data + rdlen);
    }
    return NwDnsParsed;
}

// ---------------------------------------------------------------------------

NwDnsResolver *NwDnsResolver::create(NwPool *pool, Port *port, quint8 tableSize)
{
    if (!pool || !port)
        return nullptr;
    void *m = pool->alloc(sizeof(NwDnsResolver));
    if (!m)
        return nullptr;
    NwDnsResolver *d = new (m) NwDnsResolver();
    d->m_pool = pool;
    d->m_port = port;
    d->m_size = tableSize < 1 ? quint8(1) : (tableSize > NwDnsSlots ? quint8(NwDnsSlots) : tableSize);
    return d;
}

NwDnsResolver *NwDnsResolver::create(NwStack *root)
{
    NwPool *pool = root ? root->pool(1) : nullptr;
    if (!pool)
        return nullptr;
    NwDnsResolver *d = nwWithStackPort<StackPort>(
        pool, root, [pool, root](StackPort *port) { return create(pool, port, root->interfaceCount()); });
    // Replaces the pool used for the resolver itself, so that resolve allocates its entries from
    // pool 0.
    if (d)
        d->m_pool = root->pool(0); // the entries
    return d;
}

void NwDnsResolver::configure(const quint8 *cfg)
{
    if (!cfg)
        return;
    // A new server address takes effect when setLink next brings the link up, as m_server is
    // copied only there.
    m_cfgServer = loadLe32(cfg);
    m_cfgPort = loadLe16(cfg + 4);
    m_cfgRetry = loadLe16(cfg + 6);
    m_cfgSource = cfg[8] == ServerFromDhcp ? ServerFromDhcp : ServerConfigured;
}

quint16 NwDnsResolver::newId() const
{
    for (;;) {
        const quint16 id = quint16(QRandomGenerator::global()->generate());
        // 0 marks an entry that awaits no reply, and ids must differ between entries because
        // receive looks them up by id.
        if (id == 0)
            continue;
        bool used = false;
        for (int i = 0; i < m_size; ++i)
            if (m_table[i] && m_table[i]->id == id)
                used = true;
        if (!used)
            return id;
    }
}

void NwDnsResolver::clear(Entry *e)
{
    e->address = 0;
    e->life = 0;
    e->id = 0;
    e->retry = 0;
    e->iface = 0;
    e->name = nullptr;
}

void NwDnsResolver::query(Entry *e)
{
    // Set before the checks, so a query that cannot be sent yet is tried again later; a retry time
    // of 0 means no repeat. A new id on each attempt makes answers to earlier ones stale. The
    // address is left alone, so resolve keeps returning the old one until a reply arrives.
    e->retry = m_cfgRetry;
    if (!m_server || !e->name || !m_port || !m_port->address(e->iface))
        return;
    quint8 buf[NwDnsMaxQuery];
    e->id = newId();
    const quint16 len = nwDnsBuildQuery(buf, sizeof(buf), e->id, e->name);
    if (len && m_port->udpSend(e->iface, m_server, m_cfgPort, 0, buf, len)) {
        e->life = 0;
        ++m_sent;
    }
}

quint32 NwDnsResolver::resolve(quint8 iface, const quint8 *bytes)
{
    const char *name = reinterpret_cast<const char *>(bytes);
    if (!(m_flags & FlagUp) || !name || !name[0] || iface >= 32)
        return 0;
    for (int i = 0; i < m_size; ++i) {
        Entry *e = m_table[i];
        if (e && e->name && std::strncmp(e->name, name, NwDnsNameMax) == 0) {
            m_mask |= 1u << iface;
            return e->address;
        }
    }
    Entry *e = nullptr;
    // Released entries are reused before a new one is allocated. If the table is full, the result
    // is 0 and the name is not queued.
    for (int i = 0; i < m_size && !e; ++i)
        if (m_table[i] && !m_table[i]->name)
            e = m_table[i];
    for (int i = 0; i < m_size && !e; ++i) {
        if (!m_table[i]) {
            void *m = m_pool->alloc(sizeof(Entry));
            if (!m)
                return 0;
            m_table[i] = static_cast<Entry *>(m);
            e = m_table[i];
        }
    }
    if (!e)
        return 0;
    // Pool memory comes without a constructor run, so the fields are set here before use.
    clear(e);
    e->iface = iface;
    // Only the pointer is kept, so the caller's bytes must stay valid and unchanged while the
    // entry is in use.
    e->name = name;
    query(e);
    m_mask |= 1u << iface;
    return 0;
}

void NwDnsResolver::tick()
{
    if (!(m_flags & FlagUp))
        return;
    bool cleared = false;
    for (int i = 0; i < m_size; ++i) {
        Entry *e = m_table[i];
        if (!e || !e->name)
            continue;
        if (e->retry && --e->retry == 0)
            query(e);
        // A lifetime of 300 ends on the 300th tick. The name goes too, so it is queried again only
        // when resolve asks for it.
        if (e->life && --e->life == 0) {
            clear(e);
            cleared = true;
        }
    }
    if (cleared) {
        // The mask keeps the interfaces that still have a name here.
        m_mask = 0;
        for (int i = 0; i < m_size; ++i)
            if (m_table[i] && m_table[i]->name)
                m_mask |= 1u << m_table[i]->iface;
    }
}

void NwDnsResolver::setLink(bool up)
{
    if (up == ((m_flags & FlagUp) != 0))
        return;
    if (up)
        m_flags |= FlagUp;
    else
        m_flags &= ~FlagUp;
    // With the server taken from DHCP, going up sets none; queries wait until setServer supplies
    // it.
    if (!up)
        m_server = 0;
    else if (m_cfgSource == ServerConfigured)
        m_server = m_cfgServer;
    for (int i = 0; i < m_size; ++i)
        if (m_table[i])
            clear(m_table[i]);
    m_mask = 0;
}

void NwDnsResolver::setServer(quint32 address)
{
    if (!(m_flags & FlagUp) || m_cfgSource != ServerFromDhcp)
        return;
    m_server = address;
    // Names already in the table are asked at the new server at once instead of waiting for their
    // retry to run out.
    for (int i = 0; i < m_size; ++i)
        if (m_table[i] && m_table[i]->name)
            query(m_table[i]);
}

int NwDnsResolver::receive(quint32 ifaceMask, const quint8 *payload, quint16 len)
{
    if (!(ifaceMask & m_mask) || len < NwDnsHeaderSize)
        return 0;
    NwDnsReply r;
    const NwDnsParse res = nwDnsParse(payload, len, &r);
    Entry *e = nullptr;
    for (int i = 0; i < m_size && !e; ++i)
        if (m_table[i] && m_table[i]->name && m_table[i]->id && m_table[i]->id == r.id)
            e = m_table[i];
    // A reply with no matching id is consumed but not counted as malformed, since it may be a late
    // or repeated answer.
    if (!e)
        return 1;
    if (res != NwDnsParsed) {
        ++m_malformed;
        return 1;
    }
    // Requires the response bit and a result code of 0: 0x8180 passes, 0x8183 (no such name) does
    // not. The retry counter keeps running, so the name is asked again.
    if ((r.flags & 0x800F) != 0x8000)
        return 1;
    char want[NwDnsNameMax + 1];
    normalise(e->name, want);
    if (r.questions < 1 || !sameName(r.question, want)) {
        ++m_malformed; // an answer to some other question
        return 1;
    }
    if (r.found) {
        e->address = r.address;
        // A TTL of 0 (or one that reads negative) keeps the address for one
        // second only; the entry must still run out and be asked again.
        e->life = (r.ttl == 0 || r.ttl > 0x7FFFFFFFu) ? 1 : r.ttl;
        // Stops the repeats, and the cleared id makes a duplicate of this answer find no entry.
        e->retry = 0;
        e->id = 0;
    }
    return 1;
}

quint16 NwDnsResolver::readTable(quint8 *buf, quint16 room)
{
    if (!buf || room < NwDnsTableSize)
        return 0;
    std::memset(buf, 0, NwDnsTableSize);
    storeLe32(buf, m_server);
    storeLe32(buf + 4, m_mask);
    // Records of 28 bytes start at offset 12 and are packed, so their position is not the table
    // slot. A 16-character name fills bytes 10 to 25 without a terminator of its own; the two
    // bytes after it stay 0.
    quint8 *s = buf + 12;
    for (int i = 0; i < m_size; ++i) {
        const Entry *e = m_table[i];
        if (!e || !e->name)
            continue;
        storeLe32(s, e->address);
        storeLe32(s + 4, e->life);
        storeLe16(s + 8, e->retry);
        std::memcpy(s + 10, e->name, strnlen(e->name, NwDnsNameMax));
        s += 28;
    }
    return NwDnsTableSize;
}
