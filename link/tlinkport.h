#ifndef TLINKPORT_H
#define TLINKPORT_H

#include <QByteArray>
#include <QtGlobal>

#include <memory>

class TLinkState;

// Interface of the windows that receive controller messages from the link.
// The link keeps these pointers only and never deletes through them.
class WWinData
{
public:
    virtual ~WWinData() = default;
    // One reply message: status byte (1 answered, 0 failed), the 8-byte
    // header, then the payload. The receiver may consume it in place.
    virtual void readData(QByteArray &msg) { Q_UNUSED(msg); }
};

// The controller as the windows and device tasks see it: requests go out
// under a window id, replies come back to the receiver registered under that
// id. The terminal's link object implements it; tests put an in-process
// controller in its place.
class TLinkPort
{
public:
    TLinkPort() = default;
    // A copy is a port of its own: the handles to the original stay with it.
    TLinkPort(const TLinkPort &) {}
    TLinkPort &operator=(const TLinkPort &) { return *this; }
    virtual ~TLinkPort() = default;

    // A link exists / the link is up.
    virtual bool isOpen() const = 0;
    virtual bool isConnected() const = 0;
    // How many times the link has come up: a number of the connection, read
    // before a request is sent, tells whether the link has gone down (and
    // forgotten the request) since, even when it is up again before anyone
    // has heard of the change. Never smaller than before; 0 for a port that
    // does not count.
    virtual quint32 connectionCount() const { return 0; }

    // Registers a receiver; the first registration of an id stays.
    virtual void addReceiver(int winId, WWinData *w) = 0;
    // Forgets the window's pending requests and its registration.
    virtual void removeReceiver(int winId) = 0;

    // Device request, answered by the controller; with `track` the replies go
    // to the receiver of winId. False when nothing was queued.
    // Note the order: kind before index.
    virtual bool request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                         quint16 replyLen, const void *data, bool track) = 0;
    // Link request, answered by the link itself with exactly one reply.
    virtual bool requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                             quint16 replyLen, const void *data) = 0;

    // What tells of the port's state changes (link/tlinkstate.h); null for a
    // port whose state does not change.
    virtual TLinkState *stateNotifier() { return nullptr; }

private:
    friend class TLinkPortPtr;
    // Shared with the handles (TLinkPortPtr); goes with the port.
    std::shared_ptr<TLinkPort *> self = std::make_shared<TLinkPort *>(this);
};

// A handle to a port that reads null once the port is gone: a window may
// outlive the link it was given.
class TLinkPortPtr
{
public:
    TLinkPortPtr() = default;
    TLinkPortPtr(TLinkPort *p)
    {
        if (p)
            life = p->self;
    }
    TLinkPort *get() const
    {
        const std::shared_ptr<TLinkPort *> p = life.lock();
        return p ? *p : nullptr;
    }
    TLinkPort *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<TLinkPort *> life;
};

// A receiver's registration with a port for as long as this object lives:
// added when made, removed when it goes (or on release()). A port deleted
// first takes the registration with it.
class TLinkReceiver
{
public:
    TLinkReceiver() = default;
    TLinkReceiver(TLinkPort *port, int winId, WWinData *w) { attach(port, winId, w); }
    ~TLinkReceiver() { release(); }
    TLinkReceiver(const TLinkReceiver &) = delete;
    TLinkReceiver &operator=(const TLinkReceiver &) = delete;

    void attach(TLinkPort *p, int id, WWinData *w)
    {
        release();
        if (!p)
            return;
        port = p;
        winId = id;
        p->addReceiver(winId, w);
    }
    void release()
    {
        if (TLinkPort *p = port.get())
            p->removeReceiver(winId);
        port = TLinkPortPtr();
    }

private:
    TLinkPortPtr port;
    int winId = 0;
};

#endif // TLINKPORT_H
