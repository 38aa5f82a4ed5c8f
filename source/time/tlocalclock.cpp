#include "source/time/tlocalclock.h"

#include <QTimeZone>

QDateTime TLocalClock::now()
{
    return at(QDateTime::currentMSecsSinceEpoch());
}

QDateTime TLocalClock::at(qint64 msecsSinceEpoch)
{
    // Asked anew each time, so that a change of the system time zone is
    // followed at once (Qt keeps the parsed zone files).
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
    const int offset = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC));
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offset);
}
