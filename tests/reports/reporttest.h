// Shared pieces of the statistics tests: reply messages built byte by byte
// and a request log that stands in the link's place.
#ifndef REPORTTEST_H
#define REPORTTEST_H

#include "link/tlinkport.h"
#include "link/tlinkstate.h"
#include "reports/common/wreportpoll.h"

#include <QByteArray>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>

// [status][module u16][index][kind][len u16][replyLen u16][payload], little-endian.
inline QByteArray replyMsg(int module, int kind, int index, int replyLen, const QByteArray &payload,
                           int status = 1, int len = 0)
{
    QByteArray m;
    m.append(char(status));
    m.append(char(module & 0xFF)).append(char((module >> 8) & 0xFF));
    m.append(char(index)).append(char(kind));
    m.append(char(len & 0xFF)).append(char((len >> 8) & 0xFF));
    m.append(char(replyLen & 0xFF)).append(char((replyLen >> 8) & 0xFF));
    m.append(payload);
    return m;
}

inline QByteArray replyMsg(int module, int kind, const QByteArray &payload)
{
    return replyMsg(module, kind, 0, payload.size(), payload);
}

// What a reply to a window's request `r` carries before its record: the
// connection byte of a channel window's records (window kinds 22, 24, 32);
// in a port window (kind 20), the channel byte of the port network's
// connection records and the mode word (`portMode`, model 0) of the port
// record.
inline QByteArray replyPrefix(int kind, const TReportRequest &r, quint8 portMode)
{
    if (kind == 22 || kind == 24 || kind == 32)
        return r.data;
    if (kind == 20) {
        if ((r.code == 19 || r.code == 20) && (r.command == 9 || r.command == 11 || r.command == 13))
            return r.data;
        if (r.code == 21 && r.command == 1)
            return QByteArray(1, char(portMode)).append('\0');
    }
    return QByteArray();
}

// Answers each of `requests` with `record` after the reply's prefix.
inline void answerTick(WReportPoll *w, int kind, const QList<TReportRequest> &requests, const QByteArray &record,
                       quint8 portMode)
{
    for (const TReportRequest &r : requests) {
        const QByteArray payload = replyPrefix(kind, r, portMode) + record;
        QByteArray msg = replyMsg(r.code, r.command, r.index, payload.size(), payload);
        w->readData(msg);
    }
}

// Stands where the link stands for the statistics windows given it, and
// keeps every request they send, as text: "code.command@index" with ":hex"
// for a payload and "L" for link requests. With a port behind it, hands
// everything on to that port; without one it is a link that is not there.
class RequestLog : public TLinkPort
{
public:
    explicit RequestLog(TLinkPort *next = nullptr) : next(next) {}

    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QList<TReportRequest> takeRequests()
    {
        QList<TReportRequest> out = requests;
        requests.clear();
        return out;
    }

    bool isOpen() const override { return next && next->isOpen(); }
    bool isConnected() const override { return next && next->isConnected(); }
    void addReceiver(int winId, WWinData *w) override
    {
        if (next)
            next->addReceiver(winId, w);
    }
    void removeReceiver(int winId) override
    {
        if (next)
            next->removeReceiver(winId);
    }
    bool request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                 const void *data, bool track) override
    {
        keep(module, kind, index, len, data, false);
        return next && next->request(winId, module, kind, index, len, replyLen, data, track);
    }
    bool requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                     const void *data) override
    {
        keep(module, kind, index, len, data, true);
        return next && next->requestLink(winId, module, kind, index, len, replyLen, data);
    }
    TLinkState *stateNotifier() override { return next ? next->stateNotifier() : nullptr; }

    QStringList lines;
    QList<TReportRequest> requests;

private:
    void keep(quint8 module, quint8 kind, quint8 index, quint16 len, const void *data, bool link)
    {
        TReportRequest r;
        r.code = module;
        r.command = kind;
        r.index = index;
        r.data = QByteArray(static_cast<const char *>(data), data ? len : 0);
        requests << r;
        QString t = QStringLiteral("%1.%2@%3").arg(r.code).arg(r.command).arg(r.index);
        if (!r.data.isEmpty())
            t += QLatin1Char(':') + QString::fromLatin1(r.data.toHex());
        if (link)
            t += QLatin1Char('L');
        lines << t;
    }

    TLinkPort *next;
};

// The requests of one poll tick of a window that was given `log` as its
// link (Start is switched on and off again).
inline QList<TReportRequest> pollTick(RequestLog &log, WReportPoll *w)
{
    log.takeRequests();
    w->startButton()->setChecked(true);
    w->startButton()->setChecked(false);
    return log.takeRequests();
}

#endif // REPORTTEST_H
