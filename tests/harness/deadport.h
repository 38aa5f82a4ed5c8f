#ifndef DEADPORT_H
#define DEADPORT_H

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

// A loopback port on which nothing listens, for a connection that is to be
// refused until the test itself listens there.
//
// It is taken below the range the system hands out as local ports. A port
// from that range (what listening on port 0 gives) can be handed to another
// socket in the meantime, and a connect to it from the same machine can get
// it as its own local port: loopback then connects the socket to itself and
// the attempt "succeeds" with nothing listening.
inline quint16 deadPort()
{
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const int l = range.readAll().simplified().split(' ').value(0).toInt();
        if (l > 2048)
            low = l;
    }
    const int first = low > 16384 ? low - 12288 : 1024;
    for (int tries = 0; tries < 1000; ++tries) {
        const quint16 p = quint16(first + QRandomGenerator::global()->bounded(low - first));
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, p))
            return p;
    }
    return 0;
}

#endif // DEADPORT_H
