#ifndef NWDNS_H
#define NWDNS_H

// DNS resolver of the in-program stack: A queries (RFC 1035) for the short
// peer names of the TCP sessions and the LCP channels. The stack never builds
// it on its own; whoever wants it creates it and attaches it to the root.

#include <QtGlobal>

#include "link/stack/nwservices.h"

class NwPool;
class NwStack;

// ---- Wire format -----------------------------------------------------------

enum {
    NwDnsNameMax = 16,       // characters of a peer name that count
    NwDnsHeaderSize = 12,
    NwDnsMaxQuery = 12 + 1 + NwDnsNameMax + 1 + 4,
    NwDnsConfigSize = 12,
    NwDnsTableSize = 348,
    NwDnsSlots = 12,
    NwDnsUdpRow = 1,
    NwDnsMaxNameWire = 255,  // longest name in wire form
    NwDnsMaxPointers = 32    // compression pointers followed for one name
};

// Builds a type A, class IN query with recursion desired for the first 16
// characters of name; empty labels are left out. Returns the length, 0 when
// the name has no label or buf is too small.
quint16 nwDnsBuildQuery(quint8 *buf, quint16 cap, quint16 id, const char *name);

// Reads the name at off of a message of len bytes into text (dotted, at most
// textCap - 1 characters, always terminated when textCap > 0) and gives the
// offset just behind the name in place. Compression pointers are followed
// only backwards and at most NwDnsMaxPointers times, so a crafted message can
// neither loop nor read outside the message. False when the name is broken.
bool nwDnsReadName(const quint8 *msg, quint16 len, quint16 off, quint16 *next, char *text, int textCap);

struct NwDnsReply
{
    quint16 id = 0;
    quint16 flags = 0;
    quint16 questions = 0;
    quint16 answers = 0;
    char question[NwDnsMaxNameWire + 1] = {}; // first question's name
    quint32 address = 0;   // first A/IN answer with at least 4 data bytes
    quint32 ttl = 0;
    bool found = false;
};

enum NwDnsParse {
    NwDnsShort = 0,      // not even a header
    NwDnsMalformed = 1,  // a name, count or record length does not fit
    NwDnsParsed = 2
};

// Reads a reply: header, every question, every answer up to the first A
// record of class IN. Counts and record lengths are checked against the
// message before use.
NwDnsParse nwDnsParse(const quint8 *p, quint16 len, NwDnsReply *r);

// ---- The resolver module ---------------------------------------------------

class NwDnsResolver : public NwDns
{
public:
    // Sends from the DNS row of iface.
    class Port : public NwUdpRowPort
    {
    public:
        // The IPv4 address of iface (0 = none yet).
        virtual quint32 address(quint8 iface) = 0;
    };

    enum { ServerConfigured = 0, ServerFromDhcp = 1 };

    // A resolver with tableSize name slots (1 to 12) talking through port;
    // objects from pool. Null when out of memory.
    static NwDnsResolver *create(NwPool *pool, Port *port, quint8 tableSize);
    // A resolver of a stack: UDP row 1 of the stack's transport, the
    // interface addresses of its IPv4 module, one name slot per interface of
    // the stack. Objects from the stack's pools. Attach it with
    // NwStack::attachDns.
    static NwDnsResolver *create(NwStack *root);

    // 12 bytes: u32 server address, u16 server port, u16 retry interval (s),
    // byte server source, 3 bytes unused (little-endian).
    void configure(const quint8 *cfg);
    void tick() override;
    void setLink(bool up) override;
    void setServer(quint32 address) override;
    // The address of name for iface, 0 while it is not known (a query is then
    // under way). The name is not copied: it must outlive the resolver.
    // name: at most 16 characters, zero padded (or zero terminated).
    quint32 resolve(quint8 iface, const quint8 *name) override;
    void resetCounters() override {}
    // The 348-byte table record into buffer (room bytes); its length, 0 when
    // it does not fit.
    quint16 readTable(quint8 *buffer, quint16 room) override;
    int receive(quint32 ifaceMask, const quint8 *payload, quint16 len) override;

    quint32 server() const { return m_server; }
    quint32 malformed() const { return m_malformed; }
    quint32 queriesSent() const { return m_sent; }

private:
    struct Entry
    {
        quint32 address;
        quint32 life;
        quint16 id;
        quint16 retry;
        quint8 iface;
        const char *name;
    };

    NwDnsResolver() {}
    void query(Entry *e);
    void clear(Entry *e);
    quint16 newId() const;

    NwPool *m_pool = nullptr;
    Port *m_port = nullptr;
    quint32 m_cfgServer = 0;
    quint16 m_cfgPort = 53;
    quint16 m_cfgRetry = 2;
    quint8 m_cfgSource = ServerConfigured;
    quint32 m_server = 0;
    quint32 m_mask = 0;
    quint8 m_flags = 0;
    quint8 m_size = 0;
    Entry *m_table[NwDnsSlots] = {};
    quint32 m_malformed = 0;
    quint32 m_sent = 0;
};

#endif // NWDNS_H
