// Firmware upload task against the emulated controller's SPI NOR flash.
#include "tests/harness/taskport.h"

#include "emulator/temudevice.h"
#include "device/wdevtaskfw.h"
#include "source/accessmode.h"

#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using harness::LogSink;
using harness::PortRequest;
using harness::replyMessage;

namespace {

const QString failText = QString::fromUtf8("Ошибка. Загрузка ПО прервана.");
const QString damageText = QString::fromUtf8("Загрузка ПО не завершена: контроллер содержит неполное ПО MCU, "
                                             "его необходимо загрузить заново.");
const QString uncheckedText =
    QString::fromUtf8("Проверка ПО не завершена: ПО MCU загружено в контроллер полностью, но не проверено.");
const QString noLinkText = QString::fromUtf8("Нет соединения с контроллером: операция не выполнена.");

QByteArray firmware(int size, quint32 seed = 1)
{
    QByteArray a(size, '\0');
    quint32 x = seed;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        a[i] = char(x >> 24);
    }
    return a;
}

// The trace as short words: FM0, ID, RS, WE, SE@a, PP@a+n, FM1, RD@a+n.
QStringList words(const QVector<PortRequest> &trace)
{
    QStringList w;
    for (const PortRequest &r : trace) {
        if (r.module != 4) {
            w << QString("M%1").arg(r.module);
            continue;
        }
        if (r.kind == 0) {
            w << QString("FM%1").arg(quint8(r.data.at(0)));
            continue;
        }
        switch (r.instr()) {
        case 0x9F: w << "ID"; break;
        case 0x05: w << "RS"; break;
        case 0x06: w << "WE"; break;
        case 0x20: w << QString("SE@%1").arg(r.address24()); break;
        case 0x02: w << QString("PP@%1+%2").arg(r.address24()).arg(r.len - 4); break;
        case 0x03: w << QString("RD@%1+%2").arg(r.address24()).arg(r.replyLen); break;
        default: w << QString("?%1").arg(r.instr());
        }
    }
    return w;
}

} // namespace

class TstDevTaskFw : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void trace300();
    void trace4097();
    void busyPolling();
    void busyForever();
    void skippedEraseCaught();
    void partialProgram();
    void overConfirmedProgram_data();
    void overConfirmedProgram();
    void refusedFiles_data();
    void refusedFiles();
    void largerThanFlash();
    void noFlashId();
    void flashIdNeverAnswered();
    void lateFlashIdDropped();
    void eraseWaitNeverShort();
    void emptyVerifyReplies();
    void shortVerifyReads();
    void silenceTimesOut();
    void linkFailure();
    void lateReplyAfterSuccess();
    void cancelDuringEraseSendsNothing();
    void cancelMidway_data();
    void cancelMidway();
    void linkDropMidUpload();
    void linkDropNoticedAtOnce_data();
    void linkDropNoticedAtOnce();

private:
    WDevTaskFw *start(const QByteArray &data);
    WDevTaskFw *startPath(const QString &path);
    QScopedPointer<harness::EmuPort> emu;
    QTemporaryDir dir;
    LogSink *log = nullptr;
};

void TstDevTaskFw::init()
{
    emu.reset(new harness::EmuPort);
    harness::prepareForTasks(*emu);
    emu->setKnob("len-echo-on", "flash-program");
    WDevTask::setReplyLimit(10000);
    WDevTaskFw::setBusyPollLimit(4000);
    delete log;
    log = new LogSink;
}

WDevTaskFw *TstDevTaskFw::startPath(const QString &path)
{
    WDevTaskFw::setTestFile(path);
    WDevTaskFw *t = new WDevTaskFw(nullptr, 3, emu.data(), ModeFirmware);
    connect(t, &WDevTaskFw::sgLog, log, &LogSink::add);
    return t;
}

WDevTaskFw *TstDevTaskFw::start(const QByteArray &data)
{
    const QString path = dir.filePath(QString("fw-%1.bin").arg(data.size()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        qFatal("cannot write the firmware file");
    f.close();
    return startPath(path);
}

void TstDevTaskFw::trace300()
{
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFlashMode));
    QCOMPARE(t->statusText(), QString::fromUtf8("Загрузка программы"));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, ПО загружено."));
    QCOMPARE(t->closeDelay(), -1); // stays until the user closes it
    QCOMPARE(t->progressValue(), 100);
    QCOMPARE(words(emu->log), QStringList({"FM0", "ID", "RS", "WE", "SE@0", "RS", "WE", "PP@0+256", "RS",
                                            "WE", "PP@256+44", "RS", "FM1", "RD@0+256", "RD@256+44"}));
    QCOMPARE(emu->device().flash.bytes().left(300), fw);
    QCOMPARE(emu->log[7].data.mid(4), fw.left(256));
    QCOMPARE(emu->log[10].data.mid(4), fw.mid(256));
    for (const PortRequest &r : emu->log) {
        QCOMPARE(r.index, 0);
        QVERIFY(r.track);
        QCOMPARE(r.winId, 3);
    }
    QCOMPARE(log->lines, QStringList()
                             << QString::fromUtf8("Процесс загрузки программы запущен")
                             << QString::fromUtf8("Процесс загрузки программы завершён, передано 300 байт")
                             << QString::fromUtf8("Процесс проверки данных запущен")
                             << QString::fromUtf8("Проверка данных выполнена, проверено 300 байт, ошибочных 0 байт"));
}

void TstDevTaskFw::trace4097()
{
    const QByteArray fw = firmware(4097, 9);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    const QStringList w = words(emu->log);
    QCOMPARE(w.count("SE@0"), 1);
    QCOMPARE(w.count("SE@4096"), 1);
    QCOMPARE(w.filter(QRegularExpression("^SE")).size(), 2);
    QCOMPARE(w.filter(QRegularExpression("^PP")).size(), 17);
    QCOMPARE(w.filter(QRegularExpression("^RD")).size(), 17);
    const int lastFull = w.indexOf("PP@3840+256");
    const int erase2 = w.indexOf("SE@4096");
    const int tail = w.indexOf("PP@4096+1");
    QVERIFY(lastFull >= 0 && lastFull < erase2 && erase2 < tail);
    QCOMPARE(w.mid(erase2 - 2, 6), QStringList({"RS", "WE", "SE@4096", "RS", "WE", "PP@4096+1"}));
    QCOMPARE(emu->device().flash.bytes().left(4097), fw);
    QCOMPARE(w.last(), QString("RD@4096+1"));
}

void TstDevTaskFw::busyPolling()
{
    QVERIFY(emu->setKnob("busy-polls", "3"));
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    const QStringList w = words(emu->log);
    // After the erase and after each page: three busy polls and the one that
    // finds the flash ready.
    QCOMPARE(w.mid(4, 7), QStringList({"SE@0", "RS", "RS", "RS", "RS", "WE", "PP@0+256"}));
    QCOMPARE(w.count("RS"), 1 + 3 * 4);
    QCOMPARE(emu->device().flash.bytes().left(300), fw);
}

void TstDevTaskFw::busyForever()
{
    WDevTaskFw::setBusyPollLimit(20);
    QVERIFY(emu->setKnob("flash-busy", "1"));
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(words(emu->log).count("RS"), 21);
    QVERIFY(!words(emu->log).contains("WE"));
}

void TstDevTaskFw::skippedEraseCaught()
{
    QVERIFY(emu->setKnob("erase-skip", "1"));
    QVERIFY(emu->setKnob("flash-size", "8192"));
    emu->device().flash.poke(0, QByteArray(8192, char(0x5A)));
    QScopedPointer<WDevTaskFw> t(start(firmware(1000)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QVERIFY(!t->isDone());
    const QString check = log->lines.at(log->lines.size() - 2);
    QVERIFY(check.startsWith(QString::fromUtf8("Проверка данных выполнена, проверено 1000 байт, ошибочных ")));
    QVERIFY(!check.endsWith(QString::fromUtf8("ошибочных 0 байт")));
    QCOMPARE(log->lines.last(), damageText);
}

void TstDevTaskFw::partialProgram()
{
    // The flash confirms 128 of 256: the next program fills the rest of
    // that page.
    const QByteArray fw = firmware(600, 3);
    QVERIFY(emu->setKnob("len-echo", "0"));
    QScopedPointer<WDevTaskFw> t(start(fw));
    // First page program answered by hand with an echo of 132.
    int answered = 0;
    QElapsedTimer timer;
    timer.start();
    while (!t->isFinished() && timer.elapsed() < StateWaitMs) {
        if (!emu->held.isEmpty()) {
            QByteArray m = emu->held.takeFirst().msg;
            const PortRequest &last = emu->log.last();
            if (last.instr() == 0x02 && last.module == 4 && last.kind == 1 && answered == 0) {
                ++answered;
                // Undo what the controller programmed beyond 128 bytes.
                emu->device().flash.poke(128, QByteArray(128, char(0xFF)));
                m = replyMessage(4, 1, 0, 132, 0, QByteArray());
            }
            t->readData(m);
            continue;
        }
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    QVERIFY(t->isDone());
    const QStringList w = words(emu->log);
    const int first = w.indexOf("PP@0+256");
    QVERIFY(first >= 0);
    QCOMPARE(w.mid(first + 1, 3), QStringList({"RS", "WE", "PP@128+128"}));
    QCOMPARE(emu->device().flash.bytes().left(600), fw);
}

void TstDevTaskFw::overConfirmedProgram_data()
{
    QTest::addColumn<int>("extra");
    QTest::newRow("one more") << 1;
    QTest::newRow("many more") << 5000;
    QTest::newRow("nothing (len 4)") << -256;
    QTest::newRow("len 3") << -257;
}

void TstDevTaskFw::overConfirmedProgram()
{
    QFETCH(int, extra);
    QVERIFY(emu->setKnob("len-echo", QString::number(extra)));
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(words(emu->log).filter(QRegularExpression("^PP")).size(), 1);
}

void TstDevTaskFw::refusedFiles_data()
{
    QTest::addColumn<qint64>("size"); // -1: dialog cancelled, -2: missing file
    QTest::addColumn<QString>("suffix");
    QTest::newRow("cancelled") << qint64(-1) << QString();
    QTest::newRow("missing") << qint64(-2) << QString::fromUtf8(" не удалось открыть.");
    QTest::newRow("empty") << qint64(0) << QString::fromUtf8(" пуст.");
    QTest::newRow("beyond 16 MiB") << qint64(16 * 1024 * 1024 + 1) << QString::fromUtf8(" больше памяти контроллера.");
}

void TstDevTaskFw::refusedFiles()
{
    QFETCH(qint64, size);
    QFETCH(QString, suffix);
    QString path;
    if (size == -2) {
        path = dir.filePath("missing.bin");
    } else if (size >= 0) {
        path = dir.filePath("sized.bin");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(f.resize(size));
        f.close();
    }
    // The log is connected after the constructor, so the message is checked
    // through the status and the absence of any request.
    QScopedPointer<WDevTaskFw> t(startPath(path));
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(t->closeDelay(), -1);
    QVERIFY(emu->log.isEmpty());
    if (!suffix.isEmpty()) {
        QMessageBox *box = t->findChild<QMessageBox *>();
        QVERIFY(box);
        QVERIFY(box->text().endsWith(suffix));
        QVERIFY(box->text().startsWith(QString::fromUtf8("Файл ")));
    }
}

void TstDevTaskFw::largerThanFlash()
{
    QVERIFY(emu->setKnob("flash-size", "4096"));
    emu->device().flash.poke(0, QByteArray(4096, char(0x11)));
    QScopedPointer<WDevTaskFw> t(start(firmware(5000)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    // Nothing erased or programmed; the flash mode is left again.
    QCOMPARE(words(emu->log), QStringList({"FM0", "ID", "FM1"}));
    QCOMPARE(emu->device().flash.bytes(), QByteArray(4096, char(0x11)));
    QVERIFY(log->lines.last().contains(QString::fromUtf8("больше памяти контроллера")));

    // Exactly the flash size fits.
    t.reset();
    init();
    QVERIFY(emu->setKnob("flash-size", "4096"));
    emu->device().flash.poke(0, QByteArray(4096, char(0x11)));
    const QByteArray fw = firmware(4096);
    QScopedPointer<WDevTaskFw> t2(start(fw));
    harness::runTask(*emu, t2.data());
    QVERIFY(t2->isDone());
    QCOMPARE(emu->device().flash.bytes(), fw);
}

void TstDevTaskFw::noFlashId()
{
    // A flash that gives no identification: bounded by the address range.
    QVERIFY(emu->setKnob("flash-id", "empty"));
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
}

void TstDevTaskFw::flashIdNeverAnswered()
{
    // A controller that does not pass the identification through: after a
    // short wait the upload goes on as without the size check.
    emu->loseAt = 1;
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    QCOMPARE(words(emu->log), QStringList({"FM0", "ID", "RS", "WE", "SE@0", "RS", "WE", "PP@0+256", "RS",
                                            "WE", "PP@256+44", "RS", "FM1", "RD@0+256", "RD@256+44"}));
    QCOMPARE(emu->device().flash.bytes().left(300), fw);
    QVERIFY(!log->lines.join('\n').contains(QString::fromUtf8("Нет ответа")));
}

void TstDevTaskFw::lateFlashIdDropped()
{
    // The identification answers after the task has given up on it: the
    // late answer arrives while a status reply is awaited and is dropped
    // (taken for the status, its first byte 0xEF would read as busy and
    // every later reply would be taken by the wrong request).
    emu->loseAt = 1;
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    // Flash mode on; the identification then goes unanswered.
    QCOMPARE(emu->held.size(), 1);
    QByteArray on = emu->held.takeFirst().msg;
    t->readData(on);
    QTRY_VERIFY_WITH_TIMEOUT(emu->log.size() >= 3, StateWaitMs);
    QCOMPARE(words(emu->log).mid(0, 3), QStringList({"FM0", "ID", "RS"}));
    emu->held.prepend({3, replyMessage(4, 1, 0, 1, 3, QByteArray::fromHex("EF4014"))});
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    QCOMPARE(words(emu->log).count("RS"), 4);
    QCOMPARE(emu->device().flash.bytes().left(300), fw);
}

void TstDevTaskFw::eraseWaitNeverShort()
{
    // Every sector erase is followed by at least 100 ms before the flash is
    // asked for its status again.
    const QByteArray fw = firmware(8 * 4096, 3);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data(), 60000);
    QVERIFY(t->isDone());
    int erases = 0;
    for (int i = 0; i + 1 < emu->log.size(); ++i) {
        if (emu->log[i].module == 4 && emu->log[i].instr() == 0x20) {
            ++erases;
            QCOMPARE(emu->log[i + 1].instr(), 0x05);
            const qint64 gap = emu->log[i + 1].at - emu->log[i].at;
            QVERIFY2(gap >= 100, qPrintable(QString("erase %1: status asked after %2 ms").arg(erases).arg(gap)));
        }
    }
    QCOMPARE(erases, 8);
}

void TstDevTaskFw::emptyVerifyReplies()
{
    QVERIFY(emu->setKnob("empty", "flash-read"));
    QVERIFY(emu->setKnob("empty-count", "2"));
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    const QStringList w = words(emu->log);
    QCOMPARE(w.mid(w.indexOf("FM1") + 1), QStringList({"RD@0+256", "RD@0+256", "RD@0+256", "RD@256+44"}));

    // Never any data: bounded.
    t.reset();
    init();
    QVERIFY(emu->setKnob("empty", "flash-read"));
    QVERIFY(emu->setKnob("empty-count", "1000"));
    QScopedPointer<WDevTaskFw> t2(start(fw));
    harness::runTask(*emu, t2.data());
    QCOMPARE(t2->state(), quint8(WDevTaskFw::StFailed));
    QVERIFY(words(emu->log).count("RD@0+256") < 20);
}

void TstDevTaskFw::shortVerifyReads()
{
    QVERIFY(emu->setKnob("read-max", "100")); // short reads are fine
    const QByteArray fw = firmware(300);
    QScopedPointer<WDevTaskFw> t(start(fw));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    QCOMPARE(words(emu->log).filter(QRegularExpression("^RD")),
             QStringList({"RD@0+256", "RD@100+200", "RD@200+100"}));
}

void TstDevTaskFw::silenceTimesOut()
{
    WDevTask::setReplyLimit(50);
    emu->loseAt = 6;
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    // The flash had been erased: the log says what the controller now holds.
    QCOMPARE(log->lines.at(log->lines.size() - 2), QString::fromUtf8("Нет ответа от контроллера."));
    QCOMPARE(log->lines.last(), damageText);
    QCOMPARE(emu->log.size(), 7);
}

void TstDevTaskFw::linkFailure()
{
    emu->failAt = 4;
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    harness::runTask(*emu, t.data());
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(emu->log.size(), 5);
}

void TstDevTaskFw::lateReplyAfterSuccess()
{
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    harness::runTask(*emu, t.data());
    QVERIFY(t->isDone());
    QByteArray m = replyMessage(4, 1, 0, 4, 2, QByteArray("xx"));
    t->readData(m);
    QByteArray f(1, '\0');
    t->readData(f);
    QVERIFY(t->isDone());
}

void TstDevTaskFw::cancelDuringEraseSendsNothing()
{
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    // Flash mode, identification, status, write enable, erase.
    while (!emu->held.isEmpty() && t->state() != WDevTaskFw::StErasing) {
        QByteArray m = emu->held.takeFirst().msg;
        t->readData(m);
    }
    QCOMPARE(t->state(), quint8(WDevTaskFw::StErasing));
    QByteArray ack = emu->held.takeFirst().msg;
    t->readData(ack); // the 100 ms wait starts
    t->detach();
    const int sent = emu->log.size();
    QTest::qWait(250);
    QCOMPARE(emu->log.size(), sent);
    QVERIFY(!t->isDone());
}

void TstDevTaskFw::cancelMidway_data()
{
    // The 300-byte trace: FM0 ID RS WE SE@0 RS WE PP@0+256 RS WE PP@256+44
    // RS FM1 RD@0+256 RD@256+44 (requests 0-14).
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("line");
    QTest::newRow("first page unanswered") << 7 << int(WDevTaskFw::StProgramming) << damageText;
    QTest::newRow("last status poll unanswered") << 11 << int(WDevTaskFw::StStatus) << damageText;
    QTest::newRow("leaving flash mode unanswered") << 12 << int(WDevTaskFw::StFlashModeEnd) << uncheckedText;
    QTest::newRow("first read-back unanswered") << 13 << int(WDevTaskFw::StVerifying) << uncheckedText;
    QTest::newRow("last read-back unanswered") << 14 << int(WDevTaskFw::StVerifying) << uncheckedText;
}

void TstDevTaskFw::cancelMidway()
{
    // One reply never comes: the task waits there, and the user closes it.
    QFETCH(int, lost);
    QFETCH(int, state);
    QFETCH(QString, line);
    emu->loseAt = lost;
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    QVERIFY(emu->run([&] { return emu->log.size() > lost; }));
    QCOMPARE(int(t->state()), state);
    QVERIFY(!t->isFinished());
    // What the main window logs for a window closed now.
    QCOMPARE(t->closeDamage(), line);
    t->detach();
}

void TstDevTaskFw::linkDropMidUpload()
{
    // The link goes down with part of the file programmed: the next request
    // finds no link. The log says what the controller holds, and no line
    // claims that nothing was done.
    QScopedPointer<WDevTaskFw> t(start(firmware(8192)));
    QVERIFY(emu->run([&] { return t->progressValue() >= 58; }));
    emu->connected = false;
    QVERIFY(harness::runTask(*emu, t.data()));
    QCoreApplication::sendPostedEvents(t.data(), QEvent::MetaCall);
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(log->lines, QStringList() << QString::fromUtf8("Процесс загрузки программы запущен") << damageText);
}

void TstDevTaskFw::linkDropNoticedAtOnce_data()
{
    // The 300-byte trace as in cancelMidway: the reply of request `lost`
    // never comes, and the link goes down while it is awaited.
    QTest::addColumn<int>("lost");
    QTest::addColumn<QString>("line");
    QTest::newRow("awaiting the flash mode") << 0 << noLinkText;
    QTest::newRow("awaiting the first page") << 7 << damageText;
    QTest::newRow("awaiting a read-back") << 14 << uncheckedText;
}

void TstDevTaskFw::linkDropNoticedAtOnce()
{
    // The upload ends when it hears of the link going down, with the one
    // true line; the link back at once brings no "no answer" line later.
    QFETCH(int, lost);
    QFETCH(QString, line);
    WDevTask::setReplyLimit(50);
    emu->loseAt = lost;
    QScopedPointer<WDevTaskFw> t(start(firmware(300)));
    QVERIFY(emu->run([&] { return emu->log.size() > lost; }));
    QVERIFY(!t->isFinished());
    const QStringList before = log->lines;
    emu->setConnected(false);
    QCOMPARE(t->state(), quint8(WDevTaskFw::StFailed));
    QCOMPARE(t->statusText(), failText);
    QCOMPARE(log->lines, before + QStringList(line));
    emu->setConnected(true);
    QTest::qWait(150);
    QCoreApplication::sendPostedEvents(t.data(), QEvent::MetaCall);
    QCOMPARE(log->lines, before + QStringList(line));
    QCOMPARE(emu->log.size(), lost + 1);
}

QTEST_MAIN(TstDevTaskFw)
#include "tst_devtaskfw.moc"
