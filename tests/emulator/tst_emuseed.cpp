// The terminal settings file the emulator seeds for a terminal's first start:
// its whole content, and the cases where it writes nothing.

#include "emulator/temuseed.h"
#include "link/tlinkcfg.h"
#include "source/termsettings.h"
#include "source/tsettingsfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Checks a text field as it is written: the text, a zero byte and zero bytes
// up to the next multiple of 8; the rest of the field is random filler, which
// is then copied into `expected`.
void checkField(const char *read, char *expected, int size, const char *text)
{
    const int len = int(std::strlen(text));
    const int zeros = (len + 1 + 7) / 8 * 8;
    QCOMPARE(QByteArray(read, len), QByteArray(text));
    QCOMPARE(QByteArray(read + len, zeros - len), QByteArray(zeros - len, '\0'));
    std::memcpy(expected, read, size_t(size));
}

} // namespace

class TstEmuSeed : public QObject
{
    Q_OBJECT

private slots:
    void seededContent();
    void nothingWritten_data();
    void nothingWritten();

private:
    const TTermSettings settings{QStringLiteral(SETTINGS_PATH)};
};

void TstEmuSeed::seededContent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("new/tz740-1z10.ini");
    bool written = false;
    QString error;
    QVERIFY2(emuSeedTerminalLink(path, settings, QHostAddress(QStringLiteral("127.0.0.2")), 30123, &written, &error),
             qPrintable(error));
    QVERIFY(written);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size(), int(SettingsFileSize));
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    TCipherParams cp;
    QVERIFY(settings.cipher(TTermSettings::UseSettings, &cp));
    TSettingsFileContent read;
    QVERIFY(settingsFileDecode(bytes, cp, read));

    // The whole content as the terminal reads it, byte for byte: a zero
    // reserved field, a network link to the emulator by address with the
    // default account, and the first window geometry.
    TSettingsFileContent expected;
    std::memset(&expected, 0, sizeof expected);
    expected.link.kind = LinkKindRemote;
    expected.link.remote.addressing = LinkAddrByAddress;
    expected.link.remote.controllerAddr = 0x7F000002u;
    expected.link.remote.port = 30123;
    checkField(read.link.portName, expected.link.portName, 32, "----");
    checkField(read.link.remote.controllerName, expected.link.remote.controllerName, 32, "Z740-0000");
    checkField(read.link.remote.userName, expected.link.remote.userName, 32, "admin");
    checkField(read.link.remote.password, expected.link.remote.password, 32, "80716");
    if (QTest::currentTestFailed())
        return;
    const qint32 geometry[4] = {60, 60, 1100, 760};
    std::memcpy(expected.geometry, geometry, sizeof geometry);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.reserved), 8), QByteArray(8, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&read.link), int(sizeof read.link)),
             QByteArray(reinterpret_cast<const char *>(&expected.link), int(sizeof expected.link)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(read.geometry), 16),
             QByteArray(reinterpret_cast<const char *>(expected.geometry), 16));
    // And the file is exactly the one the terminal would write for it.
    QCOMPARE(bytes, settingsFileEncode(read, cp));
}

void TstEmuSeed::nothingWritten_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");
    QTest::newRow("file already there") << true << "127.0.0.1" << true;
    QTest::newRow("IPv6 address") << false << "::1" << false;
}

void TstEmuSeed::nothingWritten()
{
    QFETCH(bool, existing);
    QFETCH(QString, address);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("tz740-1z10.ini");
    const QByteArray old(176, '\x5A');
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), qint64(old.size()));
    }
    bool written = true;
    QString error;
    QCOMPARE(emuSeedTerminalLink(path, settings, QHostAddress(address), 30100, &written, &error), ok);
    QVERIFY(!written);
    QCOMPARE(error.isEmpty(), ok);
    QFile f(path);
    if (existing) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
    } else {
        QVERIFY(!f.exists());
    }
}

QTEST_GUILESS_MAIN(TstEmuSeed)
#include "tst_emuseed.moc"
