// A terminal started for the first time next to the emulator (as the run
// command starts them) finds its link set to the emulator, connects, logs in
// and reads the configuration; link settings the user has already saved are
// never overwritten.

#include "tests/harness/emutest.h"
#include "tests/harness/patience.h"

#include "app/clogedit.h"
#include "app/tz740.h"
#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/resources.h"
#include "source/termsettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

class TstFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void seededTerminalComesUp();
    void savedSettingsAreKept();
    void readmeNamesTheStartedEmulator();

private:
    QString settingsFile() const;
    EmuProcess emu;
};

void TstFirstStart::initTestCase()
{
    // The names the program itself sets: they place the settings file.
    QCoreApplication::setOrganizationName(QStringLiteral(Z740_ORGANIZATION));
    QCoreApplication::setApplicationName(QStringLiteral("tz740-1z10"));
    initResources();
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
}

void TstFirstStart::init()
{
    QFile::remove(settingsFile());
}

void TstFirstStart::cleanup()
{
    emu.stop();
}

QString TstFirstStart::settingsFile() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/tz740-1z10.ini");
}

void TstFirstStart::seededTerminalComesUp()
{
    QVERIFY(!QFile::exists(settingsFile()));
    QVERIFY(emu.start(QStringList() << QStringLiteral("--seed-terminal-link") << settingsFile()));
    QVERIFY(QFile::exists(settingsFile()));
    QCOMPARE(QFile(settingsFile()).size(), qint64(176));
    QCOMPARE(QFile(settingsFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());

    TZ740 w;
    QVERIFY(w.link()->isOpen());
    TLinkCfg cfg;
    w.link()->getSettings(cfg);
    // Packed record: compare copies, not references into it.
    const quint32 addr = cfg.remote.controllerAddr;
    const quint16 port = cfg.remote.port;
    QCOMPARE(int(cfg.kind), int(LinkKindRemote));
    QCOMPARE(addr, 0x7F000001u);
    QCOMPARE(port, emu.port);
    QTRY_VERIFY_WITH_TIMEOUT(w.link()->isConnected(), StateWaitMs);
    // The link's log lines reach the panel through the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(
        w.logPanel()->toPlainText().contains(QStringLiteral("Установлено соединение с контроллером Z-740")), StateWaitMs);
    // In user mode the configuration is read as soon as the link is up.
    QTRY_VERIFY_WITH_TIMEOUT(w.config(), StateWaitMs);
}

void TstFirstStart::savedSettingsAreKept()
{
    const QByteArray saved(176, '\x5A');
    {
        QFile f(settingsFile());
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(saved), qint64(saved.size()));
    }
    QVERIFY(emu.start(QStringList() << QStringLiteral("--seed-terminal-link") << settingsFile()));
    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
}

// The README names the emulator the run command starts.
void TstFirstStart::readmeNamesTheStartedEmulator()
{
    const auto text = [](const QString &path) {
        QFile f(QStringLiteral(SOURCE_DIR "/") + path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QRegularExpression program(QStringLiteral("([\\w.-]+/bin/z740-emulator)"));
    QStringList started;
    for (const QString &line : text(QStringLiteral("scripts/run.sh")).split('\n')) {
        const QRegularExpressionMatch m = program.match(line);
        if (m.hasMatch() && m.capturedStart() == 0)
            started << m.captured(1);
    }
    QCOMPARE(started, QStringList() << QStringLiteral("build-run/bin/z740-emulator"));
    QStringList named;
    for (auto it = program.globalMatch(text(QStringLiteral("README.md"))); it.hasNext();)
        named << it.next().captured(1);
    QVERIFY(!named.isEmpty());
    for (const QString &n : qAsConst(named))
        QCOMPARE(n, started.first());
}

QTEST_MAIN(TstFirstStart)
#include "tst_firststart.moc"
