// The three device operations end to end: task window -> link object ->
// remote link thread -> TCP on loopback -> the controller emulator, and back.
#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/accessmode.h"
#include "source/termsettings.h"
#include "tests/harness/emulink.h"
#include "tests/harness/patience.h"
#include "tests/harness/linktestutil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

class Log : public QObject
{
    Q_OBJECT
public:
    QStringList lines;
public slots:
    void add(QString t) { lines << t; }
};

void fillPattern(TDevCfg &cfg, quint32 seed)
{
    quint8 *p = cfg.data();
    quint32 x = seed;
    for (int i = CfgBlockOffset; i < CfgRecordSize; ++i) {
        x = x * 1103515245u + 12345u;
        p[i] = quint8(x >> 16);
    }
}

QByteArray firmware(int size)
{
    QByteArray a(size, '\0');
    quint32 x = 5;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        a[i] = char(x >> 24);
    }
    return a;
}

} // namespace

class TstDevTaskEmu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readDefaultImage();
    void writeThenRead();
    void shortReads();
    void overConfirmedWriteFails();
    void damagedImages_data();
    void damagedImages();
    void incompatibleController();
    void silenceFailsInTime();
    void wrongModuleFails();
    void firmwareUpload();
    void firmwareBusyPolls();
    void firmwareOverConfirmedFails();
    void firmwareWithoutFlashId_data();
    void lateDeviceCheckReplyDoesNotSpoilTheRead();
    void firmwareWithoutFlashId();
    void linkDropMidWrite();

private:
    bool connectLink(const QStringList &emuArgs = QStringList());
    bool runTask(WDevTask *t, int ms = StateWaitMs);
    // A firmware task for `fw`, written to the file `name` first.
    WDevTaskFw *firmwareTask(const QString &name, const QByteArray &fw);
    QByteArray memory(int n);

    harness::EmuLink rig;
    EmuProcess &emu = rig.emu;
    TLink *link = nullptr;
    Log *log = nullptr;
    QTemporaryDir dir;
};

void TstDevTaskEmu::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
}

void TstDevTaskEmu::init()
{
    WDevTask::setReplyLimit(10000);
    log = new Log;
}

void TstDevTaskEmu::cleanup()
{
    rig.stop();
    link = nullptr;
    delete log;
    log = nullptr;
}

bool TstDevTaskEmu::connectLink(const QStringList &emuArgs)
{
    const bool up = rig.start(ModeUser, emuArgs);
    link = rig.link;
    return up;
}

WDevTaskFw *TstDevTaskEmu::firmwareTask(const QString &name, const QByteArray &fw)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fw) != fw.size())
        qFatal("cannot write the firmware file");
    f.close();
    WDevTaskFw::setTestFile(path);
    return new WDevTaskFw(nullptr, 3, link, ModeFirmware);
}

bool TstDevTaskEmu::runTask(WDevTask *t, int ms)
{
    connect(t, &WDevTask::sgLog, log, &Log::add);
    QElapsedTimer timer;
    timer.start();
    while (!t->isFinished() && timer.elapsed() < ms)
        QTest::qWait(5);
    return t->isFinished();
}

QByteArray TstDevTaskEmu::memory(int n)
{
    // Reads the emulator's configuration memory through a saved file.
    const QString path = dir.filePath("mem.bin");
    QFile::remove(path);
    if (!emu.command("save " + path))
        return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll().left(n);
}

void TstDevTaskEmu::readDefaultImage()
{
    QVERIFY(connectLink());
    TDevCfg defaults;
    std::memset(defaults.data() + CfgBlockOffset, 0x5A, CfgBlockSize);
    QScopedPointer<WDevTaskRd> t(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(t.data()));
    QCOMPARE(t->state(), quint8(WDevTaskRd::StRead));
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, конфигурация прочитана."));
    TDevCfg out;
    QVERIFY(t->takeResult(out));
    QCOMPARE(QString::fromLatin1(out.dscHw.modelName), QString("Z-740"));
    // The emulator's start image holds a stamp record of format 257.
    QCOMPARE(int(out.data()[112] | (out.data()[113] << 8)), 257);
    t->detach();
}

void TstDevTaskEmu::writeThenRead()
{
    QVERIFY(connectLink());
    TDevCfg cfg;
    fillPattern(cfg, 31337);
    QScopedPointer<WDevTaskWd> w(new WDevTaskWd(nullptr, 2, link, &cfg, ModeUser));
    QVERIFY(runTask(w.data()));
    QVERIFY2(w->isDone(), qPrintable(log->lines.join('\n')));
    QCOMPARE(w->statusText(), QString::fromUtf8("Контроллер Z-740, конфигурация загружена."));
    QCOMPARE(memory(8137), w->imageBytes());
    w->detach();

    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data()));
    TDevCfg out;
    QVERIFY(r->takeResult(out));
    int n = 0;
    const TCfgRow *rows = TCfgImage::rows(&n);
    for (int i = 0; i < n; ++i)
        QCOMPARE(std::memcmp(out.data() + rows[i].slot.offset, cfg.data() + rows[i].slot.offset,
                             rows[i].slot.length), 0);
    r->detach();
}

void TstDevTaskEmu::shortReads()
{
    // Every read answers 7 bytes fewer than asked. The task goes on with
    // what came (8 -> 1 byte, then the rest of the header), until a read of
    // 7 bytes or less comes back empty, which ends it with the failure text.
    QVERIFY(connectLink(QStringList() << "--short" << "7" << "--short-on" << "cfg-read"));
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data()));
    QCOMPARE(r->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(r->statusText(), QString::fromUtf8("Ошибка. Чтение конфигурации прервано."));
    r->detach();
}

void TstDevTaskEmu::overConfirmedWriteFails()
{
    QVERIFY(connectLink(QStringList() << "--len-echo" << "3" << "--len-echo-on" << "cfg-write"));
    TDevCfg cfg;
    QScopedPointer<WDevTaskWd> w(new WDevTaskWd(nullptr, 2, link, &cfg, ModeUser));
    QVERIFY(runTask(w.data()));
    QVERIFY(!w->isDone());
    QCOMPARE(w->statusText(), QString::fromUtf8("Ошибка. Загрузка конфигурации прервана."));
    w->detach();
}

void TstDevTaskEmu::damagedImages_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("line");
    QTest::newRow("crc32") << "crc32" << QString::fromUtf8("Конфигурация повреждена, ошибка CRC.");
    QTest::newRow("fcs") << "fcs" << QString::fromUtf8("Конфигурация повреждена, ошибка FCS.");
    QTest::newRow("type") << "type" << QString::fromUtf8("Конфигурация повреждена, ошибка HEAD ID=");
    QTest::newRow("length") << "length" << QString::fromUtf8("Конфигурация повреждена, ошибка CRC.");
    QTest::newRow("header-length") << "header-length" << QString::fromUtf8("Конфигурация повреждена, ошибка CRC.");
}

void TstDevTaskEmu::damagedImages()
{
    QFETCH(QString, mode);
    QFETCH(QString, line);
    QVERIFY(connectLink(QStringList() << "--image" << mode));
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data()));
    QCOMPARE(r->state(), quint8(WDevTaskRd::StFailed));
    QCOMPARE(r->statusText(), QString::fromUtf8("Ошибка. Чтение конфигурации прервано."));
    QVERIFY2(!log->lines.filter(line).isEmpty(), qPrintable(log->lines.join('\n')));
    TDevCfg out;
    QVERIFY(!r->takeResult(out));
    r->detach();
}

void TstDevTaskEmu::incompatibleController()
{
    QVERIFY(connectLink());
    QVERIFY(emu.command("set sw-version 1.2.0"));
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data()));
    QCOMPARE(r->state(), quint8(WDevTaskRd::StFailed));
    r->detach();

    // The firmware mode reads it and keeps its descriptor.
    QScopedPointer<WDevTaskRd> r2(new WDevTaskRd(nullptr, 1, link, &defaults, ModeFirmware));
    QVERIFY(runTask(r2.data()));
    TDevCfg out;
    QVERIFY(r2->takeResult(out));
    QCOMPARE(int(out.dscSw.swVersion[1]), 2);
    r2->detach();
}

void TstDevTaskEmu::silenceFailsInTime()
{
    QVERIFY(connectLink());
    QVERIFY(emu.command("set silent cfg-read"));
    WDevTask::setReplyLimit(1500);
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data(), 30000));
    QCOMPARE(r->state(), quint8(WDevTaskRd::StFailed));
    r->detach();
}

void TstDevTaskEmu::wrongModuleFails()
{
    // The link gives up on a reply after 1.5 s, the task after 2 s, so the
    // failure still comes from the link.
    LinkTimings quick(LinkTimings::quick());
    QVERIFY(connectLink());
    QVERIFY(emu.command("set wrong-kind cfg-read"));
    WDevTask::setReplyLimit(2000);
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data(), 30000));
    QCOMPARE(r->state(), quint8(WDevTaskRd::StFailed));
    r->detach();
}

void TstDevTaskEmu::firmwareUpload()
{
    QVERIFY(connectLink(QStringList() << "--erase-ms" << "5"));
    QScopedPointer<WDevTaskFw> t(firmwareTask("fw.bin", firmware(9000)));
    QVERIFY(runTask(t.data(), 120000));
    QVERIFY2(t->isDone(), qPrintable(log->lines.join('\n')));
    QCOMPARE(t->statusText(), QString::fromUtf8("Контроллер Z-740, ПО загружено."));
    QVERIFY(emu.waitLine("flash-mode 1", 5000));
    t->detach();
}

void TstDevTaskEmu::firmwareBusyPolls()
{
    QVERIFY(connectLink(QStringList() << "--busy-polls" << "3" << "--erase-ms" << "1"));
    QScopedPointer<WDevTaskFw> t(firmwareTask("fw2.bin", firmware(700)));
    QVERIFY(runTask(t.data(), 60000));
    QVERIFY2(t->isDone(), qPrintable(log->lines.join('\n')));
    t->detach();
}

void TstDevTaskEmu::firmwareOverConfirmedFails()
{
    QVERIFY(connectLink(QStringList() << "--len-echo" << "1" << "--len-echo-on" << "flash-program"
                                      << "--erase-ms" << "1"));
    QScopedPointer<WDevTaskFw> t(firmwareTask("fw3.bin", firmware(700)));
    QVERIFY(runTask(t.data(), 60000));
    QVERIFY(!t->isDone());
    QCOMPARE(t->statusText(), QString::fromUtf8("Ошибка. Загрузка ПО прервана."));
    t->detach();
}

void TstDevTaskEmu::firmwareWithoutFlashId_data()
{
    QTest::addColumn<QStringList>("knobs");
    QTest::newRow("never answered") << QStringList({"--flash-id", "silent"});
    QTest::newRow("empty answer") << QStringList({"--flash-id", "empty"});
    QTest::newRow("capacity code 0") << QStringList({"--flash-id", "zero"});
    // Answered after the task has gone on: the late answer must not be
    // taken for the status reply awaited then.
    QTest::newRow("answered late") << QStringList({"--delay", "1500", "--delay-on", "flash-other"});
}

void TstDevTaskEmu::firmwareWithoutFlashId()
{
    QFETCH(QStringList, knobs);
    QVERIFY(connectLink(knobs << "--erase-ms" << "1"));
    QScopedPointer<WDevTaskFw> t(firmwareTask("fw4.bin", firmware(4200)));
    QVERIFY(runTask(t.data(), 60000));
    QVERIFY2(t->isDone(), qPrintable(log->lines.join('\n')));
    QVERIFY(emu.waitLine("flash-mode 1", 5000));
    t->detach();
}

void TstDevTaskEmu::lateDeviceCheckReplyDoesNotSpoilTheRead()
{
    // The device check at connect gives up after 5 s; its answer comes at
    // 6 s, after the automatic read has asked for the descriptor. On the wire
    // that answer cannot be told from the read's own, so the read takes the
    // first descriptor that comes; its own answer, coming later, must not be
    // taken for a reply of the configuration memory: the read completes.
    QVERIFY(connectLink(QStringList() << "--delay" << "6000" << "--delay-on" << "descriptor"));
    WDevTask::setReplyLimit(20000);
    TDevCfg defaults;
    QScopedPointer<WDevTaskRd> r(new WDevTaskRd(nullptr, 1, link, &defaults, ModeUser));
    QVERIFY(runTask(r.data(), 40000));
    QVERIFY2(r->state() == WDevTaskRd::StRead, qPrintable(log->lines.join('\n')));
    TDevCfg out;
    QVERIFY(r->takeResult(out));
    r->detach();
}

void TstDevTaskEmu::linkDropMidWrite()
{
    // The controller drops the connection in the middle of a configuration
    // write and the link is back 200 ms later. The write ends when the link
    // goes down, with the line on what the controller now holds, before the
    // link is up again (when the main window starts its read); no line says
    // that the controller did not answer.
    LinkTimings quick(LinkTimings::quick());
    QVERIFY(connectLink());
    QVERIFY(emu.command("set delay-on cfg-write"));
    QVERIFY(emu.command("set delay 10"));
    const QString upMark = QStringLiteral("<link up>");
    connect(link, &TLink::sgConnect, log, [this, upMark]() {
        if (link->isConnected())
            log->lines << upMark;
    });
    TDevCfg cfg;
    fillPattern(cfg, 4711);
    QScopedPointer<WDevTaskWd> w(new WDevTaskWd(nullptr, 2, link, &cfg, ModeUser));
    connect(w.data(), &WDevTask::sgLog, log, &Log::add);
    QTRY_VERIFY_WITH_TIMEOUT(w->progressValue() >= 30, StateWaitMs);
    // From here the pieces go unanswered: the drop comes while one is
    // awaited, whose reply the link forgets.
    QVERIFY(emu.command("set silent cfg-write"));
    QTest::qWait(100);
    QCOMPARE(w->state(), quint8(WDevTaskWd::StWriting));
    // The link's first coming up may have been heard only after the write
    // started: the marks that count come after the drop.
    log->lines.removeAll(upMark);
    QVERIFY(emu.command("close"));
    QTRY_VERIFY_WITH_TIMEOUT(log->lines.contains(upMark), StateWaitMs);
    QCoreApplication::sendPostedEvents(w.data(), QEvent::MetaCall);
    const QStringList expected = QStringList()
                                 << QString::fromUtf8("Процесс загрузки конфигурации запущен.")
                                 << QString::fromUtf8("Запись конфигурации не завершена: контроллер содержит "
                                                      "неполную конфигурацию, её необходимо записать заново.")
                                 << upMark;
    QVERIFY2(log->lines == expected, qPrintable(log->lines.join('\n')));
    QCOMPARE(w->state(), quint8(WDevTaskWd::StFailed));
    QCOMPARE(w->statusText(), QString::fromUtf8("Ошибка. Загрузка конфигурации прервана."));
    w->detach();
}

QTEST_MAIN(TstDevTaskEmu)
#include "tst_devtask_emu.moc"
