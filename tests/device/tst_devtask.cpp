// Device task window base: the reply dispatcher, progress, reply time limit,
// ending and closing.
#include "tests/harness/gapcheck.h"
#include "tests/harness/patience.h"
#include "tests/harness/taskport.h"

#include "device/wdevtask.h"
#include "link/tlink.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using harness::LogSink;
using harness::replyMessage;

namespace {

// A task that does nothing of its own but write down what the base class calls. An entry in calls
// names the handler and its arguments, so a test can compare the whole sequence, order included.
// The handlers answer with result; false stands for a task that refuses the reply.
class ProbeTask : public WDevTask
{
public:
    QStringList calls;
    bool result = true;

    // The number 7 is what the task is registered under at the link and what its close signal
    // carries; the tests look for it in both places.
    explicit ProbeTask(TLinkPort *link) : WDevTask(nullptr, 7, link, ModeUser) {}

    // Puts one request on its way, so that the next reply is expected and not taken for a stray
    // one. It passes on the verdict of send: false when the link refuses, after the end and after
    // detach.
    bool arm()
    {
        const char off[2] = {0, 0};
        return send(5, 0, 0, 2, 8, off);
    }
    void total(quint32 n) { setTotal(n); }
    void done(quint32 n) { addDone(n); }
    // Ends the task as a success. The delay of 50 counts only if closes is set; otherwise the
    // window stays open.
    void end() { finish("ok", 50); }
    // This name hides the show() of the widget, so a test that wants the window on screen calls
    // setVisible(true).
    void show(const QString &text) { setStatus(text); }
    bool closes = false;
    QString damage;

protected:
    bool onDescriptor(const quint8 *d) override
    {
        // The first three bytes are enough to see that the pointer is at the start of the
        // descriptor: A, B, C is logged as 414243.
        calls << "desc:" + QByteArray(reinterpret_cast<const char *>(d), 3).toHex();
        return result;
    }
    bool onWritten(quint16 n) override
    {
        // The number is the count of data bytes written, already without the two offset bytes of
        // the request.
        calls << QString("written:%1").arg(n);
        return result;
    }
    bool onData(QByteArray &p) override
    {
        // The payload is logged as it arrives here, so the entry also shows whether it was cut to
        // the stated reply length.
        calls << "data:" + p.toHex();
        return result;
    }
    bool onFlashMode() override
    {
        calls << "flashmode";
        return result;
    }
    bool onFlashReply(quint16 len, QByteArray &p) override
    {
        calls << QString("flash:%1:").arg(len) + p.toHex();
        return result;
    }
    void onFail() override
    {
        calls << "fail";
        // The delay of 5000 is passed on purpose to see it ignored: a failed task reports a close
        // delay of -1.
        finish("failed", 5000);
    }
    // An empty text means there is no damage to report, and the failure adds no line to the log.
    QString damageText() const override { return damage; }
    bool closesWhenDone() const override { return closes; }
};

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

} // namespace

class TstDevTask : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dispatch_data();
    void dispatch();
    void notArmedIgnored();
    void lateReplyAfterEndIgnored();
    void progress_data();
    void progress();
    void replyTimeLimit();
    void refusedRequest();
    void detachUnregisters();
    void cancelButton();
    void closeTimer();
    void endedWindowStays();
    void damageLogged();
    void noLinkFailsAtOnce();
    void quickReturnEndsTask_data();
    void quickReturnEndsTask();
    void linkUpKeepsTaskOpenedWhileDown();
    void longStatusWidens();
    void layout();

private:
    // The tasks are local to the test functions and are gone before init replaces the port, so a
    // task never outlives the link it is registered at.
    QScopedPointer<harness::EmuPort> emu;
};

void TstDevTask::init()
{
    emu.reset(new harness::EmuPort);
    harness::prepareForTasks(*emu);
    // The limit is static and shared by all tasks. replyTimeLimit lowers it to 30, so it is set
    // back before each test; otherwise later tests could time out.
    WDevTask::setReplyLimit(10000);
}

void TstDevTask::dispatch_data()
{
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("calls");

    // 1 + 1 + 107 = 109 bytes, the size of a full descriptor. The different first bytes make a
    // shifted start visible.
    const QByteArray desc109 = QByteArray(1, 'A') + QByteArray(1, 'B') + QByteArray(107, 'C');
    // The third argument of replyMessage is the same in all rows, as the choice of handler does
    // not depend on it here. len is the length of the request, replyLen the length the reply
    // claims for its payload.
    auto msg = [](int module, int kind, int len, int replyLen, const QByteArray &payload) {
        return replyMessage(module, kind, 0x5A, len, replyLen, payload);
    };
    const QStringList fail("fail");

    // The first byte is the status. An empty message and status 2 lead to no call at all, status 0
    // is a failure whatever follows it, and status 1 with so few bytes behind it fails as well.
    QTest::newRow("empty") << QByteArray() << true << QStringList();
    QTest::newRow("status 0") << hex("00") << true << fail;
    QTest::newRow("status 0 with bytes") << hex("00aabb") << true << fail;
    QTest::newRow("status 2") << hex("02") << true << QStringList();
    QTest::newRow("status 1, 5 bytes") << hex("010500000002") << true << fail;
    QTest::newRow("status 1, 7 bytes") << hex("01050000000200") << true << fail;
    QTest::newRow("descriptor 109") << msg(2, 2, 0, 109, desc109) << true << QStringList("desc:414243");
    // A longer descriptor is accepted and a shorter one is not. What counts is the stated length:
    // 109 bytes sent with a length of 108 fail two rows below.
    QTest::newRow("descriptor 110") << msg(2, 2, 0, 110, desc109 + "D") << true << QStringList("desc:414243");
    QTest::newRow("descriptor 108") << msg(2, 2, 0, 108, desc109.left(108)) << true << fail;
    QTest::newRow("descriptor cut to 108") << msg(2, 2, 0, 108, desc109) << true << fail;
    QTest::newRow("descriptor refused") << msg(2, 2, 0, 109, desc109) << false
                                        << (QStringList("desc:414243") << "fail");
    QTest::newRow("module 2 kind 1") << msg(2, 1, 0, 109, desc109) << true << fail;
    // The reply claims 5 bytes and brings 4, so nothing is handed on. The opposite case is
    // harmless: the surplus is cut off and the handler sees just the stated length.
    QTest::newRow("reply length past payload") << msg(5, 0, 2, 5, hex("01020304")) << true << fail;
    QTest::newRow("payload cut") << msg(5, 0, 2, 2, hex("01020304")) << true << QStringList("data:0102");
    QTest::newRow("read") << msg(5, 0, 2, 4, hex("01020304")) << true << QStringList("data:01020304");
    QTest::newRow("read refused") << msg(5, 0, 2, 4, hex("01020304")) << false
                                  << (QStringList("data:01020304") << "fail");
    QTest::newRow("module 5 kind 1") << msg(5, 1, 2, 4, hex("01020304")) << true << fail;
    // A request length of 2 is the offset alone, so nothing was written, and with no reply bytes
    // nothing was read either. A reply that confirms nothing is a failure.
    QTest::newRow("module 5 kind 0, len 2, no reply") << msg(5, 0, 2, 0, QByteArray()) << true << fail;
    QTest::newRow("module 5 kind 0, len 0, no reply") << msg(5, 0, 0, 0, QByteArray()) << true << fail;
    // The written count is the request length less the two offset bytes: 66 - 2 = 64.
    QTest::newRow("write confirmed") << msg(5, 0, 66, 0, QByteArray()) << true << QStringList("written:64");
    QTest::newRow("write of 1") << msg(5, 0, 3, 0, QByteArray()) << true << QStringList("written:1");
    QTest::newRow("write refused") << msg(5, 0, 66, 0, QByteArray()) << false
                                   << (QStringList("written:64") << "fail");
    // One exchange can write and read. The write is confirmed first, 6 - 2 = 4 bytes, then the
    // data follow, cut to 2. If the write is refused the data are not delivered.
    QTest::newRow("write and read") << msg(5, 0, 6, 2, hex("aabbcc")) << true
                                    << (QStringList("written:4") << "data:aabb");
    QTest::newRow("write refused, no read") << msg(5, 0, 6, 2, hex("aabb")) << false
                                            << (QStringList("written:4") << "fail");
    QTest::newRow("flash mode") << msg(4, 0, 1, 0, QByteArray()) << true << QStringList("flashmode");
    QTest::newRow("flash mode refused") << msg(4, 0, 1, 0, QByteArray()) << false
                                        << (QStringList("flashmode") << "fail");
    // For flash replies the request length is passed on unchanged, 132 here, with nothing taken
    // off. An empty payload is a valid answer.
    QTest::newRow("flash reply") << msg(4, 1, 132, 2, hex("0102ff")) << true << QStringList("flash:132:0102");
    QTest::newRow("flash reply empty") << msg(4, 1, 4, 0, QByteArray()) << true << QStringList("flash:4:");
    QTest::newRow("flash kind 2") << msg(4, 2, 4, 0, QByteArray()) << true << fail;
    QTest::newRow("module 3") << msg(3, 0, 0, 0, QByteArray()) << true << fail;
    QTest::newRow("module 0") << msg(0, 0, 0, 0, QByteArray()) << true << fail;
    // The module number is wider than a byte. Cut to its low byte, 261 would become 5 and pass for
    // a read.
    QTest::newRow("module 261 (5 + 256)") << msg(261, 0, 2, 1, hex("01")) << true << fail;
}

void TstDevTask::dispatch()
{
    QFETCH(QByteArray, msg);
    QFETCH(bool, result);
    QFETCH(QStringList, calls);
    ProbeTask t(emu.data());
    t.result = result;
    // Without an outstanding request the message would be ignored and each row would end with an
    // empty list.
    QVERIFY(t.arm());
    t.readData(msg);
    QCOMPARE(t.calls, calls);
    if (calls.contains("fail")) {
        QVERIFY(t.isFinished());
        QCOMPARE(t.statusText(), QString("failed"));
        QCOMPARE(t.buttonText(), QString::fromUtf8("Закрыть"));
        QCOMPARE(t.closeDelay(), -1); // a failed task stays until the user closes it
    }
}

void TstDevTask::notArmedIgnored()
{
    // No request outstanding: a stray reply (duplicate, late) does nothing.
    ProbeTask t(emu.data());
    QByteArray m = replyMessage(5, 0, 0, 66, 0, QByteArray());
    t.readData(m);
    QByteArray f = hex("00");
    t.readData(f);
    QVERIFY(t.calls.isEmpty());
    QVERIFY(!t.isFinished());

    // One reply per request: the second copy of a reply is ignored.
    QVERIFY(t.arm());
    QByteArray a = replyMessage(5, 0, 0, 66, 0, QByteArray());
    // The copy is made before the first delivery, since readData may change the array it is given.
    // The second delivery is then a true duplicate.
    QByteArray b = a;
    t.readData(a);
    t.readData(b);
    QCOMPARE(t.calls, QStringList("written:64"));
}

void TstDevTask::lateReplyAfterEndIgnored()
{
    ProbeTask t(emu.data());
    QVERIFY(t.arm());
    // The request is still open when the task ends, so the reply below is one that the link really
    // could deliver.
    t.end();
    QByteArray m = replyMessage(5, 0, 0, 2, 1, hex("01"));
    t.readData(m);
    QVERIFY(t.calls.isEmpty());
    QCOMPARE(t.statusText(), QString("ok"));
    QVERIFY(!t.arm()); // nothing goes out after the end
}

void TstDevTask::progress_data()
{
    QTest::addColumn<quint32>("total");
    QTest::addColumn<QList<quint32>>("steps");
    QTest::addColumn<int>("value");
    // A total of 0 leaves the bar where it is, as there is nothing to divide by.
    QTest::newRow("total 0 unchanged") << 0u << (QList<quint32>() << 5 << 7) << 0;
    QTest::newRow("one third truncated") << 3u << (QList<quint32>() << 1) << 33;
    QTest::newRow("two thirds truncated") << 3u << (QList<quint32>() << 1 << 1) << 66;
    QTest::newRow("full") << 8137u << (QList<quint32>() << 8000 << 137) << 100;
    QTest::newRow("64 of 8137") << 8137u << (QList<quint32>() << 64) << 0;
    // The percentage is cut and not rounded: 64 * 100 / 8137 is 0.79 and shows 0, while 82 * 100 /
    // 8137 is 1.01 and shows 1.
    QTest::newRow("82 of 8137") << 8137u << (QList<quint32>() << 82) << 1;
    // One short of the total must show 99; 100 is kept for a finished count.
    QTest::newRow("large counts") << 16777216u << (QList<quint32>() << 16777215u) << 99;
}

void TstDevTask::progress()
{
    QFETCH(quint32, total);
    QFETCH(QList<quint32>, steps);
    QFETCH(int, value);
    ProbeTask t(emu.data());
    // The bar is brought to 50 first, so that the zero after the second total proves that a new
    // total also clears the count done so far.
    t.total(1000);
    t.done(500);
    QCOMPARE(t.progressValue(), 50);
    t.total(total);
    QCOMPARE(t.progressValue(), 0);
    for (quint32 s : steps)
        t.done(s);
    QCOMPARE(t.progressValue(), value);
}

void TstDevTask::replyTimeLimit()
{
    // Set before the request goes out, so that this short limit applies to it. Nothing answers the
    // request, since the test never runs the emulator.
    WDevTask::setReplyLimit(30);
    ProbeTask t(emu.data());
    LogSink log;
    connect(&t, &ProbeTask::sgLog, &log, &LogSink::add);
    QVERIFY(t.arm());
    QTRY_VERIFY_WITH_TIMEOUT(t.isFinished(), StateWaitMs);
    QCOMPARE(t.calls, QStringList("fail"));
    QCOMPARE(log.lines, QStringList(QString::fromUtf8("Нет ответа от контроллера.")));
    // The reply that comes after all is ignored.
    QByteArray m = replyMessage(5, 0, 0, 2, 1, hex("01"));
    t.readData(m);
    QCOMPARE(t.calls, QStringList("fail"));
}

void TstDevTask::refusedRequest()
{
    emu->accept = false;
    ProbeTask t(emu.data());
    QVERIFY(!t.arm());
    // A refused request is no failure in itself: the handler is not called, and the task stays
    // usable. As nothing is outstanding, the reply sent next is ignored.
    QVERIFY(!t.isFinished()); // the caller decides
    QByteArray m = replyMessage(5, 0, 0, 2, 1, hex("01"));
    t.readData(m);
    QVERIFY(t.calls.isEmpty());
}

void TstDevTask::detachUnregisters()
{
    ProbeTask t(emu.data());
    QCOMPARE(emu->receiverCount(), 1);
    // The constructor has registered the task under its number, with no call by the test.
    QVERIFY(emu->receiver(7) == &t);
    QVERIFY(t.arm());
    // Detaching with a request open takes the task off the link and drops the request, so even a
    // reply handed over directly has no effect.
    t.detach();
    QCOMPARE(emu->receiverCount(), 0);
    QVERIFY(!t.arm());
    QByteArray m = replyMessage(5, 0, 0, 2, 1, hex("01"));
    t.readData(m);
    QVERIFY(t.calls.isEmpty());
}

void TstDevTask::cancelButton()
{
    ProbeTask t(emu.data());
    QSignalSpy spy(&t, &ProbeTask::sgClose);
    QVERIFY(t.arm());
    QPushButton *b = t.findChild<QPushButton *>();
    QVERIFY(b);
    QCOMPARE(b->text(), QString::fromUtf8("Отменить"));
    b->click();
    QCOMPARE(spy.count(), 1);
    // The signal carries the number of the window and not a pointer, so the receiver can find out
    // which task asks to be closed.
    QCOMPARE(spy.at(0).at(0).toInt(), 7);
}

void TstDevTask::closeTimer()
{
    // A task whose result is taken on closing closes by itself after a success.
    ProbeTask t(emu.data());
    // Has to be set before the end, when the task decides whether the timer is started.
    t.closes = true;
    QSignalSpy spy(&t, &ProbeTask::sgClose);
    t.end();
    QCOMPARE(t.buttonText(), QString::fromUtf8("Закрыть"));
    QCOMPARE(t.closeDelay(), 50);
    QVERIFY(spy.wait(StateWaitMs));
    QCOMPARE(spy.count(), 1);
}

void TstDevTask::endedWindowStays()
{
    // Ended tasks stay for the user to read: any task after a failure, and a
    // task that hands nothing over after a success.
    for (bool closes : {false, true}) {
        ProbeTask failed(emu.data());
        failed.closes = closes;
        QVERIFY(failed.arm());
        // The length is given because a plain C string would stop at once and make an empty
        // message, which leads to no call and so to no failure.
        QByteArray msg("\0", 1);
        failed.readData(msg);
        QVERIFY(failed.isFinished());
        QCOMPARE(failed.closeDelay(), -1);
    }
    ProbeTask done(emu.data());
    done.end();
    QVERIFY(done.isFinished());
    // closes is false by default, so the delay of 50 given by end() is not used after this
    // success.
    QCOMPARE(done.closeDelay(), -1);
    QCOMPARE(done.buttonText(), QString::fromUtf8("Закрыть"));
}

void TstDevTask::damageLogged()
{
    // The same failure is run with and without a damage text. The failure handler is called either
    // way; the text decides only whether one line is logged.
    for (const QString &damage : {QString(), QStringLiteral("incomplete")}) {
        ProbeTask t(emu.data());
        t.damage = damage;
        QSignalSpy log(&t, &ProbeTask::sgLog);
        QVERIFY(t.arm());
        QByteArray msg("\0", 1);
        t.readData(msg);
        QCOMPARE(t.calls, QStringList() << "fail");
        QCOMPARE(log.count(), damage.isEmpty() ? 0 : 1);
        if (!damage.isEmpty())
            QCOMPARE(log.at(0).at(0).toString(), damage);
    }
}

void TstDevTask::noLinkFailsAtOnce()
{
    TLink link(nullptr, ModeUser, nullptr); // no settings: no link at all
    QVERIFY(!link.isConnected());
    ProbeTask t(&link);
    QSignalSpy log(&t, &ProbeTask::sgLog);
    QVERIFY(!t.arm());
    // The second attempt fails like the first but must not add a second line.
    QVERIFY(!t.arm());
    // The line comes after the constructor has returned, once.
    QCOMPARE(log.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), 1, StateWaitMs);
    QCOMPARE(log.at(0).at(0).toString(), QString::fromUtf8("Нет соединения с контроллером: операция не выполнена."));
    // Gives the event loop time to deliver a further line, if one were queued; without the wait
    // the count would be read too early to show it.
    QTest::qWait(20);
    QCOMPARE(log.count(), 1);
}

void TstDevTask::quickReturnEndsTask_data()
{
    QTest::addColumn<bool>("sentBefore"); // the request went out before the drop
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QStringList>("lines"); // empty: the task goes on
    const QString lost = QString::fromUtf8("Соединение с контроллером прерывалось: операция не выполнена.");
    QTest::newRow("request forgotten") << true << QString() << QStringList(lost);
    // When the task has its own text for the damage, it takes the place of the general line, so
    // the log holds one line and not both.
    QTest::newRow("controller changed") << true << QString("incomplete") << QStringList("incomplete");
    QTest::newRow("request sent after the return") << false << QString() << QStringList();
}

void TstDevTask::quickReturnEndsTask()
{
    // The link drops and is back before the window hears of either change:
    // a request sent before the drop is forgotten by the link, and the task
    // ends at the first notice with one true line instead of waiting for the
    // reply time limit. A request sent on the new connection is answered.
    QFETCH(bool, sentBefore);
    QFETCH(QString, damage);
    QFETCH(QStringList, lines);
    ProbeTask t(emu.data());
    t.damage = damage;
    LogSink log;
    connect(&t, &ProbeTask::sgLog, &log, &LogSink::add);
    if (sentBefore) {
        QVERIFY(t.arm());
        // The drop and the return happen in one step while the request is open, so it belongs to a
        // connection that is gone.
        emu->bounce();
    } else {
        // Up again unheard, and the request goes out on the new connection.
        emu->connected = false;
        // The fields are changed directly, so the task gets no notice. The count has to go up
        // before the request is sent, because that is how the request belongs to the new
        // connection.
        ++emu->connections;
        emu->connected = true;
        QVERIFY(t.arm());
        // Stand for the late notices of the drop and of the return, both arriving with the link
        // already up. Neither may end a task whose request is still valid.
        emu->setConnected(true);
        emu->setConnected(true);
    }
    QCOMPARE(t.isFinished(), !lines.isEmpty());
    QCOMPARE(log.lines, lines);
    if (lines.isEmpty()) {
        // The answer on the new connection reaches the task.
        QVERIFY(emu->run([&t] { return !t.calls.isEmpty(); }));
        // The request was a read, so its answer must come as data; a failure entry would also end
        // the wait above.
        QVERIFY2(t.calls.value(0).startsWith("data:"), qPrintable(t.calls.join(' ')));
        QVERIFY(!t.isFinished());
    } else {
        QCOMPARE(t.calls, QStringList("fail"));
    }
}

void TstDevTask::linkUpKeepsTaskOpenedWhileDown()
{
    // A task opened while the link is down that has sent nothing yet (the
    // upload while its file is chosen) loses nothing when the link comes up.
    emu->connected = false;
    ProbeTask t(emu.data());
    LogSink log;
    connect(&t, &ProbeTask::sgLog, &log, &LogSink::add);
    emu->setConnected(true);
    QVERIFY(!t.isFinished());
    QVERIFY(log.lines.isEmpty());
    QVERIFY(t.arm());
    QVERIFY(emu->run([&t] { return !t.calls.isEmpty(); }));
    QVERIFY2(t.calls.value(0).startsWith("data:"), qPrintable(t.calls.join(' ')));
}

void TstDevTask::longStatusWidens()
{
    // Hosted as the main window hosts it, in a document area, with its frame.
    QMdiArea area;
    area.resize(900, 400);
    ProbeTask t(emu.data());
    // The area takes the window over as a child. The task is declared after the area and so is
    // destroyed first; in the other order the area would delete an object on the stack.
    area.addSubWindow(&t);
    area.show();
    QLabel *status = t.findChild<QLabel *>();
    QVERIFY(status);
    const int window = t.width();
    t.show(QStringLiteral("Ok"));
    // 266 is the normal width of the line. A text that fits leaves both the label and the window
    // as they are.
    QCOMPARE(status->width(), 266);
    QCOMPARE(t.width(), window);
    const QString longText = QString::fromUtf8("Контроллер Z-740, конфигурация прочитана. Ещё немного текста.");
    t.show(longText);
    // Measured with the label's own font, as the width depends on the fonts of the machine. The
    // check after it makes sure that the text is too long for 266, or the test would prove
    // nothing.
    const int need = status->fontMetrics().horizontalAdvance(longText);
    QVERIFY(need > 266);
    QCOMPARE(status->width(), need); // by what it lacked, no more
    QCOMPARE(t.findChild<QProgressBar *>()->width(), need);
    // The window holds the whole line within its margins.
    QVERIFY(t.width() > window);
    QVERIFY(t.width() >= need + 14);
    // As the user sees it: the line keeps off the window's frame.
    t.setVisible(true);
    // Lets the pending show and layout events run, so that the sizes read next are the final ones.
    QCoreApplication::processEvents();
    // The contents are narrower than the window only if there is a frame, and without one the gap
    // check would have no edge to measure against.
    QVERIFY(t.contentsRect().width() < t.width());
    const QStringList bad = gapProblems(&t);
    QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    // A shorter text later does not shrink it.
    t.show(QStringLiteral("Ok"));
    // The width only grows, so the window does not jump back and forth as the messages change.
    QCOMPARE(status->width(), need);
}

void TstDevTask::layout()
{
    ProbeTask t(emu.data());
    QVERIFY(t.minimumWidth() >= 300);
    QPushButton *b = t.findChild<QPushButton *>();
    // The size is fixed and does not follow the caption, which changes when the task ends.
    QCOMPARE(b->size(), QSize(75, 23));
}

QTEST_MAIN(TstDevTask)
#include "tst_devtask.moc"
