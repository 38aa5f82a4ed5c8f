#ifndef TLOCALCLOCK_H
#define TLOCALCLOCK_H

#include <QDateTime>

// The local date and time, safe to read from any thread.
//
// QDateTime::currentDateTime() and QTime::currentTime() convert through the C
// library's time-zone state; with TZ unset every conversion frees and copies
// that state again. The C library orders this with a lock of its own, which
// ThreadSanitizer cannot see, so a clock read in a link thread against any
// local-time conversion in the GUI thread was reported as a data race. This
// clock takes the UTC time and adds the offset of the system time zone from
// Qt's own time-zone data, leaving the C library's state alone. Only where Qt
// finds no system time zone does it fall back on the C library.
namespace TLocalClock {
// Now, with the local offset from UTC.
QDateTime now();
// The same for any instant (milliseconds since 1970-01-01 UTC).
QDateTime at(qint64 msecsSinceEpoch);
} // namespace TLocalClock

#endif // TLOCALCLOCK_H
