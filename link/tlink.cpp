/*
 * Joins the GUI side to one worker thread: requests are packed into a header-plus-payload buffer
 * and queued to the thread, and its replies are fetched in slRead() and handed to the receiver
 * registered under the window id. open() first closes whatever runs, then picks the thread class
 * from the link kind; close() stops the thread, waits for it and adds its connection count to the
 * total. The thread pointer doubles as the open or closed state, so methods that need the thread
 * test it first.
 */
#include "link/tlink.h"

#include <cstring>

#include "link/tlinkmsg.h"
#include "link/tlinkthread.h"
#include "link/tlinkthreadlocal.h"
#include "link/tlinkthreadremote.h"

TLink::TLink(QObject *parent, int mode, const TLinkCfg *cfg)
    : TLinkState(parent), mode(mode)
{
    if (cfg)
        open(*cfg);
    else
        setDefaults(settings);
}

TLink::~TLink()
{
    close();
    receivers.clear();
}

void TLink::setDefaults(TLinkCfg &cfg)
{
    linkCfgDefaults(&cfg);
}

void TLink::open(const TLinkCfg &cfg)
{
    close();
    std::memcpy(&settings, &cfg, sizeof(settings));
    switch (settings.kind) {
    case LinkKindRemote:
        thread = new TLinkThreadRemote(mode, settings.remote);
        break;
    case LinkKindLocal:
        thread = new TLinkThreadLocal(mode, settings.portName);
        break;
    default:
        return;
    }
    // The thread object lives in its own thread, so these connections are queued and the slots run
    // in the GUI thread; they are made before start() so that no signal is missed.
    connect(thread, &TLinkThread::sgConnect, this, &TLink::slConnect);
    connect(thread, &TLinkThread::sgMessage, this, &TLink::slMessage);
    connect(thread, &TLinkThread::sgRead, this, &TLink::slRead);
    thread->start(QThread::InheritPriority);
    emit sgRun();
}

void TLink::close()
{
    if (!thread)
        return;
    thread->disconnect(this);
    thread->quit();
    thread->wait();
    thread->waitRunEnd();
    // Added after run() has ended and before the delete, so the total does not drop: 3 earlier
    // plus 2 of this thread stays 5.
    earlierConnections += thread->connectionCount();
    delete thread;
    // Null before the signals go out: a slot that asks isOpen() must see the link closed.
    thread = nullptr;
    // The windows keep their registrations: a window left open across a
    // reopen of the link goes on receiving its replies.
    emit sgRun();
    emit sgConnect();
}

void TLink::getSettings(TLinkCfg &out) const
{
    std::memcpy(&out, &settings, sizeof(out));
}

void TLink::setMode(int m)
{
    mode = m;
    if (thread)
        thread->setMode(m);
}

bool TLink::isOpen() const
{
    return thread != nullptr;
}

bool TLink::isConnected() const
{
    return thread && thread->isLinkUp();
}

quint32 TLink::connectionCount() const
{
    return earlierConnections + (thread ? thread->connectionCount() : 0);
}

void TLink::addReceiver(int winId, WWinData *w)
{
    if (!receivers.contains(winId))
        receivers.insert(winId, w);
}

void TLink::removeReceiver(int winId)
{
    // Replies already queued for this id find no receiver in slRead() and are dropped there.
    if (thread)
        thread->putDropTask(winId);
    receivers.remove(winId);
}

bool TLink::queueRequest(bool link, int winId, quint8 module, quint8 kind, quint8 index,
                         quint16 len, quint16 replyLen, const void *data, bool track)
{
    // A device request must fit one control frame; a link request never
    // leaves the terminal.
    const int limit = link ? int(LinkMaxPayload) : int(LinkMaxFramePayload);
    if (!thread || len > limit || (len > 0 && !data))
        return false;
    // Holds the largest link request exactly: 8 + 1528 = 1536 bytes.
    quint8 msg[LinkMaxMessage];
    const TLinkHeader h = {module, index, kind, len, replyLen};
    std::memcpy(msg, &h, sizeof(h));
    if (len > 0)
        std::memcpy(msg + LinkHeaderSize, data, len);
    const TLinkHeader *m = reinterpret_cast<const TLinkHeader *>(msg);
    return link ? thread->putLinkRequest(winId, m) : thread->putRequest(winId, m, track);
}

bool TLink::request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                    quint16 replyLen, const void *data, bool track)
{
    return queueRequest(false, winId, module, kind, index, len, replyLen, data, track);
}

bool TLink::requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                        quint16 replyLen, const void *data)
{
    return queueRequest(true, winId, module, kind, index, len, replyLen, data, false);
}

bool TLink::readMessage(QString &text)
{
    return thread && thread->getMessage(text);
}

void TLink::slConnect()
{
    emit sgConnect();
}

void TLink::slMessage()
{
    emit sgMessage();
}

// A call queued before close() disconnected the thread may still arrive, with the thread already
// null.
void TLink::slRead()
{
    int winId;
    QByteArray msg;
    // A receiver may reopen or close the link from readData: test the thread
    // on every round.
    while (thread && thread->readReply(winId, msg)) {
        WWinData *w = receivers.value(winId, nullptr);
        if (w)
            w->readData(msg);
    }
}
