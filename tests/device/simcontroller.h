// A controller model for the device task tests: it stands where the link
// object stands (TLinkPort), records every request the task sends, and
// answers from its own configuration memory and SPI NOR flash. Replies are
// queued and handed to the task by run(), never from inside request(), as
// the real link delivers them later through the event loop.
#ifndef SIMCONTROLLER_H
#define SIMCONTROLLER_H

#include "device/wdevtask.h"
#include "link/tlinkmsg.h"
#include "link/tlinkport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPair>
#include <QThread>
#include <QVector>
#include <QtTest>

#include <cstring>

struct SimRequest
{
    int winId;
    int module, kind, index, len, replyLen;
    QByteArray data;
    bool track;
    qint64 at = 0; // when it was sent, ms on the model's clock

    int offset16() const { return data.size() >= 2 ? (quint8(data[0]) << 8) | quint8(data[1]) : -1; }
    int address24() const
    {
        return data.size() >= 4 ? (quint8(data[1]) << 16) | (quint8(data[2]) << 8) | quint8(data[3]) : -1;
    }
    int instr() const { return data.isEmpty() ? -1 : quint8(data[0]); }
};

inline QByteArray replyMessage(int module, int kind, int index, int len, int replyLen,
                               const QByteArray &payload, int status = 1)
{
    QByteArray m;
    m.append(char(status));
    TLinkHeader h;
    h.module = quint16(module);
    h.index = quint8(index);
    h.kind = quint8(kind);
    h.len = quint16(len);
    h.replyLen = quint16(replyLen);
    m.append(reinterpret_cast<const char *>(&h), sizeof h);
    m.append(payload);
    return m;
}

class SimController : public TLinkPort
{
public:
    // --- state of the model ---
    QByteArray descriptor;          // answered to module 2 kind 2
    QByteArray cfgMem = QByteArray(32768, '\0');
    QByteArray flash = QByteArray(65536, char(0xFF));
    quint8 flashIdCode = 16;        // JEDEC capacity code (2^code bytes); 0: no ID answer
    bool wel = false;
    int busyLeft = 0;

    // --- knobs ---
    bool accept = true;             // TLink::request result
    int refuseAfter = -1;           // accept this many requests, then refuse
    int readMax = 256;              // at most this many bytes per read answer
    int confirmLimit = 64;          // config write: at most this many bytes confirmed
    int confirmExtra = 0;           // config write / page program: added to the echoed len
    int busyPolls = 0;              // status polls answered busy after erase and program
    bool busyForever = false;
    bool skipErase = false;         // erase is acknowledged but does nothing
    int flipAt = -1;                // config read-back: this memory byte reads inverted
    int emptyReads = 0;             // flash read-data: this many empty answers first
    int silentAt = -1;              // request number that gets no reply
    int failAt = -1;                // request number answered with status 0
    bool duplicate = false;         // every reply is delivered twice

    QVector<SimRequest> trace;
    QElapsedTimer clock;
    QVector<QByteArray> queue;
    WWinData *receiver = nullptr;
    int receiverId = 0;
    int removed = 0;

    SimController() { descriptor = defaultDescriptor(); }

    static QByteArray defaultDescriptor()
    {
        QByteArray d(109, '\0');
        std::memcpy(d.data() + 16, "Z-740", 5);
        d[32] = 1; // software 1.1.7
        d[33] = 1;
        d[34] = 7;
        d[4] = 0x39; // serial 12345
        d[5] = 0x30;
        return d;
    }

    // Always up; the tasks send no link requests.
    bool isOpen() const override { return true; }
    bool isConnected() const override { return true; }
    bool requestLink(int, quint8, quint8, quint8, quint16, quint16, const void *) override { return false; }

    bool request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                 const void *data, bool track) override
    {
        SimRequest r{winId, module, kind, index, len, replyLen,
                     QByteArray(static_cast<const char *>(data), data ? len : 0), track};
        if (!accept || (refuseAfter >= 0 && trace.size() >= refuseAfter))
            return false;
        if (!clock.isValid())
            clock.start();
        r.at = clock.elapsed();
        trace.append(r);
        const int n = trace.size() - 1;
        if (n == silentAt)
            return true;
        QByteArray reply = n == failAt ? QByteArray(1, '\0') : answer(r);
        if (reply.isNull())
            return true;
        queue.append(reply);
        if (duplicate)
            queue.append(reply);
        return true;
    }
    void addReceiver(int winId, WWinData *w) override
    {
        receiver = w;
        receiverId = winId;
    }
    void removeReceiver(int) override
    {
        receiver = nullptr;
        ++removed;
    }

    QByteArray answer(const SimRequest &r)
    {
        if (r.module == 2 && r.kind == 2)
            return replyMessage(2, 2, 0, 0, descriptor.size(), descriptor);
        if (r.module == 5 && r.kind == 0)
            return cfgAnswer(r);
        if (r.module == 4)
            return flashAnswer(r);
        return replyMessage(r.module, r.kind, r.index, 0, 0, QByteArray());
    }

    QByteArray cfgAnswer(const SimRequest &r)
    {
        const int off = r.offset16();
        if (r.len == 2) {
            const int n = qMin(qMin(int(r.replyLen), readMax), 32768 - off);
            QByteArray d = cfgMem.mid(off, n);
            if (flipAt >= off && flipAt < off + n)
                d[flipAt - off] = char(~d[flipAt - off]);
            return replyMessage(5, 0, 0, 2, d.size(), d);
        }
        int n = r.len - 2;
        // A piece never crosses a 64-byte block; the model would confirm only
        // the part inside the block.
        n = qMin(n, 64 - off % 64);
        n = qMin(n, confirmLimit);
        std::memcpy(cfgMem.data() + off, r.data.constData() + 2, size_t(n));
        return replyMessage(5, 0, 0, n + 2 + confirmExtra, 0, QByteArray());
    }

    QByteArray flashAnswer(const SimRequest &r)
    {
        if (r.kind == 0)
            return replyMessage(4, 0, 0, 1, 0, QByteArray());
        switch (r.instr()) {
        case 0x9F: {
            if (flashIdCode == 0)
                return replyMessage(4, 1, 0, 1, 0, QByteArray());
            const QByteArray id = QByteArray::fromHex("EF40") + QByteArray(1, char(flashIdCode));
            return replyMessage(4, 1, 0, 1, 3, id);
        }
        case 0x05: {
            quint8 s = wel ? 0x02 : 0x00;
            if (busyForever || busyLeft > 0) {
                s |= 0x01;
                if (busyLeft > 0)
                    --busyLeft;
            }
            return replyMessage(4, 1, 0, 1, 1, QByteArray(1, char(s)));
        }
        case 0x06:
            wel = true;
            return replyMessage(4, 1, 0, 1, 0, QByteArray());
        case 0x20: {
            const int a = r.address24() & ~4095;
            if (wel && !skipErase && a + 4096 <= flash.size())
                std::memset(flash.data() + a, 0xFF, 4096);
            wel = false;
            busyLeft = busyPolls;
            return replyMessage(4, 1, 0, 4, 0, QByteArray());
        }
        case 0x02: {
            const int a = r.address24();
            int n = r.len - 4;
            n = qMin(n, 256 - a % 256);
            if (wel)
                for (int i = 0; i < n && a + i < flash.size(); ++i)
                    flash[a + i] = char(quint8(flash[a + i]) & quint8(r.data[4 + i]));
            wel = false;
            busyLeft = busyPolls;
            return replyMessage(4, 1, 0, n + 4 + confirmExtra, 0, QByteArray());
        }
        case 0x03: {
            if (emptyReads > 0) {
                --emptyReads;
                return replyMessage(4, 1, 0, 4, 0, QByteArray());
            }
            const int a = r.address24();
            const QByteArray d = flash.mid(a, qMin(int(r.replyLen), readMax));
            return replyMessage(4, 1, 0, 4, d.size(), d);
        }
        default:
            return replyMessage(4, 1, 0, r.len, 0, QByteArray());
        }
    }

    // Hands the queued replies to the task, letting its timers run, until it
    // has finished (or the time runs out).
    void run(WDevTask *task, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (!queue.isEmpty()) {
                QByteArray m = queue.takeFirst();
                if (receiver)
                    receiver->readData(m);
                continue;
            }
            if (task->isFinished())
                return;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::usleep(200);
        }
    }

    QVector<SimRequest> of(int module) const
    {
        QVector<SimRequest> v;
        for (const SimRequest &r : trace)
            if (r.module == module)
                v.append(r);
        return v;
    }
};

// Collects the log lines of a task window.
class LogSink : public QObject
{
    Q_OBJECT
public:
    QStringList lines;
public slots:
    void add(QString text) { lines.append(text); }
};

#endif // SIMCONTROLLER_H
