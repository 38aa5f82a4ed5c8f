// The oscilloscope and the trace window end to end: window -> link object ->
// remote link (TCP requests, RTP streams) on loopback -> the controller
// emulator, and back.
#include "tests/harness/emulink.h"
#include "tests/harness/pcapread.h"
#include "tests/harness/toolhelpers.h"
#include "tests/harness/toolscenario.h"

#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/accessmode.h"
#include "source/termsettings.h"
#include "tools/wdevoscilloscope.h"
#include "tools/wdevtrace.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QDial>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Works the oscilloscope and trace windows through their own buttons, boxes and dials, then checks
// both ends: what the window shows and the lines the emulator prints about the requests it got. A
// test first calls connectLink, which fills rig, link and area, and then puts one window on that
// link. The emulator's lines are read in order and used up as they are read, so what a test waits
// for decides what its later checks still see. cleanup takes the window down first and the
// emulator last.
class TstToolsEmu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void scopeMeasuresTheGenerator();
    void generatorUpdatesDebounced();
    void scopeSwitchedOff_data();
    void scopeSwitchedOff();
    void scopeLinkLoss();
    void traceCapture();

private:
    bool connectLink(const QStringList &emuArgs = QStringList());
    WDevOscilloscope *scope(int index);
    QPushButton *button(QWidget *w, const char *text) { return childWithText<QPushButton>(w, QString::fromUtf8(text)); }
    QGroupBox *generator(QWidget *w) { return childWithText<QGroupBox>(w, QStringLiteral("Генератор")); }
    QDial *frequencyDial(QWidget *w);
    // Every emulator line up to and including the first that starts with `last`.
    QStringList linesUntil(const QString &last, int ms = StateWaitMs);

    harness::EmuLink rig;
    // A reference into rig, so rig has to stay declared above it.
    EmuProcess &emu = rig.emu;
    // Comes from rig.openLink and is not deleted here. cleanup sets it to null after rig.stop, so
    // no test starts with the pointer of the one before.
    TLink *link = nullptr;
    std::unique_ptr<QMdiArea> area;
    // Turns null by itself when the window is destroyed elsewhere, as in the "close" row of
    // scopeSwitchedOff. cleanup relies on that to avoid a second delete.
    QPointer<WWinSub> window;
    QTemporaryDir dir;
};

void TstToolsEmu::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    QVERIFY(dir.isValid());
}

void TstToolsEmu::cleanup()
{
    // The window goes while its link and the area around it still exist. This also runs after a
    // failed check, when the test has left its window open.
    if (window) {
        window->detach();
        delete window;
    }
    area.reset();
    rig.stop();
    link = nullptr;
}

// Returns a bool because QVERIFY leaves with a plain return and does not compile in a function
// with a result. Callers wrap the call in QVERIFY instead.
bool TstToolsEmu::connectLink(const QStringList &emuArgs)
{
    if (!rig.startEmulator(emuArgs))
        return false;
    link = rig.openLink(ModeService);
    area.reset(new QMdiArea);
    if (!rig.waitUp())
        return false;
    // The stream channel is up once the emulator has the terminal's report.
    return emu.waitLine(QStringLiteral("rtp-peer"), StateWaitMs);
}

WDevOscilloscope *TstToolsEmu::scope(int index)
{
    // The id holds 26 in its low 16 bits and the index above them: index 3 gives 196608 + 26 =
    // 196634.
    auto *w = new WDevOscilloscope(nullptr, 26 | (index << 16), link);
    area->addSubWindow(w);
    window = w;
    return w;
}

QDial *TstToolsEmu::frequencyDial(QWidget *w)
{
    // Dials carry no text to search for, so the frequency dial is known by its minimum of 807.
    // Changing that range in the window makes this return null.
    const QList<QDial *> dials = w->findChildren<QDial *>();
    for (QDial *d : dials)
        if (d->minimum() == 807)
            return d;
    return nullptr;
}

QStringList TstToolsEmu::linesUntil(const QString &last, int ms)
{
    QStringList out;
    QString line;
    // The empty prefix takes any line. The time limit starts again for each line, so it bounds the
    // silence between lines and not the whole wait. On a timeout the list comes back without
    // `last`, so callers check its size or content.
    while (emu.waitLine(QString(), ms, &line)) {
        out << line;
        if (line.startsWith(last))
            break;
    }
    return out;
}

void TstToolsEmu::scopeMeasuresTheGenerator()
{
    QVERIFY(connectLink());
    WDevOscilloscope *w = scope(1);
    QPushButton *start = button(w, "Старт");
    QVERIFY(start->isEnabled());
    QVERIFY(generator(w)->isEnabled());
    start->click();
    // The same button now reads "Стоп". The pointer taken earlier is kept because a search for
    // "Старт" would no longer find it.
    QCOMPARE(start->text(), QStringLiteral("Стоп"));
    QVERIFY(emu.waitLine(QStringLiteral("scope-run 1 1")));
    // Without the tone the input is quiet noise.
    QTRY_VERIFY_WITH_TIMEOUT(scopeRms(w) >= 0 && scopeRms(w) < 1.0, StateWaitMs);
    generator(w)->setChecked(true);
    // The numbers are the scope's index, the frequency dial's value and the level. The level gives
    // 16223 / 32767 / 1.41421 = 0.3501, which the scope shows as about 350.
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen 1 8192 16223")));
    // A 1000 Hz tone of level 16223: RMS 16223 / 32767 / sqrt(2).
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(scopeRms(w) - 350.07) < 1.0, StateWaitMs);
}

void TstToolsEmu::generatorUpdatesDebounced()
{
    QVERIFY(connectLink());
    WDevOscilloscope *w = scope(0);
    button(w, "Старт")->click();
    generator(w)->setChecked(true);
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen 0 8192 16223")));
    // Three moves in a row: one request, with the last value.
    QDial *f = frequencyDial(w);
    // No event loop runs between the three calls, so all three changes are made before a delayed
    // request can go out.
    f->setValue(1000);
    f->setValue(2000);
    f->setValue(3000);
    QString line;
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen"), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("scope-gen 0 3000 16223"));
    // Silence can only be shown for a limited time: a second request within 700 ms fails the test.
    QVERIFY(!emu.waitLine(QStringLiteral("scope-gen"), 700));
    // Reset puts the dials back; the generator follows.
    button(w, "Сброс")->click();
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen"), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("scope-gen 0 8192 16223"));
    // With the generator off the dials send nothing.
    generator(w)->setChecked(false);
    // Switching off is sent as a request too, with frequency and level both 0.
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen"), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("scope-gen 0 0 0"));
    button(w, "Сброс")->click();
    QVERIFY(!emu.waitLine(QStringLiteral("scope-gen"), 700));
}

void TstToolsEmu::scopeSwitchedOff_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("stop") << false;
    QTest::newRow("close") << true;
}

void TstToolsEmu::scopeSwitchedOff()
{
    QFETCH(bool, close);
    QVERIFY(connectLink());
    WDevOscilloscope *w = scope(3);
    button(w, "Старт")->click();
    generator(w)->setChecked(true);
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen 3 8192 16223")));
    // Well above the quiet input, which reads under 1, and below the tone's 350, so the tone is
    // known to be flowing before it is cut off.
    QTRY_VERIFY_WITH_TIMEOUT(scopeRms(w) > 300, StateWaitMs);
    if (close) {
        // As the main window closes a child.
        w->detach();
        // The window lives on until the event loop deletes it. If that has not happened when the
        // test ends, cleanup deletes it through the QPointer.
        w->deleteLater();
    } else {
        button(w, "Стоп")->click();
        // Finding the button under "Старт" again also shows that its caption went back.
        QCOMPARE(button(w, "Старт")->isChecked(), false);
        QVERIFY(!generator(w)->isChecked());
    }
    // The generator goes off first, then the stream.
    const QStringList lines = linesUntil(QStringLiteral("scope-run 3 0"));
    // Guards the access to the last but one line below when the wait timed out early.
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("scope-gen 3 0 0"));
    // Fields count from 0, so this is the fourth: a line "scope-run 3 0 120" would give 120.
    QVERIFY(lines.last().section(' ', 3).toInt() > 0);
}

void TstToolsEmu::scopeLinkLoss()
{
    QVERIFY(connectLink());
    WDevOscilloscope *w = scope(0);
    QPushButton *start = button(w, "Старт");
    start->click();
    generator(w)->setChecked(true);
    QVERIFY(emu.waitLine(QStringLiteral("scope-gen 0 8192 16223")));
    // Makes the emulator drop the connection while both stream and generator are on.
    QVERIFY(emu.command(QStringLiteral("close")));
    QTRY_VERIFY_WITH_TIMEOUT(!start->isEnabled(), StateWaitMs);
    QVERIFY(!start->isChecked());
    QCOMPARE(start->text(), QStringLiteral("Старт"));
    QVERIFY(!generator(w)->isChecked());
    QVERIFY(!generator(w)->isEnabled());
    // The link comes back by itself; the stream stays off until Start.
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(), StateWaitMs);
    // Waited for separately, since the link being up does not mean that the window has handled it
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), StateWaitMs);
    QVERIFY(!start->isChecked());
    // The scope-run line of the first start came before the scope-gen line waited for above, so a
    // match here would be a new request.
    QVERIFY(!emu.waitLine(QStringLiteral("scope-run"), 700));
    start->click();
    QVERIFY(emu.waitLine(QStringLiteral("scope-run 0 1")));
}

void TstToolsEmu::traceCapture()
{
    // The echo option makes the emulator print a trace-frame line with the bytes of each frame,
    // which is what the window's output is compared with.
    QVERIFY(connectLink({QStringLiteral("--trace-rate"), QStringLiteral("40"), QStringLiteral("--trace-echo")}));
    auto *w = new WDevTrace(nullptr, 27, link);
    area->addSubWindow(w);
    window = w;
    QSignalSpy log(w, &WDevTrace::sgLog);
    const QString radio = QString::fromUtf8("Радио");
    childWithText<QCheckBox>(w, radio + " (RX)")->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("LAN (RX)"))->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("LAN (TX)"))->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("Дисплей"))->setChecked(true);
    const QString path = dir.filePath(QStringLiteral("capture.pcap"));
    // Answers the file dialog that checking "Файл" opens, so it has to exist before that line.
    DialogAnswers answers({path});
    childWithText<QCheckBox>(w, QStringLiteral("Файл"))->setChecked(true);
    QVERIFY(childWithText<QCheckBox>(w, QStringLiteral("Файл"))->isChecked());
    button(w, "Старт")->click();
    QTextEdit *display = w->findChild<QTextEdit *>();
    QTRY_VERIFY_WITH_TIMEOUT(display->document()->blockCount() > 60, StateWaitMs);
    // Hold the frames; what is on its way arrives, then nothing more.
    QVERIFY(emu.command(QStringLiteral("set trace-rate 0")));
    // This text does not come, so the call collects everything printed until one second passes
    // without a line.
    const QStringList lines = linesUntil(QStringLiteral("no line expected"), 1000);

    QStringList switches;
    QVector<QByteArray> lan;
    int radioFrames = 0;
    for (const QString &l : lines) {
        if (l.startsWith(QLatin1String("trace-switch")))
            switches << l;
        if (!l.startsWith(QLatin1String("trace-frame ")))
            continue;
        // A line "trace-frame 2 0a0b" gives channel 2 and the bytes 0A 0B. Channels 2 and 3 are
        // LAN and are kept for the file check; the rest are only counted.
        const int channel = l.section(' ', 1, 1).toInt();
        if (channel == 2 || channel == 3)
            lan << QByteArray::fromHex(l.section(' ', 2, 2).toLatin1());
        else
            ++radioFrames;
    }
    // Switched on lowest channel first.
    QCOMPARE(switches, (QStringList{"trace-switch 0 1", "trace-switch 2 1", "trace-switch 3 1"}));
    // Without a minimum, the comparisons below could pass on empty lists.
    QVERIFY(lan.size() > 20);
    QVERIFY(radioFrames > 5);
    // Every frame is either shown or counted in a line that says how many
    // were not shown (a busy display skips what it has no time for).
    const auto accounted = [display] {
        const QRegularExpression skipped(QStringLiteral("; ") + QString::fromUtf8("Не показано кадров")
                                         + QStringLiteral(": (\\d+)$"));
        int n = 0;
        const QStringList shown = display->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &l : shown) {
            const QRegularExpressionMatch m = skipped.match(l);
            // A line saying 17 frames were not shown adds 17, and an ordinary frame line adds 1.
            n += m.hasMatch() ? m.captured(1).toInt() : 1;
        }
        return n;
    };
    QTRY_COMPARE_WITH_TIMEOUT(accounted(), lan.size() + radioFrames, StateWaitMs);
    // Radio-port frames are no Ethernet frames: said once, not captured.
    QCOMPARE(log.size(), 1);

    // Stopping closes the file and switches every channel off.
    button(w, "Стоп")->click();
    QVERIFY(!childWithText<QCheckBox>(w, QStringLiteral("Файл"))->isChecked());
    const QStringList off = linesUntil(QStringLiteral("trace-switch 3 0"));
    QVERIFY(off.size() >= 3);
    QCOMPARE(off.at(off.size() - 3).section(' ', 0, 2), QStringLiteral("trace-switch 0 0"));
    QCOMPARE(off.at(off.size() - 2).section(' ', 0, 2), QStringLiteral("trace-switch 2 0"));
    // Radio (RX) is the only radio channel switched on, so the count in the answer for channel 0
    // must equal all radio frames seen.
    QCOMPARE(off.at(off.size() - 3).section(' ', 3).toInt(), radioFrames);

    int linkType = -1;
    QString error;
    const QVector<PcapRecord> records = readPcap(path, &linkType, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(linkType, DLT_EN10MB);
    QCOMPARE(records.size(), lan.size());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < records.size(); ++i) {
        // Compared by position, so this checks the order of the two LAN channels together as well
        // as the bytes.
        QCOMPARE(records[i].data, lan[i]);
        QVERIFY(ipv4FrameOk(records[i].data));
        QVERIFY(records[i].sec > now - 120 && records[i].sec <= now);
    }
}

QTEST_MAIN(TstToolsEmu)
#include "tst_tools_emu.moc"
