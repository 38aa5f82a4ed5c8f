#ifndef TESTUTIL_H
#define TESTUTIL_H

// Small helpers any test may use: seeded random bytes, and waiting with the
// calling thread's events running.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <functional>

// `n` bytes from a generator seeded with `seed`: the same bytes every run.
inline QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.generate() & 0xFF);
    return b;
}

// Runs the calling thread's events (servers and sockets living there) until
// `cond` holds; false when it does not within `ms`.
inline bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer c;
    c.start();
    while (!cond()) {
        if (c.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

#endif // TESTUTIL_H
