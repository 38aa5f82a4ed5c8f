// The trace window on its own: acceptance and the channel mask, the lines on
// the display, its bound, the output files chosen through the dialog, the
// link going down (also while the dialog waits), and random messages.
#include "tools/wdevtrace.h"

#include "app/tmodalscope.h"
#include "link/tlink.h"
#include "source/accessmode.h"
#include "tests/harness/emuport.h"
#include "tests/harness/patience.h"
#include "tests/harness/toolhelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {
constexpr int TraceKind = 27;
const QString Radio = QString::fromUtf8("Радио");
// These two texts must match the window's filters letter for letter: the tests choose a filter by
// them and compare the dialog's list with them.
const QString PcapFilter = QString::fromUtf8("PCAP файл (*.pcap)");
const QString TextFilter = QString::fromUtf8("текстовый файл (*.txt)");

// The display once the lines on their way to it have arrived.
QStringList displayLines(WDevTrace *w)
{
    // A timeout only warns here. The caller's checks on the returned lines then decide whether the
    // test fails.
    if (!QTest::qWaitFor([w] { return !w->displayPending(); }, StateWaitMs))
        qWarning("the display did not take its lines");
    QString text = w->findChild<QTextEdit *>()->toPlainText();
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line ends with a newline, so "a\nb\n" splits into three parts and the empty last one is
    // dropped. An empty display gives one empty part and so an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

const QString NotShown = QString::fromUtf8("Не показано кадров");

// A frame that starts with its number, big-endian, in two bytes.
QByteArray frameNumbered(int n, int size = 2)
{
    // The size must be at least 2 to hold the number. The number is kept modulo 65536: 259 gives
    // the bytes 01 03, and any further bytes are 5A.
    QByteArray f(size, '\x5a');
    f[0] = char(n >> 8);
    f[1] = char(n);
    return f;
}

// The end of the line of frameNumbered(n, size).
QString numberTail(int n, int size = 2)
{
    // Upper case is wanted for the digits but not for the "0x", so the prefix is put back after
    // toUpper. With n = 259 and size 4 the result is "0x01, 0x03, 0x5A, 0x5A, ".
    QString t = QStringLiteral("0x%1, 0x%2, ")
                    .arg(n >> 8 & 255, 2, 16, QLatin1Char('0'))
                    .arg(n & 255, 2, 16, QLatin1Char('0'))
                    .toUpper()
                    .replace(QStringLiteral("0X"), QStringLiteral("0x"));
    for (int i = 2; i < size; ++i)
        t += QStringLiteral("0x5A, ");
    return t;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask QFileInfo as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Feeds hand-made messages straight into the window's readData and checks the display, the output
// file, the log signal and the state of the boxes. The base class supplies the window w, the link
// and the calls that renew and release them around each test or data row. Most tests use make,
// whose link is not connected; those that need a link going up and down use makeOnEmu. The usual
// order is channels, Start, then "Файл" with a DialogAnswers already in place to answer the
// dialog.
class TstTrace : public QObject, ToolWindowRig<WDevTrace>
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void acceptance_data();
    void acceptance();
    void newestFirst();
    void displayIsBounded_data();
    void displayIsBounded();
    void displaySkipsWhatItCannotShow_data();
    void displaySkipsWhatItCannotShow();
    void resetClearsDisplay();
    void files_data();
    void files();
    void fileRefused_data();
    void fileRefused();
    void replaceAskedForCompletedName_data();
    void replaceAskedForCompletedName();
    void dialogsThroughModalHook();
    void stopClosesFile();
    void radioFramesIntoPcapNotedOnce();
    void writeErrorReportedOnce();
    void linkDownStops();
    void linkDownWhileAskingForFile();
    void switchesOnlyOnALiveLink();
    void randomMessages();

private:
    WDevTrace *make();
    // The window on the emulated controller, whose link can go down.
    WDevTrace *makeOnEmu();
    // The trace switches the emulated controller's link took, in order:
    // "channel:on".
    QStringList switches() const;
    QCheckBox *box(const QString &text) { return childWithText<QCheckBox>(w, text); }
    QPushButton *startButton();
    void setChannels(quint8 mask);
    void feed(int index, const QByteArray &frame, int kind = 1);

    // Shared by all tests of the program, so each test or row uses file or folder names of its
    // own.
    QTemporaryDir dir;
    std::unique_ptr<harness::EmuPort> emu;
};

void TstTrace::init()
{
    renew(ModeService);
}

void TstTrace::cleanup()
{
    // The window goes before the emulated port, because a window from makeOnEmu holds a pointer to
    // it.
    release();
    emu.reset();
}

WDevTrace *TstTrace::make()
{
    return add(new WDevTrace(nullptr, TraceKind, link.get()));
}

WDevTrace *TstTrace::makeOnEmu()
{
    emu.reset(new harness::EmuPort);
    return add(new WDevTrace(nullptr, TraceKind, emu.get()));
}

QStringList TstTrace::switches() const
{
    QStringList list;
    // Each request becomes text such as "2:1", channel 2 on, so a whole sequence can be compared
    // as one list. A request of another kind or length shows up as "not a switch" and makes that
    // comparison fail.
    for (const harness::PortRequest &r : emu->of(25)) {
        if (r.kind == 0 && r.data.size() == 1)
            list << QStringLiteral("%1:%2").arg(r.index).arg(int(r.data[0]));
        else
            list << QStringLiteral("not a switch");
    }
    return list;
}

QPushButton *TstTrace::startButton()
{
    // The button's caption changes with its state, so both captions are tried. The result is null
    // if the window has neither.
    QPushButton *b = childWithText<QPushButton>(w, QStringLiteral("Старт"));
    return b ? b : childWithText<QPushButton>(w, QStringLiteral("Стоп"));
}

void TstTrace::setChannels(quint8 mask)
{
    const QString names[4] = {Radio + " (RX)", Radio + " (TX)", "LAN (RX)", "LAN (TX)"};
    // Bit i stands for channel i, and boxes whose bit is clear are unchecked: 0x5 leaves radio RX
    // and LAN RX on and the two TX boxes off.
    for (int i = 0; i < 4; ++i)
        box(names[i])->setChecked(mask & (1 << i));
}

void TstTrace::feed(int index, const QByteArray &frame, int kind)
{
    // Kind 1 carries a frame and kind 0 is the answer to a switch. The message goes to the window
    // directly, so no test that uses this depends on a link delivering it.
    QByteArray msg = toolMsg(25, kind, index, frame);
    w->readData(msg);
}

void TstTrace::construction()
{
    make();
    for (const QString &t : {Radio + " (RX)", Radio + " (TX)", QStringLiteral("LAN (RX)"), QStringLiteral("LAN (TX)"),
                             QStringLiteral("Файл"), QStringLiteral("Дисплей")}) {
        QVERIFY2(box(t), qPrintable(t));
        // Nothing may be on at the start: no channel, no display and no file.
        QVERIFY(!box(t)->isChecked());
    }
    QVERIFY(childWithText<QLabel>(w, QStringLiteral("Каналы:")));
    QVERIFY(childWithText<QLabel>(w, QStringLiteral("Вывод:")));
    QVERIFY(childWithText<QPushButton>(w, QStringLiteral("Сброс")));
    QVERIFY(childWithText<QPushButton>(w, QStringLiteral("Закрыть")));
    QVERIFY(startButton());
    QCOMPARE(startButton()->text(), QStringLiteral("Старт"));
    QVERIFY(startButton()->isCheckable());
    // Without a connected link the button is disabled, so a click would do nothing. The other
    // tests start the trace with setChecked, which works on a disabled button too.
    QVERIFY(!startButton()->isEnabled());
}

void TstTrace::acceptance_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QString>("line"); // without the time; empty: dropped

    // A byte above 0x7F and a zero byte in the middle: sign extension would spoil the first in the
    // hex output, and treating the frame as a C string would cut it at the second.
    const QByteArray f = QByteArray::fromHex("ff007f");
    QTest::newRow("port tx") << 0x2 << true << toolMsg(25, 1, 1, f) << "Port Tx=>0xFF, 0x00, 0x7F, ";
    QTest::newRow("port rx") << 0x1 << true << toolMsg(25, 1, 0, f) << "Port Rx=>0xFF, 0x00, 0x7F, ";
    QTest::newRow("lan rx") << 0xF << true << toolMsg(25, 1, 2, QByteArray::fromHex("01ab")) << "LAN Rx=>0x01, 0xAB, ";
    QTest::newRow("lan tx") << 0x8 << true << toolMsg(25, 1, 3, f) << "LAN Tx=>0xFF, 0x00, 0x7F, ";
    // The module number is 9 and not 25, yet the line is expected: the window goes by kind, index
    // and status.
    QTest::newRow("other module") << 0x8 << true << toolMsg(9, 1, 3, f) << "LAN Tx=>0xFF, 0x00, 0x7F, ";
    // Index 2 needs mask bit 0x4, and only 0x1 is set.
    QTest::newRow("channel off") << 0x1 << true << toolMsg(25, 1, 2, f) << "";
    QTest::newRow("stopped") << 0xF << false << toolMsg(25, 1, 2, f) << "";
    // The last argument is the status; 0 marks a failed message, which must not be shown even
    // though it carries a frame.
    QTest::newRow("failed") << 0xF << true << toolMsg(25, 1, 2, f, 0) << "";
    QTest::newRow("switch answer") << 0xF << true << toolMsg(25, 0, 2, f) << "";
    QTest::newRow("empty frame") << 0xF << true << toolMsg(25, 1, 2, QByteArray()) << "";
    // There are four channels, 0 to 3. Both 4, just past the end, and 255, the largest byte, must
    // be dropped without touching the mask or the names.
    QTest::newRow("index 4") << 0xF << true << toolMsg(25, 1, 4, f) << "";
    QTest::newRow("index 255") << 0xF << true << toolMsg(25, 1, 255, f) << "";
    // The header takes 9 bytes, so 8 bytes end inside it and there is no frame to read.
    QTest::newRow("short header") << 0xF << true << toolMsg(25, 1, 2, f).left(8) << "";
    QTest::newRow("empty") << 0xF << true << QByteArray() << "";
}

void TstTrace::acceptance()
{
    QFETCH(int, mask);
    QFETCH(bool, running);
    QFETCH(QByteArray, msg);
    QFETCH(QString, line);
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(quint8(mask));
    // Set after the channels and the display, so the window is fully set up when the message
    // arrives.
    startButton()->setChecked(running);
    w->readData(msg);
    const QStringList lines = displayLines(w);
    if (line.isEmpty()) {
        // A dropped message leaves no line at all, not even one with only a time.
        QVERIFY(lines.isEmpty());
        return;
    }
    QCOMPARE(lines.size(), 1);
    // Matches a line such as "12:34:56:789; LAN Tx=>0xFF, 0x00, 0x7F, " and captures what follows
    // the time, since the time itself cannot be known beforehand.
    const QRegularExpression re(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d; (.*)$"));
    const QRegularExpressionMatch m = re.match(lines[0]);
    QVERIFY2(m.hasMatch(), qPrintable(lines[0]));
    QCOMPARE(m.captured(1), line);
}

void TstTrace::newestFirst()
{
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(0xF);
    startButton()->setChecked(true);
    // The channels differ as well as the bytes, so a line in the wrong place shows up in its name
    // and its data.
    feed(0, "\x01");
    feed(2, "\x02");
    feed(3, "\x03");
    const QStringList lines = displayLines(w);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("LAN Tx=>0x03, "));
    QVERIFY(lines[1].endsWith("LAN Rx=>0x02, "));
    QVERIFY(lines[2].endsWith("Port Rx=>0x01, "));
    // Trace lines leave no undo history behind to grow without end.
    QVERIFY(!w->findChild<QTextEdit *>()->document()->isUndoAvailable());
    // Without "Дисплей" nothing more is shown.
    box(QStringLiteral("Дисплей"))->setChecked(false);
    feed(3, "\x04");
    // Still three lines: the new frame is not added, and the lines already shown are not cleared
    // when the box goes off.
    QCOMPARE(displayLines(w).size(), 3);
}

void TstTrace::displayIsBounded_data()
{
    // Frames fed between the display's updates, each batch small enough to
    // be shown whole: lines already shown are pushed out at the bottom.
    QTest::addColumn<QList<int>>("batches");
    // The lines of these frames are 34 characters long and a separator.
    const int batch = TTraceDisplay::MinBatchChars / 35;
    // Both lists add up to MaxLines + 3 frames, so frames 0, 1 and 2 must go in both rows. They
    // differ in where the bound is crossed.
    QList<int> even, uneven;
    for (int n = 0; n < WDevTrace::MaxLines + 3; n += batch)
        even.append(qMin(batch, WDevTrace::MaxLines + 3 - n));
    for (int n = 0; n < WDevTrace::MaxLines - 2; n += batch)
        uneven.append(qMin(batch, WDevTrace::MaxLines - 2 - n));
    // At this point the display holds MaxLines - 2 lines. Two of the five new ones fit and the
    // other three push out the three oldest, all within one update.
    uneven.append(5);
    QTest::newRow("three beyond") << even;
    QTest::newRow("last batch crosses the bound") << uneven;
}

void TstTrace::displayIsBounded()
{
    QFETCH(QList<int>, batches);
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(0x4);
    startButton()->setChecked(true);
    int n = 0;
    for (int count : batches) {
        for (int i = 0; i < count; ++i, ++n)
            feed(2, frameNumbered(n));
        // Called for its wait, not its result: the display must have taken this batch before the
        // next is fed, or the two would merge and lines could be skipped.
        displayLines(w);
    }
    const QStringList lines = displayLines(w);
    // The cast gives both sides of QCOMPARE the same type.
    QCOMPARE(lines.size(), int(WDevTrace::MaxLines));
    QVERIFY2(lines.first().endsWith(numberTail(n - 1)), qPrintable(lines.first()));
    QVERIFY2(lines.at(1).endsWith(numberTail(n - 2)), qPrintable(lines.at(1)));
    // The three oldest went; nothing was left out.
    QVERIFY2(lines.last().endsWith(numberTail(3)), qPrintable(lines.last()));
    QVERIFY(!lines.join('\n').contains(NotShown));
    // One empty paragraph ends the document, as after any insertion.
    QVERIFY(w->findChild<QTextEdit *>()->toPlainText().endsWith(QLatin1Char('\n')));
}

void TstTrace::displaySkipsWhatItCannotShow_data()
{
    // Frames fed between two updates of the display, in two batches.
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("size");
    // Here the number of lines is the limit: even a display emptied for this batch could not hold
    // all of its frames.
    QTest::newRow("more short frames than the display keeps") << WDevTrace::MaxLines + 3 << 2;
    QTest::newRow("long frames") << 300 << 1500;
}

void TstTrace::displaySkipsWhatItCannotShow()
{
    QFETCH(int, frames);
    // A line takes 6 characters per byte plus 23: 14 for the time, 8 for the channel and 1 for the
    // separator. That makes 35 characters for 2 bytes and 9023 for 1500. The limit on a batch
    // checked further down is worked out from this.
    QFETCH(int, size);
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(0x4);
    startButton()->setChecked(true);
    // The size is in the name, so the two rows write separate files.
    const QString path = dir.filePath(QStringLiteral("skip%1.pcap").arg(size));
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    // Each batch: its newest frames, newest first, then one line for the
    // frames it left out, on top of what the batch before showed.
    const QRegularExpression skipped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d; ") + NotShown
                                     + QStringLiteral(": (\\d+)$"));
    // Runs on through both batches, so every frame in the file has its own number and the newest
    // one is n - 1.
    int n = 0;
    for (int batch = 0; batch < 2; ++batch) {
        for (int i = 0; i < frames; ++i, ++n)
            feed(2, frameNumbered(n, size));
        const QStringList lines = displayLines(w);
        QVERIFY(lines.size() <= WDevTrace::MaxLines);
        int at = 0;
        // Line `at` must be frame n - 1 - at, which allows no gap among the frames shown. The loop
        // stops at the notice, and `at` is then the number of frames this batch did show.
        for (; at < lines.size() && !lines.at(at).contains(NotShown); ++at)
            QVERIFY2(lines.at(at).endsWith(numberTail(n - 1 - at, size)), qPrintable(lines.at(at).right(40)));
        // However long the frames are, the newest one has to appear.
        QVERIFY(at >= 1);
        QVERIFY2(at < lines.size(), "no line says what was left out");
        const QRegularExpressionMatch m = skipped.match(lines.at(at));
        QVERIFY(m.hasMatch());
        // Shown and left out must add up to the batch: if 7 of 300 frames are shown, the notice
        // has to say 293. The check after it allows one whole line even when that line alone is
        // longer than the batch's share.
        QCOMPARE(at + m.captured(1).toInt(), frames);
        // The batch laid out no more than its share.
        QVERIFY(at * (6 * size + 23) <= qMax<int>(TTraceDisplay::MaxBatchChars, 6 * size + 23));
        // Below: the newest line of the batch before, unless this batch
        // pushed all of that out.
        if (batch == 1 && at + 1 < lines.size())
            QVERIFY2(lines.at(at + 1).endsWith(numberTail(frames - 1, size)), qPrintable(lines.at(at + 1).right(40)));
    }
    // The file has every frame, in order.
    box(QStringLiteral("Файл"))->setChecked(false);
    const QByteArray bytes = fileBytes(path);
    // A capture file has a 24-byte header and 16 bytes before each frame. The row with long frames
    // feeds 600 of them, so it expects 24 + 600 * 1516 = 909624 bytes. Frames left out on the
    // display must still be here.
    QCOMPARE(bytes.size(), 24 + n * (16 + size));
    // Looks at about fifty frames spread over the file. qMax keeps the step from becoming 0, which
    // would loop for ever, if n were under 50.
    for (int i = 0; i < n; i += qMax(1, n / 50))
        QCOMPARE(bytes.mid(24 + i * (16 + size) + 16, size), frameNumbered(i, size));
}

void TstTrace::resetClearsDisplay()
{
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(0x1);
    startButton()->setChecked(true);
    feed(0, "ab");
    QCOMPARE(displayLines(w).size(), 1);
    childWithText<QPushButton>(w, QStringLiteral("Сброс"))->click();
    QCOMPARE(displayLines(w).size(), 0);
    feed(0, "cd");
    // Reset only empties the display. The trace keeps running, so the next frame appears without a
    // new start.
    QCOMPARE(displayLines(w).size(), 1);
}

void TstTrace::files_data()
{
    QTest::addColumn<QString>("name");   // as typed
    QTest::addColumn<QString>("filter"); // chosen in the dialog; empty: the first
    QTest::addColumn<QString>("made");   // the file written
    QTest::addColumn<bool>("pcap");
    // The first three rows give a complete name, which is used as typed. The format follows the
    // suffix in any letter case.
    QTest::newRow("text") << "a.txt" << TextFilter << "a.txt" << false;
    QTest::newRow("pcap") << "a.pcap" << QString() << "a.pcap" << true;
    QTest::newRow("upper-case pcap") << "trace.PCAP" << QString() << "trace.PCAP" << true;
    // Only the last part of the path counts: the folder's ".txt" must not turn this into a text
    // file.
    QTest::newRow("pcap under a folder named .txt") << "logs.txt/run.pcap" << QString() << "logs.txt/run.pcap" << true;
    // A name typed without a suffix takes the chosen filter's.
    QTest::newRow("no suffix, first filter") << "trace" << QString() << "trace.pcap" << true;
    QTest::newRow("no suffix, pcap filter") << "trace" << PcapFilter << "trace.pcap" << true;
    QTest::newRow("no suffix, text filter") << "trace" << TextFilter << "trace.txt" << false;
    QTest::newRow("no suffix, folder with a dot") << "logs.v1/trace" << QString() << "logs.v1/trace.pcap" << true;
    // A name of neither kind: the filter decides its format and its suffix.
    QTest::newRow("another suffix, first filter") << "tr.v3" << QString() << "tr.v3.pcap" << true;
    QTest::newRow("another suffix, text filter") << "tr.v3" << TextFilter << "tr.v3.txt" << false;
    // ".pcap" in the middle of the name does not count, since the name ends in ".bak". So the
    // chosen filter adds its own suffix and decides the format.
    QTest::newRow("suffix inside, text filter") << "a.pcap.bak" << TextFilter << "a.pcap.bak.txt" << false;
    // A suffix typed is kept whatever the filter.
    QTest::newRow("text name, pcap filter") << "b.txt" << PcapFilter << "b.txt" << false;
}

void TstTrace::files()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, made);
    QFETCH(bool, pcap);
    // Each row gets a folder named after it. Several rows write "trace.pcap", and an older file
    // would hide a failure to create the new one.
    const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + "/");
    const QString typed = folder + name;
    const QString path = folder + made;
    // Makes the subfolder from the row as well, because the window is not expected to create
    // folders.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    make();
    setChannels(0x5);
    startButton()->setChecked(true);
    // The first list holds the names given to the dialog and the second the filters chosen with
    // them.
    DialogAnswers answers({typed}, {filter});
    box(QStringLiteral("Файл"))->setChecked(true);
    QCOMPARE(answers.dialogs, 1);
    QCOMPARE(answers.dialogCaptions.value(0), QStringLiteral("Сохранить файл трассировки как"));
    QCOMPARE(answers.dialogFilters.value(0), QStringLiteral("PCAP файл (*.pcap);;текстовый файл (*.txt)"));
    QVERIFY2(answers.boxTexts.isEmpty(), qPrintable(answers.boxTexts.join('\n')));
    QVERIFY(box(QStringLiteral("Файл"))->isChecked());
    // When the name was completed, no file may be left under the name as typed.
    QVERIFY(typed == path || !QFileInfo::exists(typed));
    feed(2, QByteArray::fromHex("0102"));
    // A radio frame between two LAN frames: the text file keeps all three in order, while the
    // capture file must leave this one out.
    feed(0, QByteArray::fromHex("0a"));
    feed(2, QByteArray::fromHex("0304"));
    const QByteArray bytes = fileBytes(path);
    if (pcap) {
        // Two LAN frames of 2 bytes: 24 + 2 * 18 = 60 bytes.
        QCOMPARE(bytes.size(), 24 + 2 * (16 + 2));
        // The pcap magic number a1b2c3d4 stored low byte first, which tells readers that the other
        // header fields are little-endian too.
        QCOMPARE(bytes.left(4), QByteArray::fromHex("d4c3b2a1"));
        QCOMPARE(bytes.mid(24 + 16, 2), QByteArray::fromHex("0102"));
        // The second record starts at 24 + 18 = 42, and its data comes 16 bytes later, at 58.
        QCOMPARE(bytes.mid(24 + 18 + 16, 2), QByteArray::fromHex("0304"));
    } else {
        const QList<QByteArray> lines = bytes.split('\n');
        // Three lines that each end in a newline split into four parts, the last one empty.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith("; LAN Rx=>0x01, 0x02, "));
        QVERIFY(lines[1].endsWith("; Port Rx=>0x0A, "));
        QVERIFY(lines[2].endsWith("; LAN Rx=>0x03, 0x04, "));
        QVERIFY(lines[3].isEmpty());
    }
}

void TstTrace::fileRefused_data()
{
    QTest::addColumn<QString>("name");  // as typed; empty: cancelled
    QTest::addColumn<QString>("tried"); // the name the window opens
    QTest::addColumn<int>("warning");
    enum { None, WithReason };
    QTest::newRow("cancelled") << QString() << QString() << int(None);
    // What cannot be made is refused with the system's reason.
    QTest::newRow("no folder") << dir.filePath("missing/trace.pcap") << dir.filePath("missing/trace.pcap")
                               << int(WithReason);
    // The refusal must name the completed path, the one that was tried, and not the name as typed.
    QTest::newRow("no folder, no suffix") << dir.filePath("missing/trace") << dir.filePath("missing/trace.pcap")
                                          << int(WithReason);
    QTest::newRow("a folder") << dir.filePath("folder.txt") << dir.filePath("folder.txt") << int(WithReason);
}

void TstTrace::fileRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, tried);
    QFETCH(int, warning);
    if (QTest::currentDataTag() == QLatin1String("a folder"))
        QVERIFY(QDir().mkpath(tried));
    QString reason;
    // 1 is WithReason from the data function, whose enum is local to it and cannot be named here.
    if (warning == 1) {
        // As Qt's own file reports it.
        QFile probe(tried);
        // Opening the same path here gives the system's own wording, so the test does not depend
        // on the language or the exact text of the message. In the "a folder" row the folder has
        // to exist by now.
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        reason = probe.errorString();
        QVERIFY(!reason.isEmpty());
    }
    make();
    setChannels(0x4);
    startButton()->setChecked(true);
    DialogAnswers answers({name});
    // The dialog and the refusal box both run inside this call, so their results can be checked on
    // the next lines.
    box(QStringLiteral("Файл"))->setChecked(true);
    QCOMPARE(answers.dialogs, 1);
    const QString head = QStringLiteral("Файл ") + tried + QStringLiteral(" не удалось открыть");
    if (warning == 0)
        QVERIFY(answers.boxTexts.isEmpty());
    else
        QCOMPARE(answers.boxTexts, QStringList{head + QStringLiteral(": ") + reason + QStringLiteral(".")});
    // The box shows the state the window is in: no file.
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
    // The folder of the last row does exist, so the check asks for a plain file and not merely for
    // something under that name.
    QVERIFY(tried.isEmpty() || !QFileInfo(tried).isFile());
}

// A name typed into the real dialog: the dialog completes it by the
// window's rule (a name of neither kind gets the chosen filter's suffix)
// before it checks for the file, and its own single question names that
// file, the one written. A file under the name as typed is neither asked
// about nor touched; "No" keeps every file whole, and the box shows that no
// file is written.
void TstTrace::replaceAskedForCompletedName_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");      // into the dialog's folder; with a "/": the whole path
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("written");    // the file the trace goes to
    QTest::addColumn<int>("answer");         // to the dialog's question; NoButton: none may come
    // Only the name as typed exists and "b1.pcap" does not, so the dialog has nothing to ask
    // about.
    QTest::newRow("bare name only") << PcapFilter << "b1" << QStringList{"b1"} << "b1.pcap"
                                    << int(QMessageBox::NoButton);
    QTest::newRow("both, kept") << PcapFilter << "b1" << QStringList{"b1", "b1.pcap"} << "b1.pcap"
                                << int(QMessageBox::No);
    QTest::newRow("both, replaced") << PcapFilter << "b1" << QStringList{"b1", "b1.pcap"} << "b1.pcap"
                                    << int(QMessageBox::Yes);
    QTest::newRow("text kept") << TextFilter << "b1" << QStringList{"b1", "b1.txt"} << "b1.txt"
                               << int(QMessageBox::No);
    // A file of the other kind under the same base name does not count: "b1.txt" is written and
    // "b1.pcap" stays as it was.
    QTest::newRow("other filter's file") << TextFilter << "b1" << QStringList{"b1.pcap"} << "b1.txt"
                                         << int(QMessageBox::NoButton);
    QTest::newRow("another suffix, typed name only") << PcapFilter << "tr.v3" << QStringList{"tr.v3"}
                                                     << "tr.v3.pcap" << int(QMessageBox::NoButton);
    QTest::newRow("another suffix, both, kept") << PcapFilter << "tr.v3" << QStringList{"tr.v3", "tr.v3.pcap"}
                                                << "tr.v3.pcap" << int(QMessageBox::No);
    QTest::newRow("another suffix, text, replaced") << TextFilter << "tr.v3" << QStringList{"tr.v3", "tr.v3.txt"}
                                                    << "tr.v3.txt" << int(QMessageBox::Yes);
    // The dot is in the folder's name, so "trace7" still counts as having no suffix. The "/" makes
    // the test type the whole path.
    QTest::newRow("dotted folder, both, kept") << PcapFilter << "d.x/trace7" << QStringList{"d.x/trace7",
                                                                                            "d.x/trace7.pcap"}
                                               << "d.x/trace7.pcap" << int(QMessageBox::No);
    QTest::newRow("dotted folder, both, replaced") << PcapFilter << "d.x/trace7"
                                                   << QStringList{"d.x/trace7", "d.x/trace7.pcap"}
                                                   << "d.x/trace7.pcap" << int(QMessageBox::Yes);
    QTest::newRow("complete, kept") << TextFilter << "t.txt" << QStringList{"t.txt"} << "t.txt"
                                    << int(QMessageBox::No);
}

void TstTrace::replaceAskedForCompletedName()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    QFETCH(int, answer);
    const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',')
                                        + "/");
    // Made for every row, though only the "dotted folder" rows use it.
    QVERIFY(QDir().mkpath(folder + "d.x"));
    // Known content of a length that no file written here reaches, so a file that was cut,
    // replaced or added to can be told from an untouched one.
    const QByteArray old(7776, '\x5a');
    for (const QString &name : existing) {
        QFile f(folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), qint64(old.size()));
    }
    make();
    setChannels(0x5);
    startButton()->setChecked(true);
    DialogAnswers answers({folder + typed}, {filter});
    // Has the name typed into the real dialog, so the dialog's own check for an existing file
    // runs.
    answers.asUser = true;
    answers.wholePath = typed.contains('/');
    // An answer is queued only where a question is expected.
    if (answer != QMessageBox::NoButton)
        answers.boxAnswers.enqueue(QMessageBox::StandardButton(answer));
    box(QStringLiteral("Файл"))->setChecked(true);
    // The dialog must be gone before the results are looked at; one still open would take part in
    // the next row.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(answers.dialogs, 1);
    if (answer == QMessageBox::NoButton) {
        QVERIFY2(answers.boxTexts.isEmpty(), qPrintable(answers.boxTexts.join('|')));
    } else {
        // One question, in the dialog's own words, naming the completed name.
        QCOMPARE(answers.boxTexts.size(), 1);
        QVERIFY2(answers.boxTexts.first().startsWith(QFileInfo(written).fileName() + " "),
                 qPrintable(answers.boxTexts.first()));
    }
    // With NoButton there was nothing to replace, so the file is written just as after "Yes".
    const bool writes = answer != QMessageBox::No;
    QCOMPARE(box(QStringLiteral("Файл"))->isChecked(), writes);
    feed(2, QByteArray::fromHex("0102"));
    // The file being written is left out of the comparison only when it may change. After "No" it
    // must still hold its old bytes like the others.
    for (const QString &name : existing)
        if (name != written || !writes)
            QCOMPARE(fileBytes(folder + name), old);
    // 24 + 16 + 2 = 42 bytes: the 7776 old ones are gone, so the file was replaced and not added
    // to.
    if (written.endsWith(".pcap") && writes)
        QCOMPARE(fileBytes(folder + written).size(), 24 + 16 + 2);
    else if (writes)
        QVERIFY(fileBytes(folder + written).endsWith("; LAN Rx=>0x01, 0x02, \n"));
    else
        QVERIFY(existing.contains(written));
}

// Both dialogs of the window run through the modal helpers, as loops of the
// window: the file dialog (its filters, and the filter chosen giving a name
// typed without a suffix its suffix) and the refusal box.
void TstTrace::dialogsThroughModalHook()
{
    make();
    setChannels(0x5);
    startButton()->setChecked(true);
    QList<TModalRequest> seen;
    QList<bool> inScope;
    QStringList boxTexts;
    QString answer;
    // Called for each modal request in place of running the dialog; returning true says it has
    // been answered. It always picks the text filter, which is not the one offered first, so the
    // effect of the choice can be seen.
    setModalHook([&](TModalRequest &r) {
        seen << r;
        inScope << TModalScope::runsIn(w);
        if (r.kind == TModalRequest::Box) {
            boxTexts << static_cast<QMessageBox *>(r.dialog)->text();
            return true;
        }
        r.fileName = answer;
        r.selectedFilter = TextFilter;
        return true;
    });
    // A failed QVERIFY returns at once. The destructor then still removes the hook, which holds
    // references to local variables of this function.
    const struct Unhook
    {
        ~Unhook() { setModalHook(nullptr); }
    } unhook;

    answer = dir.filePath("hooked");
    box(QStringLiteral("Файл"))->setChecked(true);
    QCOMPARE(seen.size(), 1);
    // A reference into the list. The next dialog appends to `seen` and may move its elements, so
    // it must not be used after that.
    const TModalRequest &file = seen.first();
    QCOMPARE(int(file.kind), int(TModalRequest::File));
    QCOMPARE(file.owner, static_cast<QWidget *>(w));
    QVERIFY(file.save);
    QCOMPARE(file.caption, QStringLiteral("Сохранить файл трассировки как"));
    QCOMPARE(file.filters, QStringList() << PcapFilter << TextFilter);
    QCOMPARE(file.selectedFilter, PcapFilter);
    QCOMPARE(inScope, QList<bool>() << true);
    QVERIFY(box(QStringLiteral("Файл"))->isChecked());
    feed(0, QByteArray::fromHex("0a"));
    // The name was given without a suffix, so ".txt" can only come from the filter the hook chose.
    QVERIFY(fileBytes(answer + ".txt").endsWith("; Port Rx=>0x0A, \n"));
    QVERIFY(!TModalScope::active());

    box(QStringLiteral("Файл"))->setChecked(false);
    // Already has its suffix, so the path in the refusal is exactly this one. The folder does not
    // exist, so opening fails.
    answer = dir.filePath("missing/hooked.txt");
    box(QStringLiteral("Файл"))->setChecked(true);
    // The first file dialog, the second one and the refusal box.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(int(seen.at(2).kind), int(TModalRequest::Box));
    QCOMPARE(seen.at(2).owner, static_cast<QWidget *>(w));
    QCOMPARE(inScope.at(2), true);
    QCOMPARE(boxTexts.size(), 1);
    QVERIFY(boxTexts.first().startsWith(QStringLiteral("Файл ") + answer + QStringLiteral(" не удалось открыть")));
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
}

void TstTrace::stopClosesFile()
{
    const QString path = dir.filePath("stop.txt");
    make();
    setChannels(0x8);
    startButton()->setChecked(true);
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    feed(3, "a");
    // Unchecking the button is Stop.
    startButton()->setChecked(false);
    QCOMPARE(startButton()->text(), QStringLiteral("Старт"));
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
    // Starting again does not reopen the file.
    startButton()->setChecked(true);
    QCOMPARE(startButton()->text(), QStringLiteral("Стоп"));
    feed(3, "b");
    QCOMPARE(answers.dialogs, 1);
    // Only "a" is in the file. "b" came after the restart, when no file was open, and the dialog
    // count above shows that none was asked for.
    QCOMPARE(fileBytes(path).count('\n'), 1);
}

void TstTrace::radioFramesIntoPcapNotedOnce()
{
    const QString path = dir.filePath("radio.pcap");
    make();
    QSignalSpy log(w, &WDevTrace::sgLog);
    setChannels(0xF);
    startButton()->setChecked(true);
    // The path is given twice because the dialog opens twice.
    DialogAnswers answers({path, path});
    box(QStringLiteral("Файл"))->setChecked(true);
    feed(0, "a");
    feed(1, "b");
    feed(2, "lan");
    QCOMPARE(log.size(), 1);
    QVERIFY(log.at(0).at(0).toString().contains(path));
    // 24 + 16 + 3 = 43 bytes: the LAN frame is stored and neither radio frame is.
    QCOMPARE(fileBytes(path).size(), 24 + 16 + 3);
    // A new file notes it again.
    box(QStringLiteral("Файл"))->setChecked(false);
    box(QStringLiteral("Файл"))->setChecked(true);
    QCOMPARE(answers.dialogs, 2);
    feed(1, "c");
    // The note is given once for each file, so the first radio frame after a reopening adds a
    // second one.
    QCOMPARE(log.size(), 2);
}

void TstTrace::writeErrorReportedOnce()
{
    const QString path = dir.filePath("full.txt");
    // On Linux /dev/full can be opened for writing, but writes to it fail as on a full disk.
    // Through the link the window sees an ordinary name ending in ".txt".
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    make();
    QSignalSpy log(w, &WDevTrace::sgLog);
    setChannels(0x4);
    startButton()->setChecked(true);
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    QVERIFY(box(QStringLiteral("Файл"))->isChecked());
    feed(2, "a");
    // The first failed write has already taken "Файл" back, so this frame has no file to go to and
    // causes no second message.
    feed(2, "b");
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("Файл ") + path + QStringLiteral(" не удалось записать."));
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
}

void TstTrace::linkDownStops()
{
    const QString path = dir.filePath("down.txt");
    make();
    setChannels(0x4);
    startButton()->setChecked(true);
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    // Emits the link's signal by name. The link is not connected, so the window takes the news as
    // the link being down.
    QMetaObject::invokeMethod(link.get(), "sgConnect");
    QVERIFY(!startButton()->isChecked());
    QVERIFY(!startButton()->isEnabled());
    QCOMPARE(startButton()->text(), QStringLiteral("Старт"));
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
    // The channel boxes keep their state.
    QVERIFY(box("LAN (RX)")->isChecked());
    feed(2, "a");
    // The frame came after the stop, so the file must still be empty.
    QCOMPARE(fileBytes(path), QByteArray());
}

void TstTrace::linkDownWhileAskingForFile()
{
    makeOnEmu();
    setChannels(0x4);
    startButton()->setChecked(true);
    const QString path = dir.filePath("asked.txt");
    {
        DialogAnswers answers({path});
        // Runs while the file dialog is open, so the window has to handle the loss of the link
        // inside its own call that asks for a name.
        answers.whileOpen = [this] { emu->setConnected(false); };
        box(QStringLiteral("Файл"))->setChecked(true);
        // The block ends here so that this DialogAnswers is gone before the second one is set up
        // below.
        QCOMPARE(answers.dialogs, 1);
    }
    // The link stopped the trace and took "Файл" back while the user chose:
    // the name chosen opens nothing.
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
    QVERIFY(!QFileInfo::exists(path));
    // Up again and started: the frames go to no file, before and after Stop.
    emu->setConnected(true);
    QVERIFY(startButton()->isEnabled());
    startButton()->setChecked(true);
    feed(2, "a");
    startButton()->setChecked(false);
    // A name kept from the dialog could also come into use at Stop, so a frame is fed after it as
    // well.
    feed(2, "b");
    QVERIFY(!QFileInfo::exists(path));
    // The box works as before.
    startButton()->setChecked(true);
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    QVERIFY(box(QStringLiteral("Файл"))->isChecked());
    feed(2, "c");
    startButton()->setChecked(false);
    feed(2, "d");
    QVERIFY(!box(QStringLiteral("Файл"))->isChecked());
    // Only "c" is written: "a" and "b" came while no file was open, and "d" after the stop had
    // closed it.
    QCOMPARE(fileBytes(path).count('\n'), 1);
}

void TstTrace::switchesOnlyOnALiveLink()
{
    makeOnEmu();
    setChannels(0x5);
    startButton()->setChecked(true);
    startButton()->setChecked(false);
    // Only the checked channels are switched, lowest first both when starting and when stopping.
    QCOMPARE(switches(), (QStringList{"0:1", "2:1", "0:0", "2:0"}));
    startButton()->setChecked(true);
    box("LAN (TX)")->setChecked(true);
    // Four from before, two for the new start and one for LAN (TX). A box changed while running
    // switches just its own channel and does not repeat the others.
    QCOMPARE(switches().size(), 7);
    // Down: the trace stops, with no switches the link could not carry.
    emu->setConnected(false);
    QVERIFY(!startButton()->isChecked());
    QCOMPARE(switches().size(), 7);
    // Nor when the window closes on the down link.
    release();
    // The port outlives the window here, so its list can still be read. cleanup calls release once
    // more, which therefore has to work with no window left.
    QCOMPARE(switches().size(), 7);
    QCOMPARE(emu->refused, 0);
}

void TstTrace::randomMessages()
{
    make();
    box(QStringLiteral("Дисплей"))->setChecked(true);
    setChannels(0xF);
    startButton()->setChecked(true);
    const QString path = dir.filePath("random.pcap");
    DialogAnswers answers({path});
    box(QStringLiteral("Файл"))->setChecked(true);
    // A fixed seed gives the same messages in each run, so a failure can be repeated.
    QRandomGenerator rng(2740);
    int lan = 0;
    for (int round = 0; round < 300; ++round) {
        // About one payload in eight may reach 1599 bytes and the others stay under 80. Empty ones
        // occur too and must be dropped.
        QByteArray payload(int(rng.bounded(rng.bounded(8) == 0 ? 1600 : 80)), '\0');
        for (char &c : payload)
            c = char(rng.bounded(256));
        // Half of the indexes are valid channels and the rest any byte. Kind and status are
        // weighted in the same way, so that enough messages get through to fill the file.
        const int index = rng.bounded(2) ? int(rng.bounded(4)) : int(rng.bounded(256));
        const int kind = rng.bounded(3) ? 1 : int(rng.bounded(256));
        const int status = rng.bounded(10) ? 1 : int(rng.bounded(256));
        QByteArray msg = toolMsg(rng.bounded(4) ? 25 : int(rng.bounded(65536)), kind, index, payload, status);
        // Cuts to any length from 0 to the whole message, so a cut can fall in the header or in
        // the frame.
        if (rng.bounded(10) == 0)
            msg.truncate(int(rng.bounded(msg.size() + 1)));
        // Has to follow the window's own rule: a 9-byte header with at least one byte after it,
        // status 1, kind 1 and a LAN channel. The module number does not matter, and a frame cut
        // short still counts with the bytes it has left.
        if (msg.size() > 9 && status == 1 && kind == 1 && (index == 2 || index == 3))
            ++lan;
        w->readData(msg);
    }
    // Makes sure the comparison at the end is not between two zeros.
    QVERIFY(lan > 0);
    box(QStringLiteral("Файл"))->setChecked(false);
    // Every LAN frame is one whole record.
    const QByteArray bytes = fileBytes(path);
    int at = 24, records = 0;
    while (at + 16 <= bytes.size()) {
        // Bytes 8 to 11 of a record's header hold the stored length, low byte first. A 2-byte
        // frame at 24 moves `at` on by 18, to 42.
        at += 16 + int(qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + at + 8));
        ++records;
    }
    // Ending exactly at the file's size shows that no record is cut short and nothing is left over
    // behind the last one.
    QCOMPARE(at, bytes.size());
    QCOMPARE(records, lan);
}

QTEST_MAIN(TstTrace)
#include "tst_trace.moc"
