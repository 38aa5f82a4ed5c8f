// Configuration read task against the emulated controller.
#include "tests/harness/taskport.h"

#include "emulator/temudevice.h"
#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "tests/harness/cfgpattern.h"
#include "device/tdevdsc.h"
#include "device/wdevtaskrd.h"
#include "source/accessmode.h"

#include <QtTest>

#include <cstring>

using harness::LogSink;
using harness::PortRequest;
using harness::replyMessage;

namespace {

// The closing status and last log line wherever these tests check the text of a failed read; any
// specific reason is logged on the line before it.
const QString failText = QString::fromUtf8("Ошибка. Чтение конфигурации прервано.");
const QString crcText = QString::fromUtf8("Конфигурация повреждена, ошибка CRC.");

} // namespace

// Runs the read task against an emulated controller and checks both ends: the requests it sends,
// through emu->log, and what the user and caller get, through state, status text, log lines and
// takeResult. A full read is one descriptor request to module 2, then module 5 reads: an 8-byte
// header (bytes 0..3 CRC, 4..7 length) and the stream it announces. Tests set the emulator's knobs
// before start(), because constructing the task already sends the first request.
class TstDevTaskRd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void happyPath();
    void shortAnswers();
    void emptyAnswerFails();
    void incompatibleDescriptor_data();
    void incompatibleDescriptor();
    void firmwareModeKeepsControllerDescriptor();
    void defaultsMode();
    void corruptImage_data();
    void corruptImage();
    void linkFailure();
    void refusedFirstRequest();
    void silenceTimesOut();
    void duplicateReplies();
    void lateReplyAfterSuccess();
    void linkDropNoticedAtOnce();

private:
    // Returns a task with no parent, so the caller owns it; it must go before emu is replaced,
    // since it holds a pointer to it.
    WDevTaskRd *start(int mode);
    // A controller whose memory holds the image.
    void freshController();
    QScopedPointer<harness::EmuPort> emu;
    // The configuration the controller holds; happyPath tells it apart from defaults byte by byte.
    TDevCfg src;
    TDevCfg defaults;
    // src packed as controller memory: the 8-byte header, then a stream of 8129 bytes.
    QByteArray image;
    LogSink *log = nullptr;
};

// QtTest calls this before each test function and each data row. The reply limit is static, so it
// has to be put back here after tests that lower it to 50. The image must be built before
// freshController() loads it.
void TstDevTaskRd::init()
{
    WDevTask::setReplyLimit(10000);
    // Different seeds give different patterns, so a result byte shows whether it came from the
    // controller or from the defaults.
    fillPattern(src, 42);
    fillPattern(defaults, 4242);
    image = TCfgImage::build(src.data(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    freshController();
    delete log;
    log = new LogSink;
}

void TstDevTaskRd::freshController()
{
    emu.reset(new harness::EmuPort);
    harness::prepareForTasks(*emu);
    emu->setMemory(image);
}

WDevTaskRd *TstDevTaskRd::start(int mode)
{
    WDevTaskRd *t = new WDevTaskRd(nullptr, 1, emu.data(), &defaults, mode);
    // Connected after the constructor has run, so a line emitted directly from the constructor
    // does not reach the sink; refusedFirstRequest checks the status text instead.
    connect(t, &WDevTaskRd::sgLog, log, &LogSink::add);
    return t;
}

void TstDevTaskRd::happyPath()
{
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    // The event loop has not run yet: the descriptor request went out during construction.
    QCOMPARE(t->state(), quint8(WDevTaskRd::StDescriptor));
    QCOMPARE(t->statusText(), QString::fromUtf8("Запрос идентификатора устройства"));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, конфигурация прочитана."));
    QCOMPARE(t->closeDelay(), 500);
    QCOMPARE(t->progressValue(), 100);
    QCOMPARE(log->lines, QStringList(QString::fromUtf8("Процесс чтения конфигурации запущен")));

    // One descriptor request, one 8-byte read, 32 stream reads.
    QCOMPARE(emu->log.size(), 34);
    QCOMPARE(emu->log[0].module, 2);
    QCOMPARE(emu->log[0].kind, 2);
    QCOMPARE(emu->log[0].len, 0);
    QCOMPARE(emu->log[1].offset16(), 0);
    QCOMPARE(emu->log[1].replyLen, 8);
    // Each read starts where the last answer ended: 31 reads of 256 bytes cover 7936, which leaves
    // 8129 - 7936 = 193 for the last one.
    for (int i = 0; i < 32; ++i) {
        const PortRequest &r = emu->log[2 + i];
        QCOMPARE(r.module, 5);
        QCOMPARE(r.kind, 0);
        QCOMPARE(r.index, 0);
        QCOMPARE(r.len, 2);
        QVERIFY(r.track);
        QCOMPARE(r.winId, 1);
        QCOMPARE(r.offset16(), 8 + 256 * i);
        QCOMPARE(r.replyLen, i < 31 ? 256 : 193);
    }

    TDevCfg out;
    // Fill with a known value so that bytes takeResult does not write can be recognised.
    std::memset(out.data(), 0x77, CfgRecordSize);
    QVERIFY(t->takeResult(out));
    // Descriptor: the controller's.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), 109), emu->descriptor());
    // 109..111 untouched.
    QCOMPARE(int(out.data()[109]), 0x77);
    QCOMPARE(int(out.data()[111]), 0x77);
    // Carried bytes from the controller, the rest from the defaults.
    int n = 0;
    const TCfgRow *rows = TCfgImage::rows(&n);
    // Marks the record bytes that some row of the image layout carries. Bytes outside every slot
    // are never transmitted, so they can only come from the defaults.
    QVector<bool> carried(CfgRecordSize, false);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < rows[i].slot.length; ++j)
            carried[rows[i].slot.offset + j] = true;
    for (int i = CfgBlockOffset; i < CfgRecordSize; ++i)
        QCOMPARE(out.data()[i], carried[i] ? src.data()[i] : defaults.data()[i]);
}

// The read position must advance by the bytes received, not by the bytes requested.
void TstDevTaskRd::shortAnswers()
{
    QVERIFY(emu->setKnob("read-max", "100"));
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
    // Header in 8 bytes at once (100 >= 8), then every read 100 bytes further on.
    const QVector<PortRequest> reads = emu->of(5);
    QCOMPARE(reads[1].offset16(), 8);
    QCOMPARE(reads[1].replyLen, 256);
    QCOMPARE(reads[2].offset16(), 108);
    QCOMPARE(reads[2].replyLen, 256);
    // One header read plus 8129 / 100 rounded up, which is 82, so 83 in all. After 81 full answers
    // 29 bytes remain, and the last request asks for just those.
    QCOMPARE(reads.size(), 1 + (8129 + 99) / 100);
    QCOMPARE(reads.last().replyLen, 8129 % 100);
    TDevCfg out;
    QVERIFY(t->takeResult(out));
    // A 512-byte stretch of the record spans several 100-byte answers, so it matches only if the
    // pieces were joined without gaps or overlap.
    QCOMPARE(std::memcmp(out.data() + 6685, src.data() + 6685, 512), 0);

    // Header in pieces of 3 bytes.
    t.reset();
    freshController();
    QVERIFY(emu->setKnob("read-max", "3"));
    QScopedPointer<WDevTaskRd> t2(start(ModeUser));
    // At 3 bytes an answer the stream takes 2710 reads after 3 for the header, hence the larger
    // limit.
    harness::runTask(*emu, t2.data(), 60000);
    QCOMPARE(t2->state(), quint8(WDevTaskRd::StRead));
    const QVector<PortRequest> r2 = emu->of(5);
    QCOMPARE(r2[0].replyLen, 8);
    QCOMPARE(r2[1].offset16(), 3);
    QCOMPARE(r2[1].replyLen, 5);
    QCOMPARE(r2[2].offset16(), 6);
    QCOMPARE(r2[2].replyLen, 2);
    QCOMPARE(r2[3].offset16(), 8);
}

void TstDevTaskRd::emptyAnswerFails()
{
    QVERIFY(emu->setKnob("read-max", "0"));
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(t->closeDelay(), -1); // a failed read stays until the user closes it
    TDevCfg out;
    QVERIFY(!t->takeResult(out));
    // The empty answer ends the task at the header; the read is not repeated.
    QCOMPARE(emu->of(5).size(), 1);
}

void TstDevTaskRd::incompatibleDescriptor_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("reason"); // the log line before the failure
    const QString model = QString::fromUtf8("Модель контроллера не поддерживается программой");
    const QString version = QString::fromUtf8("Ошибка, версия ПО контроллера %1 не поддерживается программой с версией 1.1.0");
    // Differs from the supported model only in letter case, so the comparison has to be
    // case-sensitive.
    QTest::newRow("model z-740") << "z-740" << "1.1.0" << 109 << model;
    QTest::newRow("software 1.2") << "Z-740" << "1.2.0" << 109 << version.arg("1.2.0");
    QTest::newRow("software 2.1") << "Z-740" << "2.1.0" << 109 << version.arg("2.1.0");
    // One byte short of a full descriptor; no reason is logged, only the failure line.
    QTest::newRow("108 bytes") << "Z-740" << "1.1.0" << 108 << QString();
}

void TstDevTaskRd::incompatibleDescriptor()
{
    QFETCH(QString, model);
    QFETCH(QString, version);
    QFETCH(int, size);
    QVERIFY(emu->setKnob("model", model));
    QVERIFY(emu->setKnob("sw-version", version));
    QVERIFY(emu->setKnob("descriptor-size", QString::number(size)));
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(emu->log.size(), 1); // no module 5 read
    QFETCH(QString, reason);
    QStringList expected;
    if (!reason.isEmpty())
        expected << reason;
    // The "started" line is absent: it is logged only once the descriptor has been accepted.
    QCOMPARE(log->lines, expected << failText);
}

void TstDevTaskRd::firmwareModeKeepsControllerDescriptor()
{
    // Software 1.2.0: not supported in user mode, read anyway in firmware
    // and service mode, and the result names the controller as it is.
    for (int mode : {int(ModeFirmware), int(ModeService)}) {
        // A new emulator per mode, so the request log and knobs of the previous pass do not carry
        // over.
        freshController();
        QVERIFY(emu->setKnob("sw-version", "1.2.0"));
        QScopedPointer<WDevTaskRd> t(start(mode));
        harness::runTask(*emu, t.data());
        QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
        TDevCfg out;
        QVERIFY(t->takeResult(out));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.data()), 109), emu->descriptor());
        // Works through pointers into out, so out has to outlive it.
        TDevDsc d(&out.dscHw, &out.dscSw, &out.dscUid);
        QCOMPARE(d.swText(), QString("1.2.0"));
    }
}

void TstDevTaskRd::defaultsMode()
{
    // Mode 0 never reads: the descriptor reply does not fit.
    QScopedPointer<WDevTaskRd> t(start(ModeDefaults));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(emu->log.size(), 1);
}

void TstDevTaskRd::corruptImage_data()
{
    // -1 changes no single byte: corruptImage then zeroes the whole length field, bytes 4..7.
    QTest::addColumn<int>("byte");   // image byte to change
    QTest::addColumn<int>("xorWith");
    QTest::addColumn<QStringList>("lines");
    const QString started = QString::fromUtf8("Процесс чтения конфигурации запущен");
    QTest::newRow("crc-32") << 0 << 0x01 << (QStringList() << started << crcText);
    QTest::newRow("stream byte") << 5000 << 0x80 << (QStringList() << started << crcText);
    QTest::newRow("length +1") << 4 << 0x02 << (QStringList() << started << crcText);
    QTest::newRow("length beyond memory") << 5 << 0x80 << (QStringList() << started << crcText);
    // Byte 6 holds bits 16..23 of the length, so the low 16 bits still read 8129. A check on those
    // alone would accept it.
    QTest::newRow("length 65536 + 8129") << 6 << 0x01 << (QStringList() << started << crcText);
    // An empty length fails without the CRC line, unlike the other rows.
    QTest::newRow("length 0") << -1 << 0 << (QStringList() << started);
}

void TstDevTaskRd::corruptImage()
{
    QFETCH(int, byte);
    QFETCH(int, xorWith);
    QFETCH(QStringList, lines);
    QByteArray memory = emu->device().cfg.bytes();
    // Through quint8, so that a negative char is not sign-extended before the XOR.
    if (byte >= 0)
        memory[byte] = char(quint8(memory[byte]) ^ xorWith);
    else
        std::memset(memory.data() + 4, 0, 4);
    emu->setMemory(memory);
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(log->lines, lines << failText);
    TDevCfg out;
    QVERIFY(!t->takeResult(out));
    // These lengths are rejected from the header alone, before any stream read is sent.
    if (byte == 5 || byte == 6 || byte < 0)
        QCOMPARE(emu->of(5).size(), 1); // nothing read past the header
}

void TstDevTaskRd::linkFailure()
{
    // Request numbers count from 0: descriptor, header, then the stream, so 5 is the fourth stream
    // read. It is logged, and nothing follows it.
    emu->failAt = 5;
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(emu->log.size(), 6);
}

void TstDevTaskRd::refusedFirstRequest()
{
    // Must be set before start(), since the constructor sends the request; the task is then
    // finished without the event loop running.
    emu->accept = false;
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(t->statusText(), failText);
    QVERIFY(t->isFinished());
}

void TstDevTaskRd::silenceTimesOut()
{
    WDevTask::setReplyLimit(50);
    // Request 3, the second stream read, gets no answer.
    emu->loseAt = 3;
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(t->statusText(), failText);
    // Guards the mid() below, which looks only at the last two lines: the reason, then the
    // failure.
    QVERIFY(log->lines.size() >= 2);
    QCOMPARE(log->lines.mid(log->lines.size() - 2),
             QStringList() << QString::fromUtf8("Нет ответа от контроллера.") << failText);
    // Requests 0 to 3 and no more: the unanswered read is not sent again.
    QCOMPARE(emu->log.size(), 4);
}

void TstDevTaskRd::duplicateReplies()
{
    // Each reply arrives twice. The copy lands while the next read is
    // outstanding and is taken for its answer, so the stream comes out
    // wrong: the read must fail, never hand over a wrong configuration.
    QVERIFY(emu->setKnob("duplicate", "all"));
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StFailed));
    TDevCfg out;
    QVERIFY(!t->takeResult(out));
}

// A finished task must ignore further input, both a well-formed reply and a stray single byte, and
// still hand over its result.
void TstDevTaskRd::lateReplyAfterSuccess()
{
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
    QByteArray m = replyMessage(5, 0, 0, 2, 4, QByteArray("abcd"));
    t->readData(m);
    QByteArray f(1, '\0');
    t->readData(f);
    QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
    TDevCfg out;
    QVERIFY(t->takeResult(out));
}

void TstDevTaskRd::linkDropNoticedAtOnce()
{
    // The link goes down while a stream read is awaited: the read ends then,
    // says why, and stays for the user; no "no answer" line follows once the
    // link is back.
    WDevTask::setReplyLimit(50);
    emu->loseAt = 10;
    QScopedPointer<WDevTaskRd> t(start(ModeUser));
    // Run until request 10 is logged. Its answer is lost, so the task is still waiting when the
    // link drops.
    QVERIFY(emu->run([&] { return emu->log.size() > 10; }));
    QVERIFY(!t->isFinished());
    emu->setConnected(false);
    // No event loop runs between the drop and this check, so the task has to end within the
    // setConnected call.
    QVERIFY(t->isFinished());
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(t->closeDelay(), -1);
    const QStringList expected = QStringList() << QString::fromUtf8("Процесс чтения конфигурации запущен")
                                               << QString::fromUtf8("Нет соединения с контроллером: операция не выполнена.")
                                               << failText;
    QCOMPARE(log->lines, expected);
    emu->setConnected(true);
    // Three times the reply limit of 50, enough for a timer left running to fire; the next line
    // delivers calls still queued for the task.
    QTest::qWait(150);
    QCoreApplication::sendPostedEvents(t.data(), QEvent::MetaCall);
    QCOMPARE(log->lines, expected);
    // Requests 0 to 10: the returning link does not make the finished task resume reading.
    QCOMPARE(emu->log.size(), 11);
}

// The class is declared in a .cpp file, so its moc output has to be included here for the Q_OBJECT
// code to be built.
QTEST_MAIN(TstDevTaskRd)
#include "tst_devtaskrd.moc"
