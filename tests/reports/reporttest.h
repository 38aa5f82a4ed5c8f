// Shared pieces of the statistics tests: reply messages built byte by byte
// and a request log fed by the statistics windows' request tap.
#ifndef REPORTTEST_H
#define REPORTTEST_H

#include "reports/common/wreportpoll.h"

#include <QByteArray>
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
