// Configuration write task against the emulated controller.
#include "tests/harness/taskport.h"

#include "emulator/temudevice.h"
#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "tests/harness/cfgpattern.h"
#include "device/wdevtaskwd.h"
#include "source/accessmode.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using harness::LogSink;
using harness::PortRequest;
using harness::replyMessage;

namespace {

const QString failText = QString::fromUtf8("Ошибка. Загрузка конфигурации прервана.");
const QString damageText = QString::fromUtf8("Запись конфигурации не завершена: контроллер содержит неполную конфигурацию, "
                                               "её необходимо записать заново.");
const QString uncheckedText = QString::fromUtf8("Проверка конфигурации не завершена: конфигурация записана в контроллер "
                                                "полностью, но не проверена.");
const QString noLinkText = QString::fromUtf8("Нет соединения с контроллером: операция не выполнена.");

} // namespace

// Each test starts a task on an emulated port, lets replies flow through harness::runTask or
// emu->run, then compares the port's request log and the collected log lines with exact values.
// Those values come from an 8137-byte image sent in 64-byte pieces and read back in 256-byte
// parts. A change to either size shifts the request numbers used across the tests.
class TstDevTaskWd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void exactTrace();
    void stampWritten();
    void oneByteMismatch();
    void fewerConfirmed();
    void confirmedCount_data();
    void confirmedCount();
    void incompatibleDescriptor();
    void firmwareModeSkipsCheck();
    void linkFailureDuringWrite();
    void refusedPiece();
    void silenceTimesOut();
    void duplicateConfirmations();
    void lateReplyAfterSuccess();
    void cancelStopsWriting();
    void cancelMidway_data();
    void cancelMidway();
    void linkDrop_data();
    void linkDrop();
    void linkDropNoticedAtOnce_data();
    void linkDropNoticedAtOnce();

private:
    WDevTaskWd *start(int mode = ModeUser);
    // The task gets this port as a raw pointer, so the port must outlive it. The tests keep that
    // order by holding the task in a local scoped pointer, which is gone before the next init()
    // replaces the port.
    QScopedPointer<harness::EmuPort> emu;
    // Passed to the task by address and changed by it: the stamp at offset 112 is written here,
    // not just into the image. init() refills it so that each test starts from the same pattern.
    TDevCfg cfg;
    LogSink *log = nullptr;
};

void TstDevTaskWd::init()
{
    emu.reset(new harness::EmuPort);
    harness::prepareForTasks(*emu);
    emu->setKnob("len-echo-on", "cfg-write");
    // The limit is set on the class, not on one task. Some tests lower it to 50, and this call
    // puts the long limit back before the next one; without it a slow run could time out there.
    WDevTask::setReplyLimit(10000);
    fillPattern(cfg, 77);
    delete log;
    log = new LogSink;
}

// The caller owns the returned task, as it is created without a parent. The log is connected after
// construction, so it can only collect lines emitted once the constructor has returned.
WDevTaskWd *TstDevTaskWd::start(int mode)
{
    WDevTaskWd *t = new WDevTaskWd(nullptr, 2, emu.data(), &cfg, mode);
    connect(t, &WDevTaskWd::sgLog, log, &LogSink::add);
    return t;
}

void TstDevTaskWd::exactTrace()
{
    QScopedPointer<WDevTaskWd> t(start());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StDescriptor));
    QCOMPARE(t->statusText(), QString::fromUtf8("Запрос идентификатора устройства"));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StWritten));
    QVERIFY(t->isDone());
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, конфигурация загружена."));
    QCOMPARE(t->closeDelay(), -1); // stays until the user closes it
    QCOMPARE(t->progressValue(), 100);

    // The counts below all follow from this size. For writing, 127 * 64 = 8128 leaves a last piece
    // of 9 bytes; for reading, 31 * 256 = 7936 leaves a last part of 201. With the descriptor
    // request that makes 1 + 128 + 32 = 161 requests.
    const QByteArray &img = t->imageBytes();
    QCOMPARE(img.size(), 8137);
    QCOMPARE(emu->log.size(), 1 + 128 + 32);
    QCOMPARE(emu->log[0].module, 2);
    QCOMPARE(emu->log[0].kind, 2);
    for (int i = 0; i < 128; ++i) {
        const PortRequest &r = emu->log[1 + i];
        const int n = i < 127 ? 64 : 9;
        QCOMPARE(r.module, 5);
        QCOMPARE(r.kind, 0);
        QCOMPARE(r.index, 0);
        QCOMPARE(r.offset16(), 64 * i);
        // The length counts the two offset bytes ahead of the data, so a full piece has 66 and the
        // last one 11. For the same reason the data is compared from byte 2 on.
        QCOMPARE(r.len, n + 2);
        QCOMPARE(r.replyLen, 0);
        QVERIFY(r.track);
        QCOMPARE(r.data.mid(2), img.mid(64 * i, n));
    }
    for (int i = 0; i < 32; ++i) {
        // The reads begin at log entry 129, after the descriptor and 128 pieces. A read carries
        // just its offset, hence length 2, and asks for the data through replyLen.
        const PortRequest &r = emu->log[129 + i];
        QCOMPARE(r.module, 5);
        QCOMPARE(r.len, 2);
        QCOMPARE(r.offset16(), 256 * i);
        QCOMPARE(r.replyLen, i < 31 ? 256 : 201);
    }
    QCOMPARE(emu->device().cfg.bytes().left(8137), img);
    QCOMPARE(log->lines, QStringList()
                             << QString::fromUtf8("Процесс загрузки конфигурации запущен.")
                             << QString::fromUtf8("Процесс загрузки конфигурации завершён.")
                             << QString::fromUtf8("Процесс проверки конфигурации запущен.")
                             << QString::fromUtf8("Проверка данных выполнена. Ошибочных 0 байтов"));

    // What was written reads back as the record it came from.
    quint8 block[CfgBlockSize];
    std::memset(block, 0, sizeof block);
    // The parser takes the record stream without the 8-byte header that opens the image.
    const QByteArray stream = img.mid(8);
    QVERIFY(TCfgImage::parse(stream, block, nullptr));
    QCOMPARE(std::memcmp(block, cfg.data() + CfgBlockOffset, 12), 0);
    // The block starts at CfgBlockOffset of the configuration, so an offset into the configuration
    // must be reduced by that amount before it indexes the block.
    QCOMPARE(std::memcmp(block + 6685 - CfgBlockOffset, cfg.data() + 6685, 512), 0);
}

void TstDevTaskWd::stampWritten()
{
    // The stamp holds whole seconds, so it can lie almost a second before the moment it was taken.
    // Without this slack a start at 12:00:00.900, stamped 12:00:00, would seem to precede the
    // test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QScopedPointer<WDevTaskWd> t(start());
    const quint8 *s = cfg.data() + 112;
    // The two-byte fields are little-endian: the format 257 is stored as the bytes 1, 1, and the
    // year in s[4] and s[5] is put together the same way.
    QCOMPARE(int(s[0] | (s[1] << 8)), 257);
    QCOMPARE(int(s[2]), 0);
    const QDateTime stamped(QDate(s[4] | (s[5] << 8), s[6], s[7]), QTime(s[8], s[9], s[10]));
    QVERIFY(stamped >= before.addSecs(-1));
    QVERIFY(stamped <= QDateTime::currentDateTime().addSecs(1));
    // The stamp is the data of the first record, so it sits after the 8-byte image header and a
    // 12-byte record header, at 8 + 12 = 20. Equality here shows that the image was built after
    // the stamp was set.
    QCOMPARE(t->imageBytes().mid(20, 12), QByteArray(reinterpret_cast<const char *>(s), 12));
}

void TstDevTaskWd::oneByteMismatch()
{
    QVERIFY(emu->setKnob("flip-at", "4321"));
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    QVERIFY(!t->isDone());
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(t->closeDelay(), -1); // stays until the user closes it
    // The check's result, then what the controller now holds.
    QCOMPARE(log->lines.at(log->lines.size() - 2), QString::fromUtf8("Проверка данных выполнена. Ошибочных 1 байтов"));
    QCOMPARE(log->lines.last(), damageText);
    // All 161 requests go out although byte 4321 differs: the read-back runs to the end and counts
    // the wrong bytes, and the task fails on the total.
    QCOMPARE(emu->log.size(), 161);
}

void TstDevTaskWd::fewerConfirmed()
{
    QVERIFY(emu->setKnob("write-max", "32"));
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    // Requests to module 5 are the pieces followed by the read-backs; the descriptor request went
    // to module 2 and is left out, so w[0] is the first piece.
    const QVector<PortRequest> w = emu->of(5);
    // 64 sent at 0, 32 confirmed: the next piece is at 32 and fills the block.
    QCOMPARE(w[0].offset16(), 0);
    QCOMPARE(w[0].len, 66);
    QCOMPARE(w[1].offset16(), 32);
    QCOMPARE(w[1].len, 34);
    QCOMPARE(w[2].offset16(), 64);
    QCOMPARE(w[2].len, 66);
    QCOMPARE(emu->device().cfg.bytes().left(8137), t->imageBytes());
}

void TstDevTaskWd::confirmedCount_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("one more than sent") << 1;
    QTest::newRow("far more than sent") << 1000;
    QTest::newRow("none (len 2)") << -2;
    QTest::newRow("len 1") << -1;
}

void TstDevTaskWd::confirmedCount()
{
    QFETCH(int, extra);
    QVERIFY(emu->setKnob("len-echo", QString::number(extra)));
    if (extra < 0)
        QVERIFY(emu->setKnob("write-max", "0"));
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    // A confirmed count the task can't use ends it at the first reply. Taking more than was sent
    // would move the offset past bytes that never went out, and taking none would leave it on the
    // same piece.
    QCOMPARE(emu->of(5).size(), 1); // no second piece
}

void TstDevTaskWd::incompatibleDescriptor()
{
    QVERIFY(emu->setKnob("sw-version", "2.1.0"));
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    // The single request is the descriptor, so an unsuitable version is turned down before a byte
    // of the controller's configuration is touched.
    QCOMPARE(emu->log.size(), 1);
}

// Uses the same version that makes incompatibleDescriptor() fail in user mode; here the write has
// to run to its end.
void TstDevTaskWd::firmwareModeSkipsCheck()
{
    QVERIFY(emu->setKnob("sw-version", "2.1.0"));
    QScopedPointer<WDevTaskWd> t(start(ModeFirmware));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    // The model text of the status line is the built-in one.
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, конфигурация загружена."));
}

void TstDevTaskWd::linkFailureDuringWrite()
{
    emu->failAt = 40;
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    // Requests are numbered from 0, so the failing one, number 40, is the 41st and last in the
    // log: the task neither repeats it nor goes on to the next.
    QCOMPARE(emu->log.size(), 41);
}

void TstDevTaskWd::refusedPiece()
{
    emu->refuseAfter = 10;
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    QCOMPARE(t->statusText(), failText);
}

void TstDevTaskWd::silenceTimesOut()
{
    WDevTask::setReplyLimit(50);
    emu->loseAt = 20;
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    QCOMPARE(log->lines.at(log->lines.size() - 2), QString::fromUtf8("Нет ответа от контроллера."));
    QCOMPARE(log->lines.last(), damageText); // 19 pieces had gone out
    // The descriptor and 20 pieces went out, numbers 0 to 20. The unanswered one isn't sent again
    // once the limit has passed.
    QCOMPARE(emu->log.size(), 21);
}

void TstDevTaskWd::duplicateConfirmations()
{
    // Every confirmation arrives twice; the copy comes while no request is
    // outstanding (the 1 ms step) and is ignored: each piece counts once.
    QVERIFY(emu->setKnob("duplicate", "all"));
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    // The read-back replies are duplicated as well; whatever the outcome,
    // success only with the memory equal to the image.
    if (t->isDone())
        QCOMPARE(emu->device().cfg.bytes().left(8137), t->imageBytes());
    const QVector<PortRequest> w = emu->of(5);
    // A copy counted as a second confirmation would put w[1] at 128 instead of 64. The bound on
    // w.size() keeps the loop in range if the task ended early.
    for (int i = 0; i < 128 && i < w.size(); ++i)
        QCOMPARE(w[i].offset16(), 64 * i);
}

void TstDevTaskWd::lateReplyAfterSuccess()
{
    QScopedPointer<WDevTaskWd> t(start());
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    // A well-formed confirmation of a full piece, 66 = 2 + 64, followed by a one-byte message too
    // short for a header. Neither may move a finished task out of its done state.
    QByteArray m = replyMessage(5, 0, 0, 66, 0, QByteArray());
    t->readData(m);
    QByteArray f(1, '\0');
    t->readData(f);
    QVERIFY(t->isDone());
}

void TstDevTaskWd::cancelStopsWriting()
{
    QScopedPointer<WDevTaskWd> t(start());
    // Descriptor and three pieces, then the main window closes the window.
    for (int i = 0; i < 4 && !emu->held.isEmpty(); ++i) {
        QByteArray m = emu->held.takeFirst().msg;
        t->readData(m);
        // Replies are handed over one by one here instead of through runTask(), so the event loop
        // has to run between them for the task's timed step to send the next request.
        QTest::qWait(5);
    }
    t->detach();
    // Counted after detach(), so the comparison below shows that no step still pending at that
    // moment sends another piece.
    const int sent = emu->log.size();
    QTest::qWait(20);
    emu->held.clear();
    QCOMPARE(emu->log.size(), sent);
    QVERIFY(emu->removes >= 1);
}

void TstDevTaskWd::cancelMidway_data()
{
    // Requests: the descriptor, 128 pieces (1-128), 32 reads (129-160).
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("line");
    QTest::newRow("a piece unanswered") << 20 << int(WDevTaskWd::StWriting) << damageText;
    QTest::newRow("the last piece unanswered") << 128 << int(WDevTaskWd::StWriting) << damageText;
    QTest::newRow("the first read-back unanswered") << 129 << int(WDevTaskWd::StVerifying) << uncheckedText;
    QTest::newRow("a read-back midway unanswered") << 150 << int(WDevTaskWd::StVerifying) << uncheckedText;
}

void TstDevTaskWd::cancelMidway()
{
    // One reply never comes: the task waits there, and the user closes it.
    QFETCH(int, lost);
    QFETCH(int, state);
    QFETCH(QString, line);
    emu->loseAt = lost;
    QScopedPointer<WDevTaskWd> t(start());
    // The log grows past `lost` as soon as the request with that number is sent. For 20 this means
    // 21 entries, with the task waiting for a reply that won't come.
    QVERIFY(emu->run([&] { return emu->log.size() > lost; }));
    QCOMPARE(int(t->state()), state);
    QVERIFY(!t->isFinished());
    if (state == WDevTaskWd::StVerifying)
        QVERIFY(log->lines.contains(QString::fromUtf8("Процесс загрузки конфигурации завершён.")));
    // What the main window logs for a window closed now.
    QCOMPARE(t->closeDamage(), line);
    t->detach();
}

void TstDevTaskWd::linkDrop_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("before the first piece") << -1;
    QTest::newRow("midway through the write") << 58;
}

void TstDevTaskWd::linkDrop()
{
    // The link goes down: the next request finds no link. One line says what
    // happened: nothing done, or what the controller holds now.
    QFETCH(int, percent);
    QScopedPointer<WDevTaskWd> t(start());
    if (percent >= 0)
        QVERIFY(emu->run([&] { return t->progressValue() >= percent; }));
    // Sets the flag alone, so the task isn't told and finds out when it next sends.
    // linkDropNoticedAtOnce() calls setConnected() instead, which does notify the task.
    emu->connected = false;
    QVERIFY(harness::runTask(*emu, t.data()));
    // Delivers calls still queued for the task, so that a second log line arriving late would show
    // up in the comparison below.
    QCoreApplication::sendPostedEvents(t.data(), QEvent::MetaCall);
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    QStringList expected;
    if (percent >= 0)
        expected << QString::fromUtf8("Процесс загрузки конфигурации запущен.") << damageText;
    else
        expected << noLinkText;
    QCOMPARE(log->lines, expected);
}

void TstDevTaskWd::linkDropNoticedAtOnce_data()
{
    // Requests: the descriptor (0), 128 pieces (1-128), 32 reads (129-160).
    // The link goes down once request `at` has gone out: with its reply lost
    // (the link forgets what it holds when it goes down), or with the reply
    // taken and the next request not yet sent.
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<QString>("line");
    QTest::newRow("awaiting the descriptor") << 0 << true << noLinkText;
    QTest::newRow("awaiting a piece") << 20 << true << damageText;
    QTest::newRow("between two pieces") << 20 << false << damageText;
    QTest::newRow("awaiting the last piece") << 128 << true << damageText;
    // Same request as the row above, other outcome: once the last piece is confirmed the
    // controller holds the whole configuration, so the line changes from incomplete to unchecked.
    QTest::newRow("every piece confirmed, read-back not started") << 128 << false << uncheckedText;
    QTest::newRow("awaiting a read-back") << 150 << true << uncheckedText;
}

void TstDevTaskWd::linkDropNoticedAtOnce()
{
    // The task hears of the link going down and ends there and then, with
    // the one line that is true; the link coming back at once changes
    // nothing, and no reply time limit runs out afterwards.
    QFETCH(int, at);
    QFETCH(bool, lost);
    QFETCH(QString, line);
    WDevTask::setReplyLimit(50);
    if (lost)
        emu->loseAt = at;
    QScopedPointer<WDevTaskWd> t(start());
    QVERIFY(emu->run([&] { return emu->log.size() > at; }));
    QVERIFY(!t->isFinished());
    // Taken before the link drops, so that the comparisons below allow exactly one added line,
    // whatever the task had logged up to then.
    const QStringList before = log->lines;
    const int sent = emu->log.size();
    QSignalSpy ended(t.data(), &WDevTask::sgEnded);

    emu->setConnected(false);
    // Checked with no event loop turn after setConnected(), so the task must have ended inside
    // that call.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(t->state(), quint8(WDevTaskWd::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(t->buttonText(), QString::fromUtf8("Закрыть"));
    QCOMPARE(log->lines, before + QStringList(line));
    QCOMPARE(t->closeDamage(), QString()); // closing it now logs nothing more

    emu->setConnected(true);
    // Outlasts the reply limit of 50 set above, so a limit timer left running would fire here and
    // add its line or a second end signal.
    QTest::qWait(150);
    QCoreApplication::sendPostedEvents(t.data(), QEvent::MetaCall);
    QCOMPARE(log->lines, before + QStringList(line));
    QVERIFY(!log->lines.contains(QString::fromUtf8("Нет ответа от контроллера.")));
    QCOMPARE(emu->log.size(), sent);
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(TstDevTaskWd)
#include "tst_devtaskwd.moc"
