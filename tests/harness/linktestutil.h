#ifndef LINKTESTUTIL_H
#define LINKTESTUTIL_H

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <cstring>

#include "tests/harness/deadport.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "link/tlinkthreadremote.h"
#include "tests/harness/emulink.h"

// A window that only receives link messages.
class TestWin : public WWinData
{
public:
    void readData(QByteArray &msg) override { msgs.append(msg); }
    QList<QByteArray> msgs;
};

// Collects the link's log lines as the main window would.
class LogSink : public QObject
{
    Q_OBJECT
public:
    explicit LogSink(TLink *link) : link(link)
    {
        connect(link, &TLink::sgMessage, this, &LogSink::slMessage);
        connect(link, &TLink::sgConnect, this, &LogSink::slConnect);
    }
    bool has(const QString &part) const
    {
        for (const QString &l : lines)
            if (l.contains(part))
                return true;
        return false;
    }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &l : lines)
            if (l.contains(part))
                ++n;
        return n;
    }
    QStringList lines;
    int connects = 0;
public slots:
    void slMessage()
    {
        QString text;
        while (link->readMessage(text))
            lines.append(text);
    }
    void slConnect() { ++connects; }
private:
    TLink *link;
};

// Shorter connection timings of the remote link for the links made while it
// lives, for tests that do not look at them; the old ones come back after.
class LinkTimings
{
public:
    explicit LinkTimings(const TLinkThreadRemote::Timings &t) : before(TLinkThreadRemote::timings())
    {
        TLinkThreadRemote::setTimings(t);
    }
    ~LinkTimings() { TLinkThreadRemote::setTimings(before); }
    LinkTimings(const LinkTimings &) = delete;
    LinkTimings &operator=(const LinkTimings &) = delete;

    // The defaults with a quicker keep-alive start, reconnect and reply
    // wait; the probe spacing stays, so a loaded machine has as long as
    // ever to answer a probe.
    static TLinkThreadRemote::Timings quick()
    {
        TLinkThreadRemote::Timings t;
        t.keepAliveFirstMs = 1000;
        t.reconnectLostMs = 200;
        t.reconnectFailedMs = 1000;
        t.replyMs = 1500;
        return t;
    }

private:
    TLinkThreadRemote::Timings before;
};

#endif // LINKTESTUTIL_H
