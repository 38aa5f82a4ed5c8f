#ifndef PTYHELPER_H
#define PTYHELPER_H

// A pseudo-terminal for the tests of the serial driver: the test holds the
// master side and plays the controller's end of the line; the driver opens
// the slave side by its path or by a stable symbolic link to it.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>

#include "tests/harness/patience.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class TestPty
{
public:
    TestPty() { open(); }
    ~TestPty() { close(); }

    bool open()
    {
        close();
        int m = -1, s = -1;
        if (::openpty(&m, &s, nullptr, nullptr, nullptr) != 0)
            return false;
        termios t;
        if (::tcgetattr(s, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(s, TCSANOW, &t);
        }
        char name[256] = {0};
        ::ttyname_r(s, name, sizeof name - 1);
        slavePath = QString::fromLocal8Bit(name);
        ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
        master = m;
        // The slave stays open here too, so the master never sees a hang-up
        // while the driver closes and reopens its side.
        slave = s;
        return true;
    }

    void close()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
    }

    bool isOpen() const { return master >= 0; }

    bool write(const QByteArray &bytes)
    {
        int done = 0;
        QDeadlineTimer dl(StateWaitMs);
        while (done < bytes.size() && !dl.hasExpired()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += int(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            else
                QThread::msleep(1);
        }
        return done == bytes.size();
    }

    // Reads until `want` bytes arrived or the time is up.
    QByteArray read(int want, int timeoutMs)
    {
        QByteArray out;
        QDeadlineTimer dl(timeoutMs);
        while (out.size() < want && !dl.hasExpired()) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
        }
        return out;
    }

    QString slavePath;
    int master = -1;
    int slave = -1;
};

#endif // PTYHELPER_H
