// Replies the link thread cannot queue: a link thread over a transport that
// accepts every write, fed stream messages in its own thread while nobody
// takes the replies. Every message is either queued or counted, and the log
// says how many were lost, once per burst.

#include <QRegularExpression>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "link/tlinkmsg.h"
#include "link/tlinkthread.h"
#include "source/accessmode.h"
#include "source/termsettings.h"
#include "tests/harness/patience.h"

namespace {
const int TraceWin = 27;
const int ScopeWin = 26;
const QString TraceLost = QStringLiteral("Потеряно кадров трассировки");
const QString ScopeLost = QStringLiteral("Потеряно выборок осциллографа");
const QString Full = QStringLiteral("(очередь приема переполнена)");
const QString DownLine = QStringLiteral("Отключено соединение с контроллером Z-740");

QByteArray streamMsg(quint16 module, quint8 kind, quint8 index, int size, int n)
{
    TLinkHeader h = {module, index, kind, quint16(size), quint16(size)};
    QByteArray m(reinterpret_cast<const char *>(&h), 8);
    QByteArray data(size, char(n));
    data[0] = char(n >> 8);
    return m + data;
}

// A link thread whose transport takes every message and answers none.
class StubLink : public TLinkThread
{
    Q_OBJECT

public:
    StubLink() : TLinkThread(ModeService) {}

    // Runs `f` in the link thread and returns when it is done. The work is
    // handed over under a standard mutex, which thread checkers see.
    void inThread(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> lock(jobLock);
            job = std::move(f);
            jobDone = false;
        }
        QMetaObject::invokeMethod(this, "slJob", Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(jobLock);
        jobCv.wait(lock, [this] { return jobDone; });
    }
    void bringUp()
    {
        inThread([this] {
            tcpUp = true;
            setLinkState(true);
        });
    }
    void takeDown()
    {
        inThread([this] { setLinkState(false); });
    }
    // Stream messages as the transport hands them on.
    void stream(const QList<QByteArray> &msgs)
    {
        inThread([this, msgs] {
            for (const QByteArray &m : msgs)
                onRtpData(m.constData(), m.size());
        });
    }
    // Routes the stream of (module, index) to winId, as a window's switch does.
    bool route(int winId, quint16 module, quint8 index)
    {
        quint8 msg[LinkHeaderSize + 1];
        const TLinkHeader h = {module, index, 0, 1, 0};
        std::memcpy(msg, &h, sizeof(h));
        msg[LinkHeaderSize] = 1;
        if (!putRequest(winId, reinterpret_cast<const TLinkHeader *>(msg), true))
            return false;
        inThread([] {}); // the task queue is read before this runs
        return true;
    }

private slots:
    void slJob()
    {
        std::function<void()> f;
        {
            std::lock_guard<std::mutex> lock(jobLock);
            f = std::move(job);
        }
        f();
        {
            std::lock_guard<std::mutex> lock(jobLock);
            jobDone = true;
        }
        jobCv.notify_all();
    }

protected:
    void open() override {}
    void close() override {}
    bool write(const void *, quint16) override { return true; }
    quint16 read(void *, quint16, int) override { return 0; }
    bool isTcpUp() override { return tcpUp.load(); }

private:
    std::mutex jobLock;
    std::condition_variable jobCv;
    std::function<void()> job;
    bool jobDone = false;
};

struct Drained
{
    int trace = 0;
    int scope = 0;
};

Drained drain(StubLink &link)
{
    Drained d;
    int winId;
    QByteArray msg;
    while (link.readReply(winId, msg)) {
        if (winId == TraceWin)
            ++d.trace;
        else if (winId == ScopeWin)
            ++d.scope;
    }
    return d;
}

// The log lines so far.
QStringList logLines(StubLink &link)
{
    QStringList lines;
    QString text;
    while (link.getMessage(text))
        lines.append(text);
    return lines;
}

// The count of the lines that start with `what` and end with `why`; -1 when
// there is none, -2 when there are several.
qint64 lostIn(const QStringList &lines, const QString &what, const QString &why = Full)
{
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(what) + QStringLiteral(": (\\d+) ")
                                + QRegularExpression::escape(why) + QStringLiteral("$"));
    qint64 n = -1;
    for (const QString &l : lines) {
        const QRegularExpressionMatch m = re.match(l);
        if (!m.hasMatch())
            continue;
        if (n >= 0)
            return -2;
        n = m.captured(1).toLongLong();
    }
    return n;
}

// Waits for a line that contains `part`; the lines read are added to `lines`.
bool waitLine(StubLink &link, QStringList &lines, const QString &part)
{
    return QTest::qWaitFor(
        [&] {
            lines += logLines(link);
            for (const QString &l : qAsConst(lines))
                if (l.contains(part))
                    return true;
            return false;
        },
        StateWaitMs);
}
} // namespace

class TstLinkLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyMessageQueuedOrCounted_data();
    void everyMessageQueuedOrCounted();
    void oneLinePerBurst();
    void linkDownReportsAtOnce();
    void lossLines_data();
    void lossLines();

private:
    StubLink *link = nullptr;
};

void TstLinkLoss::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(Z740_SETTINGS_FILE));
}

void TstLinkLoss::init()
{
    link = new StubLink;
    link->start();
    link->bringUp();
    QVERIFY(link->isLinkUp());
    QVERIFY(link->route(TraceWin, LinkModTrace, 2));
    QVERIFY(link->route(ScopeWin, LinkModScope, 1));
    logLines(*link);
}

void TstLinkLoss::cleanup()
{
    link->quit();
    link->wait();
    link->waitRunEnd();
    delete link;
    link = nullptr;
}

void TstLinkLoss::everyMessageQueuedOrCounted_data()
{
    QTest::addColumn<int>("traceFrames");
    QTest::addColumn<int>("scopeMessages");
    // 1000 frames of 500 bytes are about twice what the reply queue holds.
    QTest::newRow("trace frames") << 1000 << 0;
    QTest::newRow("oscilloscope samples") << 0 << 1200;
    QTest::newRow("both") << 700 << 500;
}

void TstLinkLoss::everyMessageQueuedOrCounted()
{
    QFETCH(int, traceFrames);
    QFETCH(int, scopeMessages);
    QList<QByteArray> msgs;
    for (int i = 0, t = 0, s = 0; t < traceFrames || s < scopeMessages; ++i) {
        if (t < traceFrames && (i % 2 == 0 || s >= scopeMessages))
            msgs.append(streamMsg(LinkModTrace, 1, 2, 500, t++));
        else
            msgs.append(streamMsg(LinkModScope, 2, 1, 320, s++));
    }
    // Messages of a stream nobody asked for are no loss.
    msgs.append(streamMsg(LinkModTrace, 1, 3, 500, 0));
    link->stream(msgs);
    QStringList lines;
    QVERIFY(waitLine(*link, lines, traceFrames > 0 ? TraceLost : ScopeLost));
    const Drained got = drain(*link);
    const qint64 traceLost = lostIn(lines, TraceLost);
    const qint64 scopeLost = lostIn(lines, ScopeLost);
    QVERIFY(traceLost != -2 && scopeLost != -2);
    QCOMPARE(got.trace + qMax<qint64>(traceLost, 0), qint64(traceFrames));
    QCOMPARE(got.scope + qMax<qint64>(scopeLost, 0), qint64(scopeMessages));
    QVERIFY(traceLost > 0 || scopeLost > 0);
    // Only what was lost is reported.
    QCOMPARE(traceLost > 0, traceFrames > 0);
    QCOMPARE(scopeLost > 0, scopeMessages > 0);
}

void TstLinkLoss::oneLinePerBurst()
{
    // Two bursts: each has its own line with its own count.
    for (int burst = 0; burst < 2; ++burst) {
        QList<QByteArray> msgs;
        for (int i = 0; i < 600 + 200 * burst; ++i)
            msgs.append(streamMsg(LinkModTrace, 1, 2, 500, i));
        link->stream(msgs);
        QStringList lines;
        QVERIFY(waitLine(*link, lines, TraceLost));
        const Drained got = drain(*link);
        const qint64 lost = lostIn(lines, TraceLost);
        QVERIFY2(lost > 0, qPrintable(lines.join('\n')));
        QCOMPARE(got.trace + lost, qint64(msgs.size()));
        // Messages that find room again are no loss.
        link->stream(msgs.mid(0, 10));
        QCOMPARE(drain(*link).trace, 10);
    }
}

void TstLinkLoss::linkDownReportsAtOnce()
{
    QList<QByteArray> msgs;
    for (int i = 0; i < 800; ++i)
        msgs.append(streamMsg(LinkModTrace, 1, 2, 500, i));
    link->stream(msgs);
    link->takeDown();
    const QStringList lines = logLines(*link);
    int loss = -1;
    for (int i = 0; i < lines.size() && loss < 0; ++i)
        if (lines.at(i).startsWith(TraceLost))
            loss = i;
    QVERIFY2(loss >= 0, qPrintable(lines.join('\n')));
    QVERIFY(lines.indexOf(DownLine) > loss);
    const Drained got = drain(*link);
    QCOMPARE(got.trace + lostIn(lines, TraceLost), qint64(msgs.size()));
}

void TstLinkLoss::lossLines_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("line");
    QTest::newRow("trace, queue") << int(LinkModTrace) << int(TLinkThread::LossQueueFull)
                                  << "Потеряно кадров трассировки: 7 (очередь приема переполнена)";
    QTest::newRow("trace, too long") << int(LinkModTrace) << int(TLinkThread::LossTooLong)
                                     << "Потеряно кадров трассировки: 7 (длиннее, чем пропускает канал потока)";
    QTest::newRow("scope") << int(LinkModScope) << int(TLinkThread::LossQueueFull)
                           << "Потеряно выборок осциллографа: 7 (очередь приема переполнена)";
    QTest::newRow("trace, never came") << int(LinkModTrace) << int(TLinkThread::LossMissing)
                                       << "Потеряно кадров трассировки: 7 (не дошли до терминала)";
    QTest::newRow("scope, never came") << int(LinkModScope) << int(TLinkThread::LossMissing)
                                       << "Потеряно выборок осциллографа: 7 (не дошли до терминала)";
    QTest::newRow("never came, either") << int(TLinkThread::LinkModUnknown) << int(TLinkThread::LossMissing)
                                        << "Потеряно кадров трассировки или выборок осциллографа: 7 (не дошли до терминала)";
    QTest::newRow("scope, refused") << int(LinkModScope) << int(TLinkThread::LossRefused)
                                    << "Потеряно выборок осциллографа: 7 (отброшены терминалом: недопустимый пакет RTP)";
    QTest::newRow("reply") << 17 << int(TLinkThread::LossQueueFull)
                           << "Потеряно ответов контроллера: 7 (очередь приема переполнена)";
}

void TstLinkLoss::lossLines()
{
    QFETCH(int, module);
    QFETCH(int, reason);
    QFETCH(QString, line);
    QCOMPARE(TLinkThread::lossLine(quint16(module), reason, 7), line);
}

QTEST_GUILESS_MAIN(TstLinkLoss)
#include "tst_linkloss.moc"
