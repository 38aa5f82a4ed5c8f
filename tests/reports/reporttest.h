// Shared pieces of the statistics tests: reply messages built byte by byte
// and a request log fed by the statistics windows' request tap.
#ifndef REPORTTEST_H
#define REPORTTEST_H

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

// The requests of one poll tick of a window, as the window hands them to
// the link (Start is switched on and off again; the link is not needed).
inline QList<TReportRequest> pollTick(WReportPoll *w)
{
    QList<TReportRequest> sent;
    WReportPoll::setRequestTap([&sent](int, WReportPoll::Source, const TReportRequest &r) { sent << r; });
    w->startButton()->setChecked(true);
    w->startButton()->setChecked(false);
    WReportPoll::setRequestTap(nullptr);
    return sent;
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

// Every request of every statistics window while it lives, as text:
// "code.command@index" with ":hex" for a payload and "L" for link requests.
class RequestLog
{
public:
    RequestLog()
    {
        WReportPoll::setRequestTap([this](int, WReportPoll::Source s, const TReportRequest &r) {
            QString t = QStringLiteral("%1.%2@%3").arg(r.code).arg(r.command).arg(r.index);
            if (!r.data.isEmpty())
                t += QLatin1Char(':') + QString::fromLatin1(r.data.toHex());
            if (s == WReportPoll::Terminal)
                t += QLatin1Char('L');
            lines << t;
        });
    }
    ~RequestLog() { WReportPoll::setRequestTap(nullptr); }
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

#endif // REPORTTEST_H
