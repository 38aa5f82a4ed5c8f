// The link object and the remote link thread against the emulated controller
// on loopback: connect sequence, routing, failures, keep-alive and reconnect,
// open/close cycles.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "tests/harness/emuloopback.h"
#include "linktestutil.h"
#include "tests/harness/patience.h"
#include "link/tlinkmsg.h"
#include "link/tlinkthreadremote.h"
#include "source/accessmode.h"
#include "source/math/fields.h"
#include "source/termsettings.h"

using harness::EmuLoopback;

namespace {
// The controller as these tests use it: what it has no record for (the
// statistics, the stream switches, anything else) it answers with the
// request's payload or as many bytes as were asked, so that the replies'
// sizes are the requests' own and no stream of its own starts.
struct Controller : EmuLoopback
{
    Controller() { setKnob("echo", "other,stats-net,stats-port,stats-ch,stats-dec,stats-general"); }
};

const QString UpLine = QStringLiteral("Установлено соединение с контроллером Z-740");
const QString DownLine = QStringLiteral("Отключено соединение с контроллером Z-740");

quint32 be32(const QByteArray &d, int at)
{
    return quint32(quint8(d[at])) << 24 | quint32(quint8(d[at + 1])) << 16 | quint32(quint8(d[at + 2])) << 8
           | quint32(quint8(d[at + 3]));
}

QByteArray streamMsg(quint16 module, quint8 kind, quint8 index, const QByteArray &data)
{
    TLinkHeader h = {module, index, kind, quint16(data.size()), quint16(data.size())};
    return QByteArray(reinterpret_cast<const char *>(&h), 8) + data;
}

// Waits at most `ms` for a log line holding `part`, from the line `from`
// on, taking no event meanwhile: the link's replies stay in its queue.
bool lineWhileHeld(TLink &link, LogSink &log, int from, const QString &part, int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QString text;
        while (link.readMessage(text))
            log.lines.append(text);
        for (int i = from; i < log.lines.size(); ++i)
            if (log.lines.at(i).contains(part))
                return true;
        if (clock.elapsed() >= ms)
            return false;
        QThread::msleep(10);
    }
}

// The module and kind of a message as a window receives it (status byte,
// then the header); -1 for both when it is too short to hold one.
QPair<int, int> moduleKind(const QByteArray &m)
{
    if (m.size() < 1 + 8)
        return {-1, -1};
    TLinkHeader h;
    std::memcpy(&h, m.constData() + 1, 8);
    return {int(h.module), int(h.kind)};
}

// The sum of the counts of the loss lines from the line `from` on; the
// lines that do not start with `what` are added to `others`.
qint64 lossesIn(const QStringList &lines, int from, const QString &what, QStringList &others)
{
    qint64 n = 0;
    for (int i = from; i < lines.size(); ++i) {
        const QString &l = lines.at(i);
        if (!l.startsWith(QStringLiteral("Потеряно ")))
            continue;
        if (!l.startsWith(what))
            others.append(l);
        n += l.section(QStringLiteral(": "), 1).section(' ', 0, 0).toLongLong();
    }
    return n;
}

// A window that switched a stream on.
struct StreamWin
{
    int winId;
    quint16 module;
    quint8 index;
    TestWin *w;
};

// Opens the link to the fake and switches the windows' streams on, as the
// windows do; true when every switch was answered and the RTP session is
// connected (the controller answered its first report), so that stream data
// is taken. `log` is the link's log.
bool openStreams(EmuLoopback &fake, TLink &link, LogSink &log, const QList<StreamWin> &wins)
{
    for (const StreamWin &s : wins)
        link.addReceiver(s.winId, s.w);
    link.open(remoteCfg(fake.port()));
    if (!QTest::qWaitFor([&] { return link.isConnected() && fake.hasStreamPeer(); }, StateWaitMs))
        return false;
    const char on = 1;
    for (const StreamWin &s : wins)
        if (!link.request(s.winId, s.module, 0, s.index, 1, 0, &on, true))
            return false;
    for (const StreamWin &s : wins)
        if (!QTest::qWaitFor([&] { return s.w->msgs.size() == 1; }, StateWaitMs))
            return false;
    return QTest::qWaitFor([&] { return log.has(QStringLiteral("RTP->Открыто соединение c контроллером")); },
                           StateWaitMs);
}
} // namespace

class TstLinkRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultsWithoutSettings();
    void connectionTimings();
    void kindNoneStartsNothing();
    void hostFromSettings_data();
    void hostFromSettings();
    void connectSuccess();
    void headerByteOrder();
    void loginRefusedOnce();
    void loginTimeoutRetried();
    void challengeTimeoutRetried();
    void rtpParamFailureRetried();
    void incompatibleDescriptor_data();
    void incompatibleDescriptor();
    void noDescriptorInFirmwareAndServiceMode_data();
    void noDescriptorInFirmwareAndServiceMode();
    void routingFirstWindowWins();
    void streamsReachKindZeroEntry();
    void streamLossesReported();
    void gapsAtLinkDropReported();
    void keepAliveRepliesNeverRouted();
    void entriesClearedOnLinkChange();
    void requestWhileDown();
    void requestLimits();
    void linkRequestFails();
    void receiversKeptAcrossReopen();
    void reconnectAfterPeerClose();
    void keepAliveDropsSilentPeer();
    void refusedConnectRetried();
    void openCloseCycles();
    void missingLoginSettingsFailClosed_data();
    void missingLoginSettingsFailClosed();
};

void TstLinkRemote::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(Z740_SETTINGS_FILE));
    QVERIFY(TTermSettings::global().isReadable());
}

void TstLinkRemote::defaultsWithoutSettings()
{
    QObject parent;
    TLink link(&parent, ModeUser, nullptr);
    QSignalSpy run(&link, &TLink::sgRun);
    TLinkCfg cfg;
    link.getSettings(cfg);
    QCOMPARE(int(cfg.kind), 0);
    QCOMPARE(strFromField(cfg.portName, 32), QStringLiteral("----"));
    QCOMPARE(int(cfg.remote.addressing), 1);
    QCOMPARE(cfg.remote.localAddr, 0u);
    QCOMPARE(cfg.remote.controllerAddr, 0x0AFEFE0Au);
    QCOMPARE(int(cfg.remote.port), 30100);
    QCOMPARE(strFromField(cfg.remote.controllerName, 32), QStringLiteral("Z740-0000"));
    QString name, password;
    QVERIFY(TTermSettings::global().text(QStringLiteral("account/defaultName"), &name));
    QVERIFY(TTermSettings::global().text(QStringLiteral("account/defaultPassword"), &password));
    QCOMPARE(strFromField(cfg.remote.userName, 32), name);
    QCOMPARE(strFromField(cfg.remote.password, 32), password);
    QCOMPARE(int(cfg.remote.reserved1[0] | cfg.remote.reserved1[1] | cfg.remote.reserved1[2]), 0);
    QCOMPARE(int(cfg.remote.reserved2[0] | cfg.remote.reserved2[1]), 0);
    QVERIFY(!link.isOpen());
    QVERIFY(!link.isConnected());
    QVERIFY(!link.request(1, 2, 2, 0, 0, 0, nullptr, true));
    QString text;
    QVERIFY(!link.readMessage(text));
    QCOMPARE(run.count(), 0);
    // Byte layout of the record.
    const quint8 *raw = reinterpret_cast<const quint8 *>(&cfg);
    QCOMPARE(raw[33], quint8(1));                       // addressing
    QCOMPARE(raw[33 + 8], quint8(0x0A));                // controllerAddr, little-endian
    QCOMPARE(raw[33 + 11], quint8(0x0A));
    QCOMPARE(raw[33 + 12] | raw[33 + 13] << 8, 30100);  // port
}

// The timings of a remote link; the tests below that do not look at them
// make them shorter.
void TstLinkRemote::connectionTimings()
{
    const TLinkThreadRemote::Timings t = TLinkThreadRemote::timings();
    QCOMPARE(t.keepAliveFirstMs, 5000);
    QCOMPARE(t.keepAliveNextMs, 500);
    QCOMPARE(TLinkThreadRemote::KeepAliveSteps, 5);
    QCOMPARE(t.reconnectLostMs, 1000);
    QCOMPARE(t.reconnectFailedMs, 5000);
    QCOMPARE(t.replyMs, 5000);
    {
        LinkTimings quick(LinkTimings::quick());
        QCOMPARE(TLinkThreadRemote::timings().keepAliveFirstMs, 1000);
    }
    QCOMPARE(TLinkThreadRemote::timings().keepAliveFirstMs, 5000);
}

void TstLinkRemote::kindNoneStartsNothing()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    QSignalSpy run(&link, &TLink::sgRun);
    QSignalSpy conn(&link, &TLink::sgConnect);
    TLinkCfg none = remoteCfg(fake.port());
    none.kind = LinkKindNone;
    link.open(none);
    QCOMPARE(run.count(), 0);
    QCOMPARE(conn.count(), 0);
    link.open(remoteCfg(fake.port()));
    QCOMPARE(run.count(), 1);
    QVERIFY(link.isOpen());
    link.open(none);
    QVERIFY(!link.isOpen());
    QCOMPARE(run.count(), 2);
    QCOMPARE(conn.count(), 1);
    none.kind = 7;
    link.open(none);
    QVERIFY(!link.isOpen());
}

void TstLinkRemote::hostFromSettings_data()
{
    QTest::addColumn<int>("addressing");
    QTest::addColumn<quint32>("addr");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("host");
    QTest::newRow("by address") << 0 << 0x0AFEFE0Au << QByteArray("x") << "10.254.254.10";
    QTest::newRow("address 0") << 0 << 0u << QByteArray("x") << "0.0.0.0";
    QTest::newRow("by name") << 1 << 0u << QByteArray("Z740-0042") << "Z740-0042";
    QTest::newRow("name of 20") << 1 << 0u << QByteArray("ABCDEFGHIJKLMNOPQRST") << "ABCDEFGHIJKLMNOP";
    QTest::newRow("latin-1 bytes") << 1 << 0u << QByteArray("z\xE9") << QString::fromLatin1("z\xE9");
}

void TstLinkRemote::hostFromSettings()
{
    QFETCH(int, addressing);
    QFETCH(quint32, addr);
    QFETCH(QByteArray, name);
    QFETCH(QString, host);
    TLinkCfg cfg = remoteCfg(deadPort(), addr);
    cfg.remote.addressing = quint8(addressing);
    std::memset(cfg.remote.controllerName, 0, 32);
    std::memcpy(cfg.remote.controllerName, name.constData(), size_t(qMin(name.size(), 32)));
    TLinkThreadRemote t(ModeUser, cfg.remote);
    QCOMPARE(t.hostText(), host);
    QCOMPARE(t.localText(), QStringLiteral("0.0.0.0"));
}

void TstLinkRemote::connectSuccess()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    const TLinkCfg cfg = remoteCfg(fake.port());
    link.open(cfg);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(UpLine), StateWaitMs);
    QVERIFY(fake.credentialsMatched);
    QVERIFY(fake.loginOk);
    QCOMPARE(fake.loginBlocks(), 1);
    QCOMPARE(fake.descriptorRequests(), 1);
    QCOMPARE(int(fake.terminalPt()), 101);
    QVERIFY(fake.terminalSsrc() != 0);
    QVERIFY(log.has(QStringLiteral("TCP->Устанавливается соединение с контроллером 127.0.0.1[")));
    QVERIFY(log.has(QStringLiteral("TCP->Открыто соединение c контроллером")));
    // The RTP session reports to the controller's address at the TCP port,
    // naming the SSRC that was sent.
    QTRY_VERIFY_WITH_TIMEOUT(!fake.reports.isEmpty(), StateWaitMs);
    const QByteArray sr = fake.reports.first();
    QCOMPARE(sr.size(), 52);
    QCOMPARE(quint8(sr[0]), quint8(0x81));
    QCOMPARE(quint8(sr[1]), quint8(200));
    QCOMPARE(be32(sr, 4), fake.ownSsrc);
    QCOMPARE(be32(sr, 28), fake.terminalSsrc());
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("RTP->Открыто соединение c контроллером")), StateWaitMs);
    // No credential or cipher material ever reaches the log.
    QString user, password;
    TTermSettings::global().text(QStringLiteral("login/user"), &user);
    TTermSettings::global().text(QStringLiteral("login/password"), &password);
    for (const QString &l : log.lines) {
        QVERIFY2(!l.contains(user), qPrintable(l));
        QVERIFY2(!l.contains(password), qPrintable(l));
    }
    link.close();
    QVERIFY(!link.isOpen());
}

void TstLinkRemote::headerByteOrder()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    const char data[2] = {'\x11', '\x22'};
    QVERIFY(link.request(40, 5, 0, 0, 2, 256, data, false));
    QTRY_VERIFY_WITH_TIMEOUT(fake.count(5, 0) == 1, StateWaitMs);
    QByteArray wire;
    for (const QByteArray &f : fake.rawFrames)
        if (f.startsWith(QByteArray("\x00\x05", 2)))
            wire = f;
    QCOMPARE(wire, QByteArray("\x00\x05\x00\x00\x00\x02\x01\x00\x11\x22", 10));
    bool rtpSeen = false;
    for (const QByteArray &f : fake.rawFrames)
        if (f.startsWith(QByteArray("\x00\x02\x01\x00", 4)))
            rtpSeen = true;
    QVERIFY(rtpSeen);
    // Kind before index on the wire: module 17, kind 9, index 3.
    QVERIFY(link.request(40, 17, 9, 3, 1, 0, data, false));
    QTRY_VERIFY_WITH_TIMEOUT(fake.count(17, 9) == 1, StateWaitMs);
    QVERIFY(fake.rawFrames.last().startsWith(QByteArray("\x00\x11\x09\x03\x00\x01\x00\x00", 8)));
}

void TstLinkRemote::loginRefusedOnce()
{
    Controller fake;
    QVERIFY(fake.setKnob("refuse-login", "1"));
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Доступ пользователя к контроллеру запрещен")), StateWaitMs);
    QTest::qWait(1500);
    QCOMPARE(fake.loginBlocks(), 1);
    QVERIFY(!link.isConnected());
    // Reopening tries again.
    QVERIFY(fake.setKnob("refuse-login", "0"));
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(fake.loginBlocks(), 2);
}

void TstLinkRemote::loginTimeoutRetried()
{
    LinkTimings quick(LinkTimings::quick());
    Controller fake;
    QVERIFY(fake.setKnob("silent", "login"));
    QVERIFY(fake.setKnob("silent-count", "1"));
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QVERIFY(log.has(QStringLiteral("Превышено время ожидания ответа контроллера. Повтор запроса.")));
    QVERIFY(log.has(QStringLiteral("Ошибка передачи команды, ошибка=-4")));
    QVERIFY(!log.has(QStringLiteral("Ошибка команды. Повтор запроса.")));
    QCOMPARE(fake.loginBlocks(), 2);
}

void TstLinkRemote::challengeTimeoutRetried()
{
    LinkTimings quick(LinkTimings::quick());
    Controller fake;
    QVERIFY(fake.setKnob("silent", "challenge"));
    QVERIFY(fake.setKnob("silent-count", "1"));
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeService, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    const int t = log.lines.indexOf(QStringLiteral("Превышено время ожидания ответа контроллера. Повтор запроса."));
    QVERIFY(t >= 0);
    QCOMPARE(log.lines.value(t + 1), QStringLiteral("Ошибка команды. Повтор запроса."));
    // In the full service mode the failed module is named.
    QVERIFY(log.has(QStringLiteral("Ошибка передачи команды: 3 ошибка=-4")));
    QCOMPARE(fake.loginBlocks(), 2);
    QCOMPARE(fake.challengeAnswers(), 2);
}

void TstLinkRemote::rtpParamFailureRetried()
{
    Controller fake;
    QVERIFY(fake.setKnob("empty", "rtp"));
    QVERIFY(fake.setKnob("empty-count", "1"));
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    const int t = log.lines.indexOf(QStringLiteral("Ошибка установки RTP параметров"));
    QVERIFY(t >= 0);
    QCOMPARE(log.lines.value(t + 1), QStringLiteral("Ошибка подключения RTP"));
    QCOMPARE(fake.rtpRequests(), 2);
    QCOMPARE(fake.terminalSsrcs().size(), 2);
    QVERIFY(fake.terminalSsrcs()[0] != fake.terminalSsrcs()[1]);
    // The reports come from the session whose SSRC was sent last.
    QTRY_VERIFY_WITH_TIMEOUT(!fake.reports.isEmpty(), StateWaitMs);
    for (const QByteArray &r : fake.reports)
        QCOMPARE(be32(r, 28), fake.terminalSsrcs()[1]);
}

void TstLinkRemote::incompatibleDescriptor_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("model") << "Z-741" << "1.1.0" << 109
                           << QStringLiteral("Модель контроллера не поддерживается программой");
    QTest::newRow("version") << "Z-740" << "1.2.0" << 109
                             << QStringLiteral("Ошибка, версия ПО контроллера 1.2.0 не поддерживается программой с версией 1.1.0");
    QTest::newRow("short") << "Z-740" << "1.1.0" << 108 << QString();
}

void TstLinkRemote::incompatibleDescriptor()
{
    QFETCH(QString, model);
    QFETCH(QString, version);
    QFETCH(int, size);
    QFETCH(QString, reason);
    Controller fake;
    QVERIFY(fake.setKnob("model", model));
    QVERIFY(fake.setKnob("sw-version", version));
    QVERIFY(fake.setKnob("descriptor-size", QString::number(size)));
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Версия устройства не поддерживается")), StateWaitMs);
    const int at = log.lines.indexOf(QStringLiteral("Версия устройства не поддерживается"));
    if (!reason.isEmpty())
        QCOMPARE(log.lines.value(at - 1), reason);
    QVERIFY(!log.has(UpLine));
    QVERIFY(link.isConnected());
}

void TstLinkRemote::noDescriptorInFirmwareAndServiceMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("firmware") << int(ModeFirmware);
    QTest::newRow("service") << int(ModeService);
}

void TstLinkRemote::noDescriptorInFirmwareAndServiceMode()
{
    QFETCH(int, mode);
    Controller fake;
    QVERIFY(fake.setKnob("model", "nothing"));
    QVERIFY(fake.setKnob("sw-version", "9.9.9"));
    QVERIFY(fake.listen());
    TLink link(nullptr, mode, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(UpLine), StateWaitMs);
    QCOMPARE(fake.descriptorRequests(), 0);
}

void TstLinkRemote::routingFirstWindowWins()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    TestWin a, b, other;
    link.addReceiver(10, &a);
    link.addReceiver(11, &b);
    link.addReceiver(10, &other); // the first registration stays
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QVERIFY(link.request(10, 17, 3, 0, 0, 20, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.size(), 1, StateWaitMs);
    QVERIFY(link.request(11, 17, 3, 0, 0, 20, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.size(), 2, StateWaitMs);
    QTest::qWait(200);
    QCOMPARE(b.msgs.size(), 0);
    QCOMPARE(other.msgs.size(), 0);
    // Reply message: status 1, the header in memory order, the payload.
    const QByteArray m = a.msgs.first();
    QCOMPARE(m.size(), 1 + 8 + 20);
    QCOMPARE(int(m[0]), 1);
    TLinkHeader h;
    std::memcpy(&h, m.constData() + 1, 8);
    QCOMPARE(int(h.module), 17);
    QCOMPARE(int(h.kind), 3);
    QCOMPARE(int(h.replyLen), 20);
    // A module 5 reply of kind 1 does not match a kind 0 entry.
    QVERIFY(link.request(10, 5, 0, 0, 0, 4, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.size(), 3, StateWaitMs);
    fake.sendMessage(5, 1, 0, QByteArray(4, 'k'), 4);
    // One of kind 0 sent after it does match: once that one is in, the
    // first has been taken and dropped.
    fake.sendMessage(5, 0, 0, QByteArray(4, 'm'), 4);
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.size(), 4, StateWaitMs);
    QCOMPARE(moduleKind(a.msgs.last()), qMakePair(5, 0));
    QTest::qWait(300);
    QCOMPARE(a.msgs.size(), 4);
    // When the first window goes, replies for its key are dropped until the
    // second asks again.
    link.removeReceiver(10);
    fake.sendMessage(17, 3, 0, QByteArray(20, 'x'), 20);
    QTest::qWait(300);
    QCOMPARE(b.msgs.size(), 0);
    QVERIFY(link.request(11, 17, 3, 0, 0, 20, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(b.msgs.size(), 1, StateWaitMs);
    // An untracked request's reply reaches nobody.
    QVERIFY(link.request(11, 17, 4, 0, 0, 8, nullptr, false));
    QTRY_VERIFY_WITH_TIMEOUT(fake.count(17, 4) == 1, StateWaitMs);
    QTest::qWait(300);
    QCOMPARE(b.msgs.size(), 1);
}

void TstLinkRemote::streamsReachKindZeroEntry()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin trace, scope;
    QVERIFY(openStreams(fake, link, log, {{20, 25, 2, &trace}, {21, 26, 1, &scope}}));
    fake.sendRtp(streamMsg(25, 1, 2, "frame"), 1);
    fake.sendRtp(streamMsg(26, 2, 1, "samples"), 2);
    fake.sendRtp(streamMsg(25, 1, 3, "other bus"), 3);     // no entry for index 3
    fake.sendRtp(QByteArray("short"), 4);                   // shorter than a header
    fake.sendRtp(streamMsg(25, 1, 2, "wrong ssrc"), 5, 101, 0x01020304);
    fake.sendRtp(streamMsg(25, 1, 2, "wrong type"), 6, 99);
    fake.sendRtp(streamMsg(25, 1, 2, "version 1"), 7, 101, 0, 0x40);
    fake.sendRtp(streamMsg(25, 1, 2, "extension"), 8, 101, 0, 0x90);
    fake.sendRtp(streamMsg(25, 1, 2, "last"), 9);
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 3, StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(scope.msgs.size(), 2, StateWaitMs);
    QCOMPARE(trace.msgs[1], QByteArray(1, 1) + streamMsg(25, 1, 2, "frame"));
    QCOMPARE(trace.msgs[2], QByteArray(1, 1) + streamMsg(25, 1, 2, "last"));
    QCOMPARE(scope.msgs[1], QByteArray(1, 1) + streamMsg(26, 2, 1, "samples"));
    // A control message of the stream kind reaches the kind 0 entry too.
    fake.sendMessage(25, 1, 2, "tcp", 3);
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 4, StateWaitMs);
}

void TstLinkRemote::streamLossesReported()
{
    // This thread holds back its events below for as long as it takes:
    // no keep-alive of the link may run out meanwhile.
    TLinkThreadRemote::Timings patient = TLinkThreadRemote::timings();
    patient.keepAliveFirstMs = 600000;
    LinkTimings timings(patient);
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin trace;
    QVERIFY(openStreams(fake, link, log, {{20, 25, 2, &trace}}));
    quint16 seq = 1;
    fake.sendRtp(streamMsg(25, 1, 2, "first"), seq++);
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 2, StateWaitMs);

    // Datagrams longer than the channel carries.
    for (int i = 0; i < 3; ++i)
        fake.sendRtp(streamMsg(25, 1, 2, QByteArray(600, 'L')), seq++);
    fake.sendRtp(streamMsg(25, 1, 2, "after"), seq++);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Потеряно кадров трассировки: 3 (длиннее, чем пропускает канал потока)")), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 3, StateWaitMs);
    QCOMPARE(trace.msgs.last(), QByteArray(1, 1) + streamMsg(25, 1, 2, "after"));

    // Packets that never came: a gap of five in the sequence, between trace
    // frames. The long datagrams above came, so they are not among them.
    seq += 5;
    fake.sendRtp(streamMsg(25, 1, 2, "behind the gap"), seq++);
    const QString never = QStringLiteral("(не дошли до терминала)");
    QTRY_VERIFY_WITH_TIMEOUT(log.has(never), StateWaitMs);
    QCOMPARE(log.count(never), 1);
    QVERIFY(log.has(QStringLiteral("Потеряно кадров трассировки: 5 (не дошли до терминала)")));
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 4, StateWaitMs);

    // More frames than the reply queue holds while this thread takes none:
    // they go out in batches until the log tells that the queue overflowed.
    // Whatever else loses one on the way (the socket's buffer on a busy
    // machine, the channel's queue), every frame sent is taken or in
    // exactly one loss line.
    const QString full = QStringLiteral("(очередь приема переполнена)");
    const int from = log.lines.size();
    int sent = 0;
    bool overflowed = false;
    // Batches until the line comes, however long a busy machine takes.
    const QDeadlineTimer overflowBy(StateWaitMs);
    while (!overflowed && !overflowBy.hasExpired()) {
        for (int i = 0; i < 200; ++i, ++sent) {
            fake.sendRtp(streamMsg(25, 1, 2, QByteArray(500, char(sent))), seq++);
            if (i % 10 == 9)
                QThread::usleep(1000);
        }
        overflowed = lineWhileHeld(link, log, from, full, 1000);
    }
    QVERIFY2(overflowed, qPrintable(log.lines.mid(from).join('\n')));
    // A lost frame shows only when a later one comes: the last frame is
    // sent again and again until one arrives.
    const QByteArray last = QByteArray(1, 1) + streamMsg(25, 1, 2, "last");
    bool arrived = false;
    const QDeadlineTimer lastBy(StateWaitMs);
    while (!arrived && !lastBy.hasExpired()) {
        fake.sendRtp(streamMsg(25, 1, 2, "last"), seq++);
        ++sent;
        arrived = QTest::qWaitFor([&] { return trace.msgs.contains(last); }, 1000);
    }
    QVERIFY(arrived);
    QStringList others;
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size() - 4 + lossesIn(log.lines, from, QString(), others), qint64(sent),
                              StateWaitMs);
    // All of them trace frames, named as such.
    lossesIn(log.lines, from, QStringLiteral("Потеряно кадров трассировки: "), others);
    QVERIFY2(others.isEmpty(), qPrintable(others.join('\n')));
}

void TstLinkRemote::gapsAtLinkDropReported()
{
    // Frame 3 is still awaited when the link drops: it is logged as never
    // arrived before the line that the link went down.
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin trace;
    QVERIFY(openStreams(fake, link, log, {{20, 25, 2, &trace}}));
    for (quint16 seq : {1, 2, 4})
        fake.sendRtp(streamMsg(25, 1, 2, "frame"), seq);
    QTRY_COMPARE_WITH_TIMEOUT(trace.msgs.size(), 4, StateWaitMs);
    fake.dropConnection();
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
    const QString line = QStringLiteral("Потеряно кадров трассировки: 1 (не дошли до терминала)");
    QCOMPARE(log.count(line), 1);
    QVERIFY(log.lines.indexOf(line) < log.lines.indexOf(DownLine));
    QTest::qWait(3 * TLinkThread::LossQuietMs);
    QCOMPARE(log.count(line), 1);
}

void TstLinkRemote::keepAliveRepliesNeverRouted()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    TestWin w;
    link.addReceiver(30, &w);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QVERIFY(link.request(30, 0, 0, 0, 0, 0, nullptr, true));
    QTRY_VERIFY_WITH_TIMEOUT(fake.count(0, 0) >= 1, StateWaitMs);
    fake.sendMessage(0, 0, 0, "zz", 2);
    // The reply to a request made after it comes after it: once that reply
    // is in, the keep-alive reply has been taken.
    QVERIFY(link.request(30, 21, 1, 0, 0, 4, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    QCOMPARE(moduleKind(w.msgs.first()), qMakePair(21, 1));
    QTest::qWait(300);
    QCOMPARE(w.msgs.size(), 1);
}

void TstLinkRemote::entriesClearedOnLinkChange()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin w;
    link.addReceiver(30, &w);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QVERIFY(link.request(30, 21, 1, 0, 0, 10, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    fake.dropConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!link.isConnected(), StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(fake.connections, 2);
    fake.sendMessage(21, 1, 0, QByteArray(10, 'r'), 10);
    // The reply to a request made after it comes after it: once that reply
    // is in, the message for the old connection's entry has been taken.
    QVERIFY(link.request(30, 21, 2, 0, 0, 10, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 2, StateWaitMs);
    QCOMPARE(moduleKind(w.msgs.last()), qMakePair(21, 2));
    QTest::qWait(300);
    QCOMPARE(w.msgs.size(), 2);
    QVERIFY(log.has(DownLine));
}

void TstLinkRemote::requestWhileDown()
{
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin w;
    link.addReceiver(50, &w);
    link.open(remoteCfg(deadPort()));
    QVERIFY(link.isOpen());
    QVERIFY(link.request(50, 21, 1, 0, 0, 10, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    QCOMPARE(w.msgs.first(), QByteArray(1, 0));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Ошибка передачи команды, ошибка=-2")), StateWaitMs);
    // Untracked: logged, nothing to the window.
    QVERIFY(link.request(50, 21, 2, 0, 0, 10, nullptr, false));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("ошибка=-2")), 2, StateWaitMs);
    QCOMPARE(w.msgs.size(), 1);
}

void TstLinkRemote::requestLimits()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    TestWin w;
    link.addReceiver(60, &w);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QByteArray big(1600, 'b');
    // The largest message that fits one control frame goes out whole.
    QVERIFY(link.request(60, 27, 0, 0, 1450, 0, big.constData(), true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    QCOMPARE(w.msgs.first().size(), 1 + 8 + 1450);
    QVERIFY(!link.request(60, 27, 0, 0, 1451, 0, big.constData(), true));
    QVERIFY(!link.request(60, 27, 0, 0, 1529, 0, big.constData(), true));
    QVERIFY(!link.request(60, 27, 0, 0, 4, 0, nullptr, true));
    QVERIFY(link.requestLink(60, 2, 6, 0, 1528, 0, big.constData()));
    QVERIFY(!link.requestLink(60, 2, 6, 0, 1529, 0, big.constData()));
}

void TstLinkRemote::linkRequestFails()
{
    TLink link(nullptr, ModeUser, nullptr);
    TestWin w;
    link.addReceiver(70, &w);
    link.open(remoteCfg(deadPort()));
    QVERIFY(link.requestLink(70, 18, 2, 0, 0, 0, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    QCOMPARE(w.msgs.first(), QByteArray(1, 0));
    QTest::qWait(200);
    QCOMPARE(w.msgs.size(), 1);
}

void TstLinkRemote::receiversKeptAcrossReopen()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    TestWin w;
    link.addReceiver(80, &w);
    QCOMPARE(link.connectionCount(), quint32(0));
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(link.connectionCount(), quint32(1));
    // The connections are counted on across the reopen: a request of the
    // first connection is never taken for one of the second.
    link.open(remoteCfg(fake.port()));
    QVERIFY(link.connectionCount() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(link.connectionCount(), quint32(2));
    QVERIFY(link.request(80, 24, 1, 3, 0, 6, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
}

void TstLinkRemote::reconnectAfterPeerClose()
{
    LinkTimings quick(LinkTimings::quick());
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(link.connectionCount(), quint32(1));
    for (int round = 2; round <= 3; ++round) {
        fake.dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!link.isConnected(), StateWaitMs);
        QCOMPARE(link.connectionCount(), quint32(round - 1));
        QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
        // Each coming up is a connection of its own.
        QCOMPARE(link.connectionCount(), quint32(round));
        QCOMPARE(fake.connections, round);
        QCOMPARE(fake.loginBlocks(), round);
    }
    QTRY_COMPARE_WITH_TIMEOUT(log.count(UpLine), 3, StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(DownLine), 2, StateWaitMs);
    QVERIFY(log.has(QStringLiteral("TCP->Закрыто соединение c контроллером")));
    QVERIFY(log.has(QStringLiteral("RTP->Закрыто соединение с контроллером")));
}

void TstLinkRemote::keepAliveDropsSilentPeer()
{
    LinkTimings quick(LinkTimings::quick());
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    TestWin w;
    link.addReceiver(90, &w);
    link.open(remoteCfg(fake.port()));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    // Answered keep-alives hold the connection.
    QVERIFY(link.request(90, 21, 1, 0, 0, 4, nullptr, true));
    QTRY_COMPARE_WITH_TIMEOUT(w.msgs.size(), 1, StateWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(fake.keepAlives() >= 2, StateWaitMs);
    QCOMPARE(fake.connections, 1);
    QVERIFY(link.isConnected());
    // A silent controller: five keep-alives, then the connection is dropped
    // and made again.
    QVERIFY(fake.setKnob("silent", "all"));
    const int before = fake.keepAlives();
    QTRY_VERIFY_WITH_TIMEOUT(!link.isConnected(), StateWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(fake.keepAlives() - before, 5, StateWaitMs);
    QVERIFY(fake.setKnob("silent", "none"));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
    QCOMPARE(fake.connections, 2);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(DownLine), StateWaitMs);
}

void TstLinkRemote::refusedConnectRetried()
{
    LinkTimings quick(LinkTimings::quick());
    const quint16 port = deadPort();
    QVERIFY(port != 0);
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(port));
    const QString attempt = QStringLiteral("TCP->Устанавливается соединение с контроллером");
    QTRY_COMPARE_WITH_TIMEOUT(log.count(attempt), 2, StateWaitMs);
    QVERIFY(log.has(QStringLiteral("TCP->Ошибка: ")));
    QVERIFY(!log.has(QStringLiteral("Открыто")));
    Controller fake;
    QVERIFY(fake.listen(port));
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
}

void TstLinkRemote::openCloseCycles()
{
    Controller fake;
    QVERIFY(fake.listen());
    TLink link(nullptr, ModeUser, nullptr);
    for (int i = 0; i < 15; ++i) {
        link.open(remoteCfg(fake.port()));
        QVERIFY(link.isOpen());
        if (i % 3 == 1)
            QTest::qWait(30);
        if (i % 5 == 4)
            QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), StateWaitMs);
        link.close();
        QVERIFY(!link.isOpen());
        QVERIFY(!link.isConnected());
    }
    link.open(remoteCfg(deadPort()));
    link.close();
}

void TstLinkRemote::missingLoginSettingsFailClosed_data()
{
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("setting");
    QTest::newRow("user") << "user=" << "login/user";
    QTest::newRow("password") << "password=" << "login/password";
    QTest::newRow("key") << "loginKey=" << "cipher/loginKey";
    QTest::newRow("delta") << "loginDelta=" << "cipher/loginDelta";
}

void TstLinkRemote::missingLoginSettingsFailClosed()
{
    QFETCH(QString, drop);
    QFETCH(QString, setting);
    // The shipped settings without one line.
    QFile shipped(QStringLiteral(Z740_SETTINGS_FILE));
    QVERIFY(shipped.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(shipped.readAll()).split(QLatin1Char('\n'));
    const int before = lines.size();
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(drop))
            lines.removeAt(i);
    QCOMPARE(lines.size(), before - 1);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("z740-terminal.ini"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(lines.join(QLatin1Char('\n')).toUtf8());
    out.close();

    Controller fake;
    QVERIFY(fake.listen());
    TTermSettings::setGlobalPath(path);
    TLink link(nullptr, ModeUser, nullptr);
    LogSink log(&link);
    link.open(remoteCfg(fake.port()));
    TTermSettings::setGlobalPath(QStringLiteral(Z740_SETTINGS_FILE));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("\"") + setting + QStringLiteral("\"")), StateWaitMs);
    QTest::qWait(1000);
    QCOMPARE(fake.loginBlocks(), 0);
    QCOMPARE(fake.connections, 1);
    QVERIFY(!link.isConnected());
    QCOMPARE(log.count(setting), 1);
}

QTEST_GUILESS_MAIN(TstLinkRemote)
#include "tst_linkremote.moc"
