// The link object against the controller emulator: it connects, logs in and
// comes up, takes stream messages, copes with the emulator's faults, and
// reconnects by itself when the emulator is killed and started again.

#include <QTest>

#include "tests/harness/linktestutil.h"
#include "tests/harness/patience.h"
#include "link/tlinkmsg.h"
#include "source/accessmode.h"
#include "source/termsettings.h"

namespace {
const QString UpLine = QStringLiteral("Установлено соединение с контроллером Z-740");
const QString DownLine = QStringLiteral("Отключено соединение с контроллером Z-740");

// The emulator's trace (--trace, on its standard error): each line with the
// emulator's time of day in milliseconds.
struct EmuTrace
{
    struct Line
    {
        qint64 ms;
        QString text;
    };
    QList<Line> lines;
    QByteArray pending;

    void pump(EmuProcess &emu)
    {
        pending += emu.takeStderr();
        for (int end; (end = pending.indexOf('\n')) >= 0;) {
            const QString l = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            const QTime t = QTime::fromString(l.left(12), QStringLiteral("hh:mm:ss.zzz"));
            if (t.isValid())
                lines.append(Line{t.msecsSinceStartOfDay(), l.mid(13)});
        }
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const Line &l : lines)
            n += l.text.startsWith(prefix);
        return n;
    }
};

const QString KeepAliveIn = QStringLiteral("<- TCP keepalive");

QByteArray streamMsg(quint16 module, quint8 kind, quint8 index, const QByteArray &data)
{
    TLinkHeader h = {module, index, kind, quint16(data.size()), quint16(data.size())};
    return QByteArray(reinterpret_cast<const char *>(&h), 8) + data;
}

// Registers `w` for the control replies (window 0x1A), opens the link to the
// emulator and waits until it is up, then asks for one control reply and
// waits for it: the first control message taken starts the keep-alive.
bool upWithControlReply(TLink &link, TestWin &w, quint16 port)
{
    link.addReceiver(0x1A, &w);
    link.open(remoteCfg(port));
    if (!QTest::qWaitFor([&link] { return link.isConnected(); }, StateWaitMs)) {
        qWarning("the link did not come up");
        return false;
    }
    if (!link.request(0x1A, 2, 2, 0, 0, 0, nullptr, true)) {
        qWarning("the control request was not queued");
        return false;
    }
    if (!QTest::qWaitFor([&w] { return w.msgs.size() == 1; }, StateWaitMs)) {
        qWarning("%d control replies, not one", int(w.msgs.size()));
        return false;
    }
    return true;
}
} // namespace

class TstLinkEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectsAndStreams();
    void survivesKillAndRestart();
    void faults_data();
    void faults();
    void silentKeepAliveReconnects();
    void closedByControllerReconnects();
    void keepAliveSchedule();
};

void TstLinkEmulator::initTestCase()
{
    TTermSettings::setGlobalPath(settingsPath());
}

void TstLinkEmulator::connectsAndStreams()
{
    EmuProcess emu;
    QVERIFY(emu.start());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin trace, desc;
    link.addReceiver(0x19, &trace);
    link.addReceiver(0x1A, &desc);
    link.open(remoteCfg(emu.port));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(UpLine), StateWaitMs);
    // A descriptor request of a window.
    QVERIFY(link.request(0x1A, 2, 2, 0, 0, 0, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(desc.msgs.size(), 1, StateWaitMs);
    QCOMPARE(int(desc.msgs.first()[0]), 1);
    QVERIFY(desc.msgs.first().size() >= 1 + 8 + 109);
    // Stream messages reach the window of the tracked kind 0 request once
    // the RTP session is connected.
    const char on = 1;
    QVERIFY(link.request(0x19, 25, 0, 2, 1, 0, &on, true));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("RTP->Открыто соединение c контроллером")), StateWaitMs);
    emu.command("stream 25 1 2 48656c6c6f");
    // (The switch also starts the controller's own trace frames on that
    // channel, so the message is looked for among them.)
    QTRY_VERIFY_WITH_TIMEOUT(trace.msgs.contains(QByteArray(1, 1) + streamMsg(25, 1, 2, "Hello")), StateWaitMs);
    link.close();
    QVERIFY(!link.isOpen());
}

void TstLinkEmulator::survivesKillAndRestart()
{
    LinkTimings quick(LinkTimings::quick());
    // The emulator comes back on the same port, one outside the range of
    // local ports the system hands out: the attempts made while it is away
    // cannot be connected to themselves, and no other socket gets the port.
    const quint16 port = deadPort();
    QVERIFY(port != 0);
    EmuProcess emu;
    QVERIFY(emu.start(QStringList(), false, port));
    QCOMPARE(emu.port, port);
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(port));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    emu.kill();
    QTRY_VERIFY_WITH_TIMEOUT(!link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
    // An attempt refused while it is away.
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Connection refused")), StateWaitMs);
    EmuProcess again;
    QVERIFY(again.start({}, false, port));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(UpLine), 2, StateWaitMs);
}

void TstLinkEmulator::faults_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("line");
    QTest::newRow("refused login") << QStringList{"--refuse-login"} << false
                                   << QStringLiteral("Доступ пользователя к контроллеру запрещен");
    QTest::newRow("other model") << QStringList{"--model", "Z-750"} << true
                                 << QStringLiteral("Версия устройства не поддерживается");
    QTest::newRow("other version") << QStringList{"--sw-version", "1.2.0"} << true
                                   << QStringLiteral("Версия устройства не поддерживается");
    QTest::newRow("short descriptor") << QStringList{"--descriptor-size", "100"} << true
                                      << QStringLiteral("Версия устройства не поддерживается");
    QTest::newRow("rtp ssrc 0") << QStringList{"--rtp-ssrc", "0"} << true
                                << QStringLiteral("Ошибка подключения RTP");
    QTest::newRow("empty frames") << QStringList{"--inject", "zero"} << true << UpLine;
    QTest::newRow("over-long frames") << QStringList{"--inject", "over"} << true << UpLine;
    QTest::newRow("split stream") << QStringList{"--split", "3"} << true << UpLine;
    QTest::newRow("no rtcp") << QStringList{"--no-rtcp"} << true << UpLine;
}

void TstLinkEmulator::faults()
{
    QFETCH(QStringList, args);
    QFETCH(bool, up);
    QFETCH(QString, line);
    EmuProcess emu;
    QVERIFY(emu.start(args));
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(emu.port));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(line), StateWaitMs);
    if (up) {
        QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    } else {
        QTest::qWait(1500);
        QVERIFY(!link.isConnected());
        QCOMPARE(log.count(line), 1);
    }
}

void TstLinkEmulator::silentKeepAliveReconnects()
{
    LinkTimings quick(LinkTimings::quick());
    EmuProcess emu;
    QVERIFY(emu.start({QStringLiteral("--silent"), QStringLiteral("keepalive")}));
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin w;
    // The emulator answers no keep-alive, so the connection is dropped and
    // made again.
    QVERIFY(upWithControlReply(link, w, emu.port));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(UpLine), 2, StateWaitMs);
}

void TstLinkEmulator::closedByControllerReconnects()
{
    EmuProcess emu;
    QVERIFY(emu.start());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(emu.port));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    emu.command("close");
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(UpLine), 2, StateWaitMs);
}

void TstLinkEmulator::keepAliveSchedule()
{
    // The emulator answers no keep-alive. The first connection is lost in
    // the middle of the countdown; the second one runs it out: first probe
    // after 5 s without a control message, then every 500 ms, the link
    // drops the connection right after the fifth.
    EmuProcess emu;
    QVERIFY(emu.start({QStringLiteral("--silent"), QStringLiteral("keepalive")}, true)); // with its trace
    EmuTrace trace;
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin w;
    QVERIFY(upWithControlReply(link, w, emu.port));
    QTRY_VERIFY_WITH_TIMEOUT((trace.pump(emu), trace.count(KeepAliveIn) >= 2), StateWaitMs);
    emu.command("close");
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(UpLine), 2, StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QVERIFY(link.request(0x1A, 2, 2, 0, 0, 0, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 2, StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(DownLine), 2, StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT((trace.pump(emu), trace.count(QStringLiteral("event: disconnected")) >= 2), StateWaitMs);

    // Per connection: the keep-alives received and the time of the last
    // message sent before the first of them.
    QList<QList<qint64>> probes;
    QList<qint64> lastSent;
    qint64 sent = -1;
    for (const EmuTrace::Line &l : qAsConst(trace.lines)) {
        if (l.text.startsWith(QStringLiteral("event: connected"))) {
            probes.append(QList<qint64>());
            lastSent.append(-1);
            sent = -1;
        } else if (probes.isEmpty() || l.text.startsWith(QStringLiteral("event: disconnected"))) {
            continue;
        } else if (l.text.startsWith(QStringLiteral("-> TCP"))) {
            sent = l.ms;
        } else if (l.text.startsWith(KeepAliveIn)) {
            if (probes.last().isEmpty())
                lastSent.last() = sent;
            probes.last().append(l.ms);
        }
    }
    QVERIFY(probes.size() >= 2);
    // Lost during the countdown: the test closes the connection once it has
    // seen two probes; on a busy machine one or two more may come before the
    // close does, but never the fifth, after which the link drops it itself.
    QVERIFY2(probes[0].size() >= 2 && probes[0].size() < 5, qPrintable(QString::number(probes[0].size())));
    QCOMPARE(probes[1].size(), 5); // a full countdown on the new connection
    // Lower bounds only, with room for coarse timers firing a little early.
    // The times are those of arrival at the emulator, each one late by its
    // own delay on a busy machine: one late probe makes the next gap look
    // short. So every probe is measured from the emulator's last message,
    // whose time is not shifted by that delay: the i-th probe cannot have
    // been sent before 5 s plus i times 500 ms, and arrives later still.
    for (int c = 0; c < 2; ++c) {
        QVERIFY(lastSent[c] >= 0);
        for (int i = 0; i < probes[c].size(); ++i)
            QVERIFY2(probes[c][i] - lastSent[c] >= 4500 + 450 * i,
                     qPrintable(QStringLiteral("probe %1: %2 ms").arg(i).arg(probes[c][i] - lastSent[c])));
    }
}

QTEST_GUILESS_MAIN(TstLinkEmulator)
#include "tst_linkemulator.moc"
