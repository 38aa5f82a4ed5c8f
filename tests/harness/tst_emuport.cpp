// The in-process emulated controller as a port: what a receiver gets, when,
// and what the link-side faults and the controller's knobs do to it.

#include "tests/harness/emuport.h"

#include <QtTest>

using harness::EmuPort;
using harness::replyMessage;

namespace {
// Keeps each delivered message in arrival order, so a test can check both how many came and what
// they held.
class Sink : public WWinData
{
public:
    void readData(QByteArray &msg) override { msgs.append(msg); }
    QList<QByteArray> msgs;
};

// A two-byte request payload, high byte first. It reads back as offset 4 through offset16(), which
// skips the four dots of "....abcdef" and lands on "abc".
const char Offset4[2] = {0, 4};
} // namespace

class TstEmuPort : public QObject
{
    Q_OBJECT

private slots:
    void logsInAtStart();
    void replyThroughTheEventLoop();
    void whoGetsReplies_data();
    void whoGetsReplies();
    void heldUntilHandedOver();
};

void TstEmuPort::logsInAtStart()
{
    EmuPort port;
    QVERIFY(port.loggedIn());
    QVERIFY(port.isOpen());
    QVERIFY(port.isConnected());
    QVERIFY(port.log.isEmpty());
}

// The receiver and the request share the id 9, which is how the reply finds its sink. The log
// entry is checked as well, since it records the request's id, offset and reply length.
void TstEmuPort::replyThroughTheEventLoop()
{
    EmuPort port;
    port.setMemory(QByteArray("....abcdef"));
    Sink sink;
    port.addReceiver(9, &sink);
    QVERIFY(port.request(9, 5, 0, 0, 2, 3, Offset4, true));
    QVERIFY(sink.msgs.isEmpty()); // never from inside request()
    QTRY_COMPARE_WITH_TIMEOUT(sink.msgs.size(), 1, StateWaitMs);
    QCOMPARE(sink.msgs.first(), replyMessage(5, 0, 0, 2, 3, "abc"));
    QCOMPARE(port.log.size(), 1);
    QCOMPARE(port.log.first().winId, 9);
    QCOMPARE(port.log.first().offset16(), 4);
    QCOMPARE(port.log.first().replyLen, 3);
}

// One row per fault. A failed request and a dead link are still accepted and end in a single zero
// byte, while lost, untracked or unanswered ones deliver nothing.
void TstEmuPort::whoGetsReplies_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<QByteArray>>("received");
    // This test sets no memory, so the three bytes asked for come back as zeros.
    const QByteArray answer = replyMessage(5, 0, 0, 2, 3, QByteArray(3, '\0'));
    QTest::newRow("none") << "" << true << QList<QByteArray>{answer};
    QTest::newRow("refused") << "refuse" << false << QList<QByteArray>{};
    QTest::newRow("failed") << "fail" << true << QList<QByteArray>{QByteArray(1, '\0')};
    QTest::newRow("lost") << "lose" << true << QList<QByteArray>{};
    QTest::newRow("link down") << "down" << true << QList<QByteArray>{QByteArray(1, '\0')};
    QTest::newRow("untracked") << "untracked" << true << QList<QByteArray>{};
    QTest::newRow("receiver gone") << "removed" << true << QList<QByteArray>{};
    QTest::newRow("controller silent") << "silent" << true << QList<QByteArray>{};
    QTest::newRow("answered twice") << "duplicate" << true << QList<QByteArray>{answer, answer};
    QTest::newRow("other kind answered") << "wrong-kind" << true << QList<QByteArray>{};
}

void TstEmuPort::whoGetsReplies()
{
    QFETCH(QString, fault);
    QFETCH(bool, accepted);
    QFETCH(QList<QByteArray>, received);
    EmuPort port;
    Sink sink;
    port.addReceiver(3, &sink);
    if (fault == "refuse")
        port.accept = false;
    else if (fault == "fail")
        port.failAt = 0;
    else if (fault == "lose")
        port.loseAt = 0;
    else if (fault == "down")
        port.connected = false;
    else if (fault == "removed")
        port.removeReceiver(3);
    else if (fault == "silent" || fault == "wrong-kind")
        QVERIFY(port.setKnob(fault, "cfg-read"));
    else if (fault == "duplicate")
        QVERIFY(port.setKnob(fault, "all"));
    // "untracked" has no switch on the port: it is the last argument of request() turned false.
    QCOMPARE(port.request(3, 5, 0, 0, 2, 3, Offset4, fault != "untracked"), accepted);
    // A refused request is not logged; it shows only in the refused counter.
    QCOMPARE(port.log.size(), accepted ? 1 : 0);
    QCOMPARE(port.refused, accepted ? 0 : 1);
    // What is to come has come through the event loop, and nothing more
    // comes after it.
    QTRY_COMPARE_WITH_TIMEOUT(sink.msgs.size(), received.size(), StateWaitMs);
    // Rows that expect no message pass the check above at once, so this wait is what gives a stray
    // or second reply time to show up.
    QTest::qWait(20);
    QCOMPARE(sink.msgs, received);
}

// With hold set, replies queue in held even while the event loop runs. deliverNext() hands over
// one at once, and run() brings the second although hold is still set.
void TstEmuPort::heldUntilHandedOver()
{
    EmuPort port;
    port.hold = true;
    Sink sink;
    port.addReceiver(3, &sink);
    QVERIFY(port.request(3, 5, 0, 0, 2, 3, Offset4, true));
    // A request without payload: length 0 goes with a null pointer, and 109 bytes are asked for.
    QVERIFY(port.request(3, 2, 2, 0, 0, 109, nullptr, true));
    QTest::qWait(20);
    QVERIFY(sink.msgs.isEmpty());
    QCOMPARE(port.held.size(), 2);
    port.deliverNext();
    QCOMPARE(sink.msgs.size(), 1);
    QVERIFY(port.run([&] { return sink.msgs.size() == 2; }));
    QCOMPARE(sink.msgs.last(), replyMessage(2, 2, 0, 0, 109, port.descriptor()));
}

QTEST_GUILESS_MAIN(TstEmuPort)
#include "tst_emuport.moc"
