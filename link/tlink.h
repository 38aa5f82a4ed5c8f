#ifndef TLINK_H
#define TLINK_H

#include <QMap>
#include <QObject>
#include <QString>

#include "link/tlinkcfg.h"
#include "link/tlinkport.h"
#include "link/tlinkstate.h"

class TLinkThread;

// The terminal's one link object. Lives in the GUI thread, owns the link
// thread of the configured link kind and routes the thread's replies to the
// windows registered under their window ids. Every operation is called in
// the GUI thread.
class TLink : public TLinkState, public TLinkPort
{
    Q_OBJECT

public:
    // With settings opens them at once; without them takes the default
    // settings and starts no thread.
    TLink(QObject *parent, int mode, const TLinkCfg *cfg);
    ~TLink() override;

    // Ends the current link and opens the given settings (also when they are
    // the same as before).
    void open(const TLinkCfg &cfg);
    // Ends the link thread (waits for it); emits sgRun() and sgConnect() when
    // a thread existed.
    void close();

    void getSettings(TLinkCfg &out) const;
    void setMode(int mode);
    int accessMode() const { return mode; }

    // A link thread exists.
    bool isOpen() const override;
    // A link thread exists and the link is up.
    bool isConnected() const override;
    // The link's comings up, counted on across a reopen.
    quint32 connectionCount() const override;

    // Registers a receiver; the first registration of an id stays. The
    // registrations are kept across a reopen of the link.
    void addReceiver(int winId, WWinData *w) override;
    // Forgets the window's pending requests and its registration.
    void removeReceiver(int winId) override;

    // Device request, answered by the controller. False (nothing queued) when
    // the message does not fit one control frame (len above 1450), when no
    // link thread exists or when the task queue stays full for 100 ms. With
    // `track` the replies are routed to the receiver of winId.
    // Note the order: kind before index.
    bool request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                 quint16 replyLen, const void *data, bool track) override;
    // Link request, answered by the link thread itself with exactly one reply
    // message. False when len is above 1528 or no link thread exists.
    bool requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len,
                     quint16 replyLen, const void *data) override;
    TLinkState *stateNotifier() override { return this; }

    // Oldest log text of the link thread; false when none or no thread.
    bool readMessage(QString &text);

    // Default link settings (see linkCfgDefaults).
    static void setDefaults(TLinkCfg &cfg);

signals:
    void sgMessage();

public slots:
    void slConnect();
    void slMessage();
    void slRead();

private:
    bool queueRequest(bool link, int winId, quint8 module, quint8 kind, quint8 index,
                      quint16 len, quint16 replyLen, const void *data, bool track);

    TLinkCfg settings;
    int mode;
    TLinkThread *thread = nullptr;
    quint32 earlierConnections = 0; // those of the threads ended
    QMap<int, WWinData *> receivers;
};

#endif // TLINK_H
