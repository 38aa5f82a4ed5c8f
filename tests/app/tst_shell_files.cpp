// Configuration files (.mcd), recent files and the settings file.

#include "tests/harness/shellhelpers.h"
#include "tests/harness/toolhelpers.h"

#include "app/appsetup.h"

#include "app/cdevtree.h"
#include "app/clogedit.h"
#include "app/tz740.h"
#include "device/tdevcfg.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/math/tcrc32.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>

namespace {
// An empty result stands both for an empty file and for one that could not be opened. Tests that
// need the content therefore check the size (7216 or 176) or compare against bytes known not to be
// empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces the whole content, so a shortened array also shortens the file on disk. True only when
// the write took every byte, and an empty array counts as success because 0 equals 0.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Takes a deep copy of the raw record, so the snapshot stays as it was when the window later
// edits, replaces or drops its configuration. The window must hold a configuration, since the
// pointer from config() is used unchecked.
QByteArray recordBytes(const TZ740 &w)
{
    return QByteArray(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize);
}

// Builds the exact text expected in a message box: the full path, the reason and a closing full
// stop, for example "Файл /tmp/x/short.mcd поврежден." Tests compare the whole string, so a
// changed space or stop in the program fails them.
QString warning(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл ") + path + " " + reason + ".";
}

// Terminal settings of one test, in use while the object lives.
class TermSettingsFile
{
public:
    // Writes the text to a file in its own temporary folder and then makes that file the global
    // terminal settings. The folder is declared after the other members, but it is ready here
    // because the constructor body runs once all members exist.
    explicit TermSettingsFile(const QByteArray &text)
    {
        path = dir.filePath("z740-terminal.ini");
        QFile f(path);
        // The outcome is kept in a flag because the QtTest check macros return from the function
        // they stand in, which would not stop the test itself. Each test using this class checks
        // the flag first.
        written = dir.isValid() && f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        // Closing flushes the text to disk before the settings class is pointed at the file.
        f.close();
        TTermSettings::setGlobalPath(path);
    }
    // Points the settings back at the shared fixture. This body runs before the members are
    // destroyed, so the global path has already moved on when the temporary folder is deleted.
    ~TermSettingsFile() { TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/service.ini")); }
    QString path;
    bool written = false;

private:
    QTemporaryDir dir;
};

// Gives each byte of the block a value that depends on its position, so a shifted, lost or zeroed
// stretch shows in a comparison. Byte 200, for example, gets 200 * 7 + 3 = 1403, which is 123
// modulo 256. Since 7 is odd, the values repeat only after 256 bytes.
void fillPattern(TDevCfg *cfg)
{
    quint8 *p = cfg->data();
    // Bytes before BlockOffset and from Pad1Offset on are left as newConfig() set them.
    for (int i = CfgMap::BlockOffset; i < CfgMap::Pad1Offset; ++i)
        p[i] = quint8(i * 7 + 3);
    // Set after the loop, so the pattern cannot overwrite the number.
    cfg->dscHw.serialNumber = 17;
}

// Saves a new configuration filled with the pattern from a window of its
// own, which then closes. Returns the record as it was before the save and
// the window's current file after it; an empty record when the save failed.
QByteArray savePattern(const QString &path, QString *current = nullptr)
{
    // The window is local, so the file is later opened by another window and nothing can be
    // carried over in memory.
    TZ740 w;
    w.newConfig();
    fillPattern(w.config());
    // Copied before the save. If saving changed the record, the reopened file would differ from
    // this copy.
    const QByteArray record = recordBytes(w);
    if (!w.saveFile(path))
        return QByteArray();
    if (current)
        *current = w.currentFile();
    return record;
}
} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. The tests share one temporary folder and the
// application's real settings locations, so each uses its own file names and relies on init() for
// a known start.
class TstShellFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and again before every data row, as does cleanup() after
    // each.
    void init();
    void cleanup();

    void newConfigZeroPads();
    void mcdRoundTrip();
    void mcdLongerFileOpens();
    void mcdRejected_data();
    void mcdRejected();
    void mcdSaveIntoMissingFolder();
    void mcdFailedWriteKeepsOldFile();
    void mcdMissingCipherRefuses();
    void openWithConfigAnswerNo();
    void recentFiles();
    void saveAsNames_data();
    void saveAsNames();
    void saveAsAsksBeforeReplacing_data();
    void saveAsAsksBeforeReplacing();
    void saveAsDialogAsksOnce_data();
    void saveAsDialogAsksOnce();

    void iniRoundTrip();
    void iniRejected_data();
    void iniRejected();
    void iniDamagedIsLogged_data();
    void iniDamagedIsLogged();
    void iniLongerFileReadsFirst176();
    void iniDefaultsWithoutFile();
    void iniWrittenOnClose();
    void savedGeometryFitsTheScreen();
    void geometryFitting_data();
    void geometryFitting();
    void iniOpenFailure_data();
    void iniOpenFailure();
    void missingCipherSettingsReported();
    void everyBadCipherSettingReported();
    void shutDropsConfiguration();

private:
    QString iniFile() const;
    // One folder for the whole run, removed with its content when the test object is destroyed.
    QTemporaryDir dir;
};

void TstShellFiles::initTestCase()
{
    shellInitApp();
    QVERIFY(dir.isValid());
}

// Resets what outlives a single test: the terminal settings path, the stored recent list and the
// settings file. Without the last removal, iniDefaultsWithoutFile() would start on a file left by
// another test. Removing a file that is not there merely returns false, which is ignored.
void TstShellFiles::init()
{
    TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/service.ini"));
    QSettings().remove("recentFileList");
    QFile::remove(iniFile());
}

// Runs even when a check has ended the test early. The file hooks set here are lambdas that
// capture locals of the test by reference, so one left installed would refer to variables that no
// longer exist.
void TstShellFiles::cleanup()
{
    setMainFileHook(nullptr);
    setMainBoxHook(nullptr);
}

// Computes the path independently of the window. iniRoundTrip() checks that it agrees with the
// window's own iniPath() plus ".ini", and the other tests rely on that match.
QString TstShellFiles::iniFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tz740-1z10.ini";
}

void TstShellFiles::newConfigZeroPads()
{
    TZ740 w;
    w.newConfig();
    QVERIFY(w.config());
    const quint8 *p = w.config()->data();
    // Both groups are three bytes long, 109 to 111 and 7197 to 7199. Stray values there would end
    // up in saved files, since the record is stored as raw bytes.
    for (int i : {109, 110, 111, 7197, 7198, 7199})
        QCOMPARE(int(p[i]), 0);
    QVERIFY(w.logPanel()->toPlainText().contains("Создана новая конфигурация контроллера Z-740"));
}

// Saves in one window, loads in a second and saves again from there. The record must survive the
// trip, and the second file must match the first.
void TstShellFiles::mcdRoundTrip()
{
    BoxAnswerer boxes;
    const QString path = dir.filePath("round.mcd");
    QString current;
    const QByteArray original = savePattern(path, &current);
    QVERIFY(!original.isEmpty());
    QCOMPARE(current, path);
    const QByteArray file1 = readAll(path);
    // 7216 bytes is the full size of a configuration file. The tests for short, damaged and longer
    // files are all built around this number.
    QCOMPARE(file1.size(), 7216);
    // The record is stored enciphered: its plain bytes do not appear.
    QVERIFY(!file1.contains(original.mid(200, 64)));

    TZ740 w2;
    QVERIFY(w2.openFile(path));
    QCOMPARE(recordBytes(w2), original);
    QCOMPARE(w2.currentFile(), path);
    QVERIFY(w2.logPanel()->toPlainText().contains("Открыт файл контроллера: " + path + "(7216 байт)"));

    const QString path2 = dir.filePath("again.mcd");
    QVERIFY(w2.saveFile(path2));
    // Byte equality means that the file depends on the record alone: nothing such as a time, a
    // path or a random value may enter it.
    QCOMPARE(readAll(path2), file1);
    QVERIFY(w2.logPanel()->toPlainText().contains("Конфигурация контроллера (7216 байт) записана в файл: " + path2));
    QVERIFY(boxes.seen.isEmpty());
}

void TstShellFiles::mcdLongerFileOpens()
{
    BoxAnswerer boxes;
    const QString path = dir.filePath("long.mcd");
    const QByteArray original = savePattern(path);
    QVERIFY(!original.isEmpty());
    QByteArray bytes = readAll(path);
    // Makes the file 7216 + 84 = 7300 bytes long. Surplus bytes after the expected content must be
    // ignored, while a single missing byte is refused in mcdRejected().
    bytes.append(QByteArray(84, '\x5a'));
    QVERIFY(writeAll(path, bytes));
    TZ740 w2;
    QVERIFY(w2.openFile(path));
    QCOMPARE(recordBytes(w2), original);
    QVERIFY(boxes.seen.isEmpty());
}

void TstShellFiles::mcdRejected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("truncateTo");  // -1: keep
    QTest::addColumn<int>("flipByte");    // -1: none
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("reason");
    // 7215 is one byte less than a full file, the smallest possible cut.
    QTest::newRow("short file") << "short.mcd" << 7215 << -1 << false << "поврежден";
    QTest::newRow("empty file") << "empty.mcd" << 0 << -1 << false << "поврежден";
    QTest::newRow("digest byte") << "digest.mcd" << -1 << 5 << false << "поврежден";
    QTest::newRow("record byte") << "record.mcd" << -1 << 4000 << false << "поврежден";
    // Index 7215 is the last byte of a 7216-byte file, so this row shows that the check reaches
    // the very end.
    QTest::newRow("last byte") << "last.mcd" << -1 << 7215 << false << "поврежден";
    // For the two missing rows no file is ever created. They expect the same "поврежден" text as a
    // damaged file.
    QTest::newRow("missing file") << "missing.mcd" << -1 << -1 << true << "поврежден";
    QTest::newRow("missing folder") << "nofolder/x.mcd" << -1 << -1 << true << "поврежден";
}

// Makes a valid file, spoils it as the row says and expects the open to fail with exactly one
// warning, leaving the window without a configuration, without a current file and with its log
// unchanged.
void TstShellFiles::mcdRejected()
{
    QFETCH(QString, name);
    QFETCH(int, truncateTo);
    QFETCH(int, flipByte);
    QFETCH(bool, remove);
    QFETCH(QString, reason);

    const QString path = dir.filePath(name);
    BoxAnswerer boxes;
    TZ740 w;
    if (!remove) {
        w.newConfig();
        fillPattern(w.config());
        QVERIFY(w.saveFile(path));
        // The configuration must go before the open. Otherwise openFile() would first ask about
        // replacing it, as openWithConfigAnswerNo() shows, and that extra box would break the
        // comparison.
        w.closeConfig();
        QByteArray bytes = readAll(path);
        if (truncateTo >= 0)
            bytes.truncate(truncateTo);
        if (flipByte >= 0)
            bytes[flipByte] = char(bytes.at(flipByte) ^ 0x01);
        QVERIFY(writeAll(path, bytes));
    }
    // Forgets boxes from the preparation, so only those of the open are counted.
    boxes.seen.clear();
    const QString logBefore = w.logPanel()->toPlainText();
    QVERIFY(!w.openFile(path));
    QCOMPARE(boxes.texts(), QStringList() << warning(path, reason));
    QCOMPARE(boxes.seen.first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.seen.first().title, w.windowTitle());
    QVERIFY(!w.config());
    QVERIFY(w.currentFile().isEmpty());
    QCOMPARE(w.logPanel()->toPlainText(), logBefore);
}

void TstShellFiles::mcdSaveIntoMissingFolder()
{
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    const QString path = dir.filePath("nowhere/cfg.mcd");
    // Saving must not create the missing folder. It must not set the current file either, nor add
    // to the recent list, which init() has emptied.
    QVERIFY(!w.saveFile(path));
    QCOMPARE(boxes.texts(), QStringList() << warning(path, "не удалось открыть"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(w.currentFile().isEmpty());
    QVERIFY(QSettings().value("recentFileList").toStringList().isEmpty());
}

void TstShellFiles::mcdFailedWriteKeepsOldFile()
{
    BoxAnswerer boxes;
    const QString path = dir.filePath("keep.mcd");
    TZ740 w;
    w.newConfig();
    QVERIFY(w.saveFile(path));
    const QByteArray old = readAll(path);
    QCOMPARE(old.size(), 7216);
    // Changes the record after the first save, so the new content differs from the old file and a
    // partial or full overwrite would be noticed.
    fillPattern(w.config());
    boxes.seen.clear();
    const QString logBefore = w.logPanel()->toPlainText();

    // Every write beyond 1000 bytes fails (also for a privileged user).
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default the system ends a process that exceeds its file size limit with this signal.
    // Ignored, it lets the write return an error, which is the case under test.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 1000 is well below the 7216 bytes needed, so the save must break off. Only the soft limit is
    // lowered, because an unprivileged process could not raise the hard limit again.
    small.rlim_cur = 1000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = w.saveFile(path);
    // Restored before any check. A failing check returns at once, and the low limit would then
    // stay in force for every later test in this process.
    setrlimit(RLIMIT_FSIZE, &saved);

    QVERIFY(!ok);
    QCOMPARE(boxes.texts(), QStringList() << warning(path, "не удалось записать"));
    // The old file must survive byte for byte, so the new content may not be written straight over
    // it.
    QCOMPARE(readAll(path), old);
    // Nothing reports a success that did not happen.
    QCOMPARE(w.logPanel()->toPlainText(), logBefore);
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QStringList() << "keep.mcd*", QDir::Files), QStringList() << "keep.mcd");
}

void TstShellFiles::mcdMissingCipherRefuses()
{
    BoxAnswerer boxes;
    const QString path = dir.filePath("cipher.mcd");
    {
        // This window saves under the full fixture settings and is gone before the settings path
        // changes, which leaves a valid file for the later steps.
        TZ740 w;
        w.newConfig();
        QVERIFY(w.saveFile(path));
    }
    const QByteArray old = readAll(path);
    // From here on the settings lack what is needed for configuration files. init() restores the
    // usual path before the next test.
    TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/nomcd.ini"));
    TZ740 w;
    w.newConfig();
    boxes.seen.clear();
    QVERIFY(!w.saveFile(path));
    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY2(boxes.seen.first().text.contains("mcd"), qPrintable(boxes.seen.first().text));
    // The refusal has to come before the existing file is touched.
    QCOMPARE(readAll(path), old);
    boxes.seen.clear();
    // Without a loaded configuration the open asks nothing first, so the single box counted below
    // is the refusal itself.
    w.closeConfig();
    QVERIFY(!w.openFile(path));
    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY(boxes.seen.first().text.contains("mcd"));
    QVERIFY(!w.config());
}

// Opens a file over a loaded configuration twice. The first answer refuses and must change
// nothing; the second accepts and must load the file.
void TstShellFiles::openWithConfigAnswerNo()
{
    BoxAnswerer boxes;
    const QString path = dir.filePath("other.mcd");
    QVERIFY(!savePattern(path).isEmpty());
    TZ740 w;
    w.newConfig();
    const QByteArray loaded = recordBytes(w);
    boxes.seen.clear();
    // Answers are queued by button caption, including the ampersand that marks the shortcut key.
    boxes.answers << "&Нет";
    QVERIFY(!w.openFile(path));
    QCOMPARE(boxes.texts(), QStringList() << "Заменить текущую конфигурацию контроллера");
    QStringList buttons = boxes.seen.first().buttons;
    // The order of buttons in a message box depends on the platform, so the captions are sorted
    // before comparing.
    buttons.sort();
    QCOMPARE(buttons, QStringList() << "&Да" << "&Нет");
    QCOMPARE(recordBytes(w), loaded);
    QVERIFY(w.currentFile().isEmpty());
    // Not loaded: not named open.
    QVERIFY(!w.logPanel()->toPlainText().contains("Открыт файл контроллера"));

    boxes.answers << "&Да";
    QVERIFY(w.openFile(path));
    // The file holds the pattern and the window a fresh record, so the two are sure to differ once
    // the file is loaded.
    QVERIFY(recordBytes(w) != loaded);
    QCOMPARE(w.currentFile(), path);
    // A count of one shows that the refused attempt left no line and the accepted one left a
    // single line.
    QCOMPARE(w.logPanel()->toPlainText().count("Открыт файл контроллера: " + path + "(7216 байт)"), 1);
}

void TstShellFiles::recentFiles()
{
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    const QString a = dir.filePath("r0.mcd");
    QVERIFY(w.saveFile(a));
    // Saving the same path twice must give one entry, not two.
    QVERIFY(w.saveFile(a));
    QCOMPARE(QSettings().value("recentFileList").toStringList(), QStringList() << a);
    QStringList paths;
    for (int i = 1; i <= 6; ++i) {
        // Prepending keeps the newest first, so after the loop the list runs from r6 down to r1,
        // the order expected in the settings.
        paths.prepend(dir.filePath(QString("r%1.mcd").arg(i)));
        QVERIFY(w.saveFile(paths.first()));
    }
    const QStringList stored = QSettings().value("recentFileList").toStringList();
    // Seven different files were saved, r0 to r6, and five are kept: r6, r5, r4, r3 and r2.
    QCOMPARE(stored, paths.mid(0, 5));
    for (int i = 0; i < 5; ++i) {
        QAction *act = w.findChild<QAction *>(QString("recentAct%1").arg(i));
        QVERIFY(act);
        QVERIFY(act->isVisible());
        // Actions count from 0 but their labels from 1, so recentAct0 reads "&1 r6.mcd". The full
        // path travels in the action's data, as the label shows only the file name.
        QCOMPARE(act->text(), QString("&%1 %2").arg(i + 1).arg(QFileInfo(paths.at(i)).fileName()));
        QCOMPARE(act->data().toString(), paths.at(i));
    }
    // Opening does not change the list.
    w.closeConfig();
    // The last path is r1, which has already dropped off the list. If opening added entries, it
    // would come back and the stored list would change.
    QVERIFY(w.openFile(paths.last()));
    QCOMPARE(QSettings().value("recentFileList").toStringList(), stored);
    // A recent-file entry opens its file.
    w.closeConfig();
    // Index 2 of the newest-first list is r4.mcd. The configuration was closed just before, so no
    // question about replacing it comes up.
    w.findChild<QAction *>("recentAct2")->trigger();
    QCOMPARE(w.currentFile(), paths.at(2));
    QVERIFY(w.config());
}

void TstShellFiles::saveAsNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "cfg" << "cfg.mcd";
    // The search for ".mcd" is case-sensitive, so "cfg.MCD" still gets the suffix and becomes
    // "cfg.MCD.mcd".
    QTest::newRow("upper case") << "cfg.MCD" << "cfg.MCD.mcd";
    // The suffix counts wherever it stands in the name, so "a.mcd.bak" is written unchanged.
    QTest::newRow("inside") << "a.mcd.bak" << "a.mcd.bak";
    QTest::newRow("ready") << "b.mcd" << "b.mcd";
}

void TstShellFiles::saveAsNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    BoxAnswerer boxes;
    QString caption, start, filter;
    const QString base = dir.filePath("names/");
    QDir().mkpath(base);
    // Stands in for the file dialog: it records what the window passed and returns the chosen
    // path. The strings are captured by reference so the checks after slSaveAs() can read them.
    setMainFileHook([&](bool save, const QString &c, const QString &s, const QString &f) {
        if (!save)
            return QString();
        caption = c;
        start = s;
        filter = f;
        return base + chosen;
    });
    TZ740 w;
    w.newConfig();
    w.config()->dscHw.serialNumber = 17;
    w.slSaveAs();
    // The suggested name is built from the serial number set above, 17.
    QCOMPARE(start, QString("Z740-17"));
    QCOMPARE(caption, QString("Coхранить файл"));
    QCOMPARE(filter, QString("файл контроллера (*.mcd)"));
    QVERIFY(QFile::exists(base + written));
    QCOMPARE(QFileInfo(base + written).size(), qint64(7216));
    QCOMPARE(w.currentFile(), base + written);
    QFile::remove(base + written);
}

void TstShellFiles::saveAsAsksBeforeReplacing_data()
{
    // typed: the name the dialog hands back; it stands for the dialog, which
    // asked about the completed name itself: nothing more is asked.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("suffix added") << "c1" << "c1.mcd";
    QTest::newRow("dotted") << "c1.v2" << "c1.v2.mcd";
    QTest::newRow("complete") << "c1.mcd" << "c1.mcd";
}

void TstShellFiles::saveAsAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    const QString base = dir.filePath("replace/");
    QDir().mkpath(base);
    const QString target = base + written;
    // This text is far shorter than 7216 bytes, so the size check below proves that the file was
    // replaced.
    const QByteArray old("an earlier configuration, asked about in the dialog");
    QVERIFY(writeAll(target, old));
    BoxAnswerer boxes;
    setMainFileHook([&](bool save, const QString &, const QString &, const QString &) {
        return save ? base + typed : QString();
    });
    TZ740 w;
    w.newConfig();
    w.slSaveAs();
    // The target exists, yet the window itself must not ask about it, whether or not it had to
    // complete the name.
    QVERIFY2(boxes.seen.isEmpty(), qPrintable(boxes.texts().join('|')));
    QCOMPARE(readAll(target).size(), 7216);
    QCOMPARE(w.currentFile(), target);
    QFile::remove(target);
}

void TstShellFiles::saveAsDialogAsksOnce_data()
{
    // typed into the real dialog: a name into its folder, or a whole path
    // (through a folder with a dot in its name).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("wholePath");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("answer"); // to the dialog's question; NoButton: none may come
    // Only "c2" exists while "c2.mcd" is written, so there is nothing to replace and no question
    // may come.
    QTest::newRow("plain, bare name only") << "c2" << false << QStringList{"c2"} << "c2.mcd"
                                           << int(QMessageBox::NoButton);
    QTest::newRow("plain, both, kept") << "c2" << false << QStringList{"c2", "c2.mcd"} << "c2.mcd"
                                       << int(QMessageBox::No);
    QTest::newRow("plain, both, replaced") << "c2" << false << QStringList{"c2", "c2.mcd"} << "c2.mcd"
                                           << int(QMessageBox::Yes);
    QTest::newRow("dotted, typed name only") << "c6.v2" << false << QStringList{"c6.v2"} << "c6.v2.mcd"
                                             << int(QMessageBox::NoButton);
    QTest::newRow("dotted, both, kept") << "c5.v2" << false << QStringList{"c5.v2", "c5.v2.mcd"} << "c5.v2.mcd"
                                        << int(QMessageBox::No);
    QTest::newRow("dotted, both, replaced") << "c5.v2" << false << QStringList{"c5.v2", "c5.v2.mcd"}
                                            << "c5.v2.mcd" << int(QMessageBox::Yes);
    // The dot in the folder name "d.x" must not be taken for a suffix of the file, so "c7" still
    // becomes "c7.mcd".
    QTest::newRow("dotted folder, both, kept") << "d.x/c7" << true << QStringList{"d.x/c7", "d.x/c7.mcd"}
                                               << "d.x/c7.mcd" << int(QMessageBox::No);
    QTest::newRow("dotted folder, both, replaced") << "d.x/c7" << true << QStringList{"d.x/c7", "d.x/c7.mcd"}
                                                   << "d.x/c7.mcd" << int(QMessageBox::Yes);
    QTest::newRow("another suffix, both, kept") << "c8.txt" << false << QStringList{"c8.txt", "c8.txt.mcd"}
                                                << "c8.txt.mcd" << int(QMessageBox::No);
    QTest::newRow("complete, kept") << "c9.mcd" << false << QStringList{"c9.mcd"} << "c9.mcd"
                                    << int(QMessageBox::No);
}

// "Сохранить как" with a name typed into the real dialog: the dialog
// completes the name by the window's rule (".mcd" where the name holds none)
// before it checks for the file, and its own single question names that
// file, the one written. A file under the name as typed is neither asked
// about nor touched; "No" leaves every file as it was.
void TstShellFiles::saveAsDialogAsksOnce()
{
    QFETCH(QString, typed);
    QFETCH(bool, wholePath);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    QFETCH(int, answer);
    // Each row gets a folder named after its tag, so files of one row cannot cause questions in
    // another. "plain, both, kept" becomes "plain_both_kept/".
    const QString base = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').remove(',')
                                      + "/");
    QVERIFY(QDir().mkpath(base + "d.x"));
    const QByteArray old("an earlier file, not to be lost");
    for (const QString &name : existing)
        QVERIFY(writeAll(base + name, old));
    TZ740 w;
    w.newConfig();
    DialogAnswers answers({base + typed});
    answers.asUser = true;
    answers.wholePath = wholePath;
    // Queued only when the row expects a question. In the other rows any box that appears is
    // recorded and fails the check below.
    if (answer != QMessageBox::NoButton)
        answers.boxAnswers.enqueue(QMessageBox::StandardButton(answer));
    w.slSaveAs();
    QCOMPARE(answers.dialogs, 1);
    if (answer == QMessageBox::NoButton) {
        QVERIFY2(answers.boxTexts.isEmpty(), qPrintable(answers.boxTexts.join('|')));
    } else {
        QCOMPARE(answers.boxTexts.size(), 1);
        // The trailing space pins the complete name: a question about the bare "c2" would start
        // with "c2 " and not match "c2.mcd ".
        const QString named = QFileInfo(written).fileName() + " ";
        QVERIFY2(answers.boxTexts.first().startsWith(named), qPrintable(answers.boxTexts.first()));
    }
    // True for "Yes" and also for NoButton, where the save goes ahead unasked.
    const bool writes = answer != QMessageBox::No;
    for (const QString &name : existing)
        if (name != written || !writes)
            QCOMPARE(readAll(base + name), old);
    if (writes) {
        QCOMPARE(readAll(base + written).size(), 7216);
        QCOMPARE(w.currentFile(), base + written);
    } else {
        QVERIFY(w.currentFile().isEmpty());
    }
}

void TstShellFiles::iniRoundTrip()
{
    TZ740 w;
    TLinkCfg link;
    linkCfgDefaults(&link);
    link.kind = LinkKindRemote;
    link.remote.port = 40123;
    // The negative left edge checks that geometry is stored as signed numbers, as happens with a
    // screen to the left of the main one.
    const int geometry[4] = {-20, 35, 1234, 777};
    const quint8 reserved[8] = {1, 2, 3, 4, 0xfe, 0, 0x80, 9};
    QVERIFY(w.writeIni(link, geometry, reserved, 8));
    const QString path = w.iniPath() + ".ini";
    QCOMPARE(path, iniFile());
    QCOMPARE(QFileInfo(path).size(), qint64(176));
    // The mask leaves out the group of bits that Qt reports for the current user and compares
    // owner, group and others. Only the owner may read and write, which is mode 0600.
    QCOMPARE(int(QFile::permissions(path) & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    TLinkCfg back;
    // Filled with a value the file does not supply, so any byte readIni() leaves unset shows in
    // the comparison of the whole structure.
    std::memset(&back, 0xAA, sizeof(back));
    int g[4] = {};
    quint8 r[8] = {};
    QVERIFY(w.readIni(back, g, r, 8));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&back), sizeof(back)),
             QByteArray(reinterpret_cast<const char *>(&link), sizeof(link)));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g[i], geometry[i]);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r), 8), QByteArray(reinterpret_cast<const char *>(reserved), 8));

    // The plain content: CRC-32 of the 173 bytes is 0xFFFFFFFF.
    TCipherParams cp;
    QVERIFY(TTermSettings::global().cipher(TTermSettings::UseSettings, &cp));
    QByteArray bytes = readAll(path);
    // Deciphers the file in place. XTEA works on 8-byte blocks and 176 is 22 of them.
    TXtea(cp.key, cp.delta, cp.rounds).decrypt(bytes.constData(), bytes.data(), 176);
    // The checksum runs over the data together with its own stored value, which gives a fixed
    // result for intact content, so the test need not know where that value lies.
    QCOMPARE(TCrc32(0x04C11DB7).calc(bytes.constData(), 173), 0xFFFFFFFFu);
    // Three zero bytes fill the 173 up to 176, the next multiple of 8.
    QCOMPARE(bytes.mid(173), QByteArray(3, '\0'));
}

void TstShellFiles::iniRejected_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("flip");
    QTest::newRow("172 bytes") << 172 << -1;
    // All 173 meaningful bytes would be present here, but the last cipher block is cut, so the
    // file must still be refused.
    QTest::newRow("173 bytes") << 173 << -1;
    QTest::newRow("175 bytes") << 175 << -1;
    QTest::newRow("empty") << 0 << -1;
    QTest::newRow("bit in first block") << 176 << 3;
    QTest::newRow("bit in geometry") << 176 << 160;
    // Index 175 lies beyond the 173 bytes covered by the checksum once deciphered, yet a change
    // there must be refused as well.
    QTest::newRow("bit in last block") << 176 << 175;
}

void TstShellFiles::iniRejected()
{
    QFETCH(int, size);
    QFETCH(int, flip);
    TZ740 w;
    TLinkCfg link;
    linkCfgDefaults(&link);
    const int geometry[4] = {1, 2, 300, 400};
    const quint8 reserved[8] = {};
    QVERIFY(w.writeIni(link, geometry, reserved, 8));
    const QString path = w.iniPath() + ".ini";
    QByteArray bytes = readAll(path);
    bytes.truncate(size);
    if (flip >= 0)
        bytes[flip] = char(bytes.at(flip) ^ 0x10);
    QVERIFY(writeAll(path, bytes));
    TLinkCfg out;
    // The outputs are filled with recognisable values, since a caller relies on keeping its
    // defaults when the read fails.
    std::memset(&out, 0x55, sizeof(out));
    int g[4] = {7, 7, 7, 7};
    quint8 r[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    QVERIFY(!w.readIni(out, g, r, 8));
    QVERIFY2(w.iniProblem().contains(path), qPrintable(w.iniProblem()));
    // Outputs untouched.
    QCOMPARE(g[0], 7);
    QCOMPARE(int(r[0]), 9);
    // Comparing with the single fill byte 0x55 shows that the kind was not written.
    QCOMPARE(int(out.kind), 0x55);
}

void TstShellFiles::iniDamagedIsLogged_data()
{
    QTest::addColumn<QByteArray>("damage"); // "cut", "flip" or "random"
    QTest::newRow("cut") << QByteArray("cut");
    QTest::newRow("flipped") << QByteArray("flip");
    QTest::newRow("random") << QByteArray("random");
    QTest::newRow("empty") << QByteArray("empty");
}

// A settings file that is there but cannot be used is named at start, once,
// with the default link it leaves the terminal on.
void TstShellFiles::iniDamagedIsLogged()
{
    QFETCH(QByteArray, damage);
    {
        TZ740 probe;
        TLinkCfg link;
        linkCfgDefaults(&link);
        // A remote link and a 300 by 400 window differ from the defaults, so the checks at the end
        // can tell whether damaged values were taken over.
        link.kind = LinkKindRemote;
        link.remote.port = 40123;
        const int geometry[4] = {1, 2, 300, 400};
        const quint8 reserved[8] = {};
        QVERIFY(probe.writeIni(link, geometry, reserved, 8));
    }
    QByteArray bytes = readAll(iniFile());
    QCOMPARE(bytes.size(), 176);
    if (damage == "cut")
        bytes.truncate(120);
    else if (damage == "flip")
        bytes[40] = char(bytes.at(40) ^ 0x04);
    else if (damage == "empty")
        bytes.clear();
    else
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(QRandomGenerator::global()->generate());
    QVERIFY(writeAll(iniFile(), bytes));

    // The settings file is read while the window is built, so the report is already in the log
    // here.
    TZ740 w;
    const QStringList lines = w.logPanel()->toPlainText().replace('\r', '\n').split('\n', Qt::SkipEmptyParts);
    QStringList named;
    for (const QString &line : lines)
        if (line.contains(iniFile()))
            named << line;
    // Exactly one line may name the file. It must say both that the file is damaged and that
    // defaults are in use.
    QCOMPARE(named.size(), 1);
    QVERIFY2(named.first().contains("поврежден") && named.first().contains("по умолчанию"),
             qPrintable(named.first()));
    TLinkCfg cfg;
    w.link()->getSettings(cfg);
    QCOMPARE(int(cfg.kind), int(LinkKindNone));
    QCOMPARE(w.size(), QSize(900, 600));
}

void TstShellFiles::iniLongerFileReadsFirst176()
{
    TZ740 w;
    TLinkCfg link;
    linkCfgDefaults(&link);
    link.kind = LinkKindLocal;
    const int geometry[4] = {10, 20, 640, 480};
    const quint8 reserved[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    QVERIFY(w.writeIni(link, geometry, reserved, 8));
    const QString path = w.iniPath() + ".ini";
    // The file grows to 176 + 40 = 216 bytes, and the surplus must not disturb the values read
    // from the front.
    QVERIFY(writeAll(path, readAll(path) + QByteArray(40, '\x11')));
    TLinkCfg out;
    int g[4];
    quint8 r[8];
    QVERIFY(w.readIni(out, g, r, 8));
    QCOMPARE(int(out.kind), int(LinkKindLocal));
    QCOMPARE(g[2], 640);
    QCOMPARE(int(r[0]), 8);
}

void TstShellFiles::iniDefaultsWithoutFile()
{
    QVERIFY(!QFile::exists(iniFile()));
    TZ740 w;
    QCOMPARE(w.size(), QSize(900, 600));
    // A first start: nothing to report.
    QVERIFY(!w.logPanel()->toPlainText().contains("tz740-1z10.ini"));
    TLinkCfg cfg;
    w.link()->getSettings(cfg);
    QCOMPARE(int(cfg.kind), int(LinkKindNone));
    QVERIFY(!w.link()->isOpen());
}

void TstShellFiles::iniWrittenOnClose()
{
    // A first run without a file writes one on close.
    {
        // Allocated on the heap because the window deletes itself after closing, which the guard
        // below confirms. A window on the stack would be destroyed twice.
        TZ740 *w = new TZ740();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QPointer<TZ740> guard(w);
        QVERIFY(w->close());
        QTest::qWait(0);
        // Deferred deletions are normally carried out by the event loop, which is not running
        // here, so they are delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
    }
    QVERIFY(QFile::exists(iniFile()));
    QCOMPARE(QFileInfo(iniFile()).size(), qint64(176));
    QCOMPARE(int(QFile::permissions(iniFile()) & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // Its reserved field and link kind are kept through the next run, and its
    // geometry is applied as stored.
    TZ740 probe;
    TLinkCfg link;
    int g[4];
    quint8 r[8];
    QVERIFY(probe.readIni(link, g, r, 8));
    QCOMPARE(int(link.kind), int(LinkKindNone));
    // Arbitrary bytes that the program has no default for, so finding them again after a run
    // proves they were carried through.
    const quint8 mine[8] = {0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4};
    const int geometry[4] = {30, 40, 700, 500};
    QVERIFY(probe.writeIni(link, geometry, mine, 8));
    {
        TZ740 *w = new TZ740();
        QCOMPARE(w->geometry(), QRect(30, 40, 700, 500));
        // Closing writes the settings file again, now from the values this window loaded.
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(probe.readIni(link, g, r, 8));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(r), 8), QByteArray(reinterpret_cast<const char *>(mine), 8));
}

void TstShellFiles::savedGeometryFitsTheScreen()
{
    // A geometry saved for a larger screen (the emulator seeds 1100 x 760 at
    // 60,60) comes up inside the screen the terminal starts on.
    TZ740 probe;
    TLinkCfg link;
    std::memset(&link, 0, sizeof(link));
    quint8 r[8] = {0};
    const int geometry[4] = {60, 60, 1100, 760};
    QVERIFY(probe.writeIni(link, geometry, r, 8));
    TZ740 *w = new TZ740();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Checks the result on its own terms first, as the next comparison takes its expected value
    // from the same fitting function. Fixed numbers for that function are in
    // geometryFitting_data().
    QVERIFY2(available.contains(w->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(w->geometry().x()).arg(w->geometry().y())
                                                              .arg(w->width()).arg(w->height())));
    QCOMPARE(w->geometry(), fitIntoArea(QRect(60, 60, 1100, 760), available));
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstShellFiles::geometryFitting_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    const QRect xga(0, 0, 1024, 768);
    QTest::newRow("fits: kept") << QRect(60, 60, 900, 600) << xga << QRect(60, 60, 900, 600);
    // The right edge would be 60 + 1000 = 1060 and the bottom 60 + 760 = 820, both past the
    // screen. The position becomes 1024 - 1000 = 24 and 768 - 760 = 8, with the size kept.
    QTest::newRow("too low: moved up") << QRect(60, 60, 1000, 760) << xga << QRect(24, 8, 1000, 760);
    // Neither side fits, so the size shrinks to the screen and the corner moves to its origin.
    QTest::newRow("too large: screen size") << QRect(60, 60, 1100, 800) << xga << QRect(0, 0, 1024, 768);
    // The usable area starts at 30, so the top moves from 10 to 30. The bottom is then at 630, and
    // the height can stay.
    QTest::newRow("panel at the top") << QRect(60, 10, 900, 600) << QRect(0, 30, 1024, 738)
                                      << QRect(60, 30, 900, 600);
    QTest::newRow("left of the screen") << QRect(-300, 60, 900, 600) << xga << QRect(0, 60, 900, 600);
}

void TstShellFiles::geometryFitting()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QCOMPARE(fitIntoArea(geometry, available), fitted);
}

void TstShellFiles::iniOpenFailure_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warned");
    // The settings of the run are lost: the user is told in every mode.
    QTest::newRow("user") << int(ModeUser) << true;
    QTest::newRow("firmware") << int(ModeFirmware) << true;
    QTest::newRow("service") << int(ModeService) << true;
}

void TstShellFiles::iniOpenFailure()
{
    QFETCH(int, mode);
    QFETCH(bool, warned);
    BoxAnswerer boxes;
    // A folder where the file should be: it cannot be written.
    QVERIFY(QDir().mkpath(iniFile()));
    TZ740 *w = new TZ740();
    w->setMode(mode);
    // Boxes from building the window or changing its mode do not count; only the closing is
    // examined.
    boxes.seen.clear();
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // init() removes files, not folders, so this folder has to be cleared here or it would block
    // the settings file of later tests.
    QVERIFY(QDir().rmdir(iniFile()));
    if (warned)
        QCOMPARE(boxes.texts(), QStringList() << warning(iniFile(), "не удалось открыть"));
    else
        QVERIFY(boxes.seen.isEmpty());
}

void TstShellFiles::missingCipherSettingsReported()
{
    // Terminal settings without the cipher of the settings file: the log says
    // so at start, and the failed save at exit is a message box; both name
    // the files concerned.
    const TermSettingsFile settings("[cipher]\nrounds=64\nmcdKey=4f0d1e9c7a62b3e85d04c1f7a9b2e630\n"
                                    "mcdDelta=0x9E3779B9\n[service]\nsize=1\n1\\code=\"X\"\n1\\level=7\n");
    QVERIFY(settings.written);
    const QString terminalIni = settings.path;
    BoxAnswerer boxes;
    TZ740 *w = new TZ740();
    const QString log = w->logPanel()->toPlainText();
    QVERIFY2(log.contains("cipher/settingsKey") && log.contains(terminalIni), qPrintable(log));
    QVERIFY2(log.contains("service/1/level"), qPrintable(log)); // refused level 7
    QVERIFY(!log.contains("cipher/mcdKey"));
    QVERIFY(boxes.seen.isEmpty());
    // The window must still close when its settings cannot be saved; the user is told but not held
    // back.
    QVERIFY(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen.at(0).icon, QMessageBox::Warning);
    QVERIFY2(boxes.seen.at(0).text.contains(iniFile()), qPrintable(boxes.seen.at(0).text));
    QVERIFY(boxes.seen.at(0).text.contains("cipher/settingsKey"));
    QVERIFY(!QFile::exists(iniFile()));
}

void TstShellFiles::everyBadCipherSettingReported()
{
    // Two bad settings of one cipher, one of another, and the shared round
    // count: each is named once at start.
    const TermSettingsFile settings("[cipher]\nrounds=63\n"
                                    "settingsKey=9e2b7c41d0a3f86e5b17c2d940fa6e83\nsettingsDelta=0x61C88647\n"
                                    "mcdKey=4f0d1e9c7a62b3e85d04c1f7a9b2e6\nmcdDelta=0x9G\n"
                                    "accountKey=00112233445566778899aabbccddeeff\n"
                                    "loginKey=00112233445566778899aabbccddeeff\nloginDelta=7\n");
    QVERIFY(settings.written);
    TZ740 w;
    const QString log = w.logPanel()->toPlainText();
    // The quotes around the name keep one setting from matching inside another. The round count is
    // 63, the mcd key has 30 hex digits instead of 32, its delta is not a number, and the account
    // delta is absent.
    for (const char *setting : {"cipher/mcdKey", "cipher/mcdDelta", "cipher/accountDelta", "cipher/rounds"})
        QVERIFY2(log.count(QStringLiteral("\"%1\"").arg(setting)) == 1, qPrintable(setting + ("\n" + log)));
    // Valid settings must stay out of the log even though the shared round count is bad. The value
    // 7 for the login delta is accepted too.
    for (const char *setting : {"cipher/settingsKey", "cipher/settingsDelta", "cipher/accountKey", "cipher/loginKey",
                                "cipher/loginDelta"})
        QVERIFY2(!log.contains(QStringLiteral("\"%1\"").arg(setting)), setting);
}

// Walks through dropping a configuration: cancelled without one, cancelled with one, then
// confirmed. Only the confirmed step may clear the record and everything that depends on it.
void TstShellFiles::shutDropsConfiguration()
{
    BoxAnswerer boxes;
    TZ740 w;
    w.show();
    // Asked also without a configuration.
    boxes.answers << "Отмена";
    w.slShut();
    QCOMPARE(boxes.texts(), QStringList() << "Удалить конфигурацию ?");
    w.newConfig();
    QVERIFY(w.controllerDock()->isVisible());
    // Opens a window on the configuration, so the later check that none remains has something to
    // prove.
    w.slWinOpen(TZ740::makeId(29));
    boxes.answers << "Отмена";
    w.slShut();
    QVERIFY(w.config());
    boxes.answers << "Дa";
    w.slShut();
    QVERIFY(!w.config());
    QVERIFY(w.openWindowIds().isEmpty());
    QCOMPARE(w.controllerDock()->windowTitle(), QString(" Контроллер"));
    QVERIFY(w.controllerDock()->isVisible());
    QVERIFY(!w.action("saveAct")->isEnabled());
    QVERIFY(!w.action("saveAsAct")->isEnabled());
    // With the configuration gone the tree is back to its single top entry.
    QCOMPARE(w.tree()->topLevelItemCount(), 1);
    QCOMPARE(w.tree()->topLevelItem(0)->text(0), QString("Задачи"));
    // "Создать" with a record asks first; "Отменить" keeps it.
    w.newConfig();
    boxes.answers << "Отменить";
    w.slCreate();
    QCOMPARE(boxes.seen.last().text, QString("Создать новую конфигурацию ?"));
    // newConfig() ran twice in this test. A third line would mean that the cancelled slCreate()
    // had made a new record after all.
    QCOMPARE(w.logPanel()->toPlainText().count("Создана новая конфигурация"), 2);
}

// Supplies main() with an application object and runs the class above. The generated moc source
// has to be included because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TstShellFiles)
#include "tst_shell_files.moc"
