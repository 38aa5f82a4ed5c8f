// The whole configuration record: a new configuration holds the defaults of
// every section, each settings window opened on it and saved without edits
// leaves it as it was, and a configuration file saved from it opens again
// identical.
//
// The windows are listed once, in the order in which the main window builds
// a new configuration. In the expected bytes "." marks digits not compared:
// random filler and the time of building.

#include "tests/harness/shellhelpers.h"

#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "source/accessmode.h"
#include "tests/harness/netchdefaults.h"
#include "tests/harness/portdefaults.h"
#include "tests/harness/devdefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct WinRow
{
    QString name;
    int kind;
    int index;
    int group;
    int offset;          // the window's section in the record
    int size;
    QByteArray expected; // hex of the section's defaults
    bool serviceOnly;    // opened only in the full service mode
};
// Rows with kind 0 share the window of the row before them.

// Input record of a port with everything off (port mode word 0x0908).
QByteArray inputDefaults(int port)
{
    const char *regs[2][9] = {{"13", "11", "0f", "1b", "1c", "67", "68", "22", "1a"},
                              {"16", "12", "10", "1e", "1f", "69", "6a", "23", "1d"}};
    const char *values[9] = {"78", "ff", "80", "80", "aa", "90", "90", "44", "20"};
    QByteArray out;
    for (int i = 0; i < 9; ++i)
        out += QByteArray(regs[port][i]) + values[i];
    return out;
}

// `hex` with the bytes at..at+len-1 not compared.
QByteArray ignoring(QByteArray hex, int at, int len)
{
    return hex.replace(2 * at, 2 * len, QByteArray(2 * len, '.'));
}

QByteArray channelDefaults(int channel)
{
    const netchfix::Rec r = netchfix::defaultRecord(channel >= 8 ? NetChService : NetChRadio);
    return QByteArray(reinterpret_cast<const char *>(r.b()), CfgMap::NetChSize).toHex();
}

QList<WinRow> windows()
{
    const QByteArray netName = "Z740-" + QByteArray::number(TDevDsc::defaultHw().serialNumber).rightJustified(4, '0');
    const QByteArray net = devfix::netDefaults(0, netName);
    QList<WinRow> rows;
    rows << WinRow{QStringLiteral("board"), 28, 0, 0, 0, 124,
                   ignoring(devfix::boardHead(0).toHex(), devfix::StampTimeOffset, devfix::StampTimeSize), false};
    rows << WinRow{QStringLiteral("codec registers"), 11, 0, 0, 124, 40,
                   "0000018002006500660204" "2c057c06740b0103a3070a08c009000c5025e0260628802a4a2b002c00", true};
    for (int port = 0; port < 2; ++port) {
        const QString p = QStringLiteral(" port %1").arg(port + 1);
        rows << WinRow{QStringLiteral("codec input") + p, 13, port, 0, 164 + 18 * port, 18, inputDefaults(port), false};
        rows << WinRow{QStringLiteral("codec output 1") + p, 14, port, 0, 200 + 10 * port, 10,
                       port == 0 ? "5276517655765476" "5600" : "5c765b76597658765d00", false};
        rows << WinRow{QStringLiteral("codec output 2") + p, 15, port, 0, 220 + 10 * port, 10,
                       port == 0 ? "2f762e7632763176" "3300" : "3976387636763576" "3a00", false};
        rows << WinRow{QStringLiteral("radio port") + p, 12, port, 0, 260 + 1316 * port, 1316,
                       portfix::defaultRecord(0).toHex(), false};
    }
    for (int j = 0; j < 4; ++j) {
        rows << WinRow{QStringLiteral("encoder %1").arg(j), 16, j, 0, 2932 + 10 * j, 10, "00000c000100003f003f", false};
        rows << WinRow{QStringLiteral("encoder vox %1").arg(j), 0, j, 0, 2892 + 10 * j, 10, "00008f02020021001900", false};
    }
    for (int k = 0; k < 8; ++k)
        rows << WinRow{QStringLiteral("decoder %1").arg(k), 17, k, 0, 2972 + 6 * k, 6, "00003c000000", false};
    rows << WinRow{QStringLiteral("arp"), 5, 0, 0, 3020, 2, net.left(2).toHex(), false};
    rows << WinRow{QStringLiteral("network"), 6, 0, 0, 3020, 84, net.toHex(), false};
    // The ciphered name and password carry random filler.
    rows << WinRow{QStringLiteral("user"), 9, 0, 0, 6620, 65,
                   ignoring((char(devfix::UserFlagsDefault) + QByteArray(64, '\0')).toHex(), 1, 64), false};
    for (int ch = 0; ch < 12; ++ch)
        rows << WinRow{QStringLiteral("channel %1").arg(ch), 7, ch, ch >= 8 ? 2 : 0, 3104 + 292 * ch, 292,
                       channelDefaults(ch), ch > 8};
    rows << WinRow{QStringLiteral("switch"), 8, 0, 0, 6608, 8, devfix::muxDefaults().toHex(), false};
    rows << WinRow{QStringLiteral("phy"), 10, 0, 0, 6616, 4, devfix::phyDefaults(0).toHex(), false};
    rows << WinRow{QStringLiteral("recorder"), 18, 0, 0, 240, 20, "3c983d983f9840984109" "43004400460047004800", false};
    return rows;
}

// Sections whose stored bytes change on every save of an unchanged text
// (random fill behind the text) or carry the time of building.
bool masked(int offset)
{
    return (offset >= 112 && offset < 124) || (offset >= 6620 && offset < 6685 + 512);
}

QByteArray record(const TZ740 &w)
{
    return QByteArray(reinterpret_cast<const char *>(w.config()->data()), CfgMap::TotalSize);
}

// The hex of `bytes` with the digits that `expected` does not compare
// marked as there.
QByteArray comparable(const QByteArray &bytes, const QByteArray &expected)
{
    QByteArray hex = bytes.toHex();
    for (int i = 0; i < hex.size() && i < expected.size(); ++i)
        if (expected[i] == '.')
            hex[i] = '.';
    return hex;
}

QList<WWinSub *> subWindows(const TZ740 &w)
{
    return w.findChildren<WWinSub *>();
}
} // namespace

class TstDefaultConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sectionDefaults_data();
    void sectionDefaults();
    void savedUnchanged_data();
    void savedUnchanged();
    void fileRoundTrip();

private:
    QByteArray newRecord;   // of a new configuration
    QByteArray builtRecord; // of the builder used alone
};

// Every section row compares against the same two records, built once.
void TstDefaultConfig::initTestCase()
{
    shellInitApp();
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    QVERIFY(w.config());
    newRecord = record(w);
    TDevCfg direct;
    w.defaultConfig(&direct);
    builtRecord = QByteArray(reinterpret_cast<const char *>(direct.data()), CfgMap::TotalSize);
}

void TstDefaultConfig::sectionDefaults_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("expected");
    for (const WinRow &r : windows()) {
        QVERIFY2(r.expected.size() == 2 * r.size, qPrintable(r.name));
        QTest::newRow(qPrintable(r.name)) << r.offset << r.expected;
    }
}

void TstDefaultConfig::sectionDefaults()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, expected);
    QCOMPARE(comparable(newRecord.mid(offset, expected.size() / 2), expected), expected);
    // The builder used alone gives the same record.
    QCOMPARE(comparable(builtRecord.mid(offset, expected.size() / 2), expected), expected);
}

void TstDefaultConfig::savedUnchanged_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("user") << int(ModeUser);
    QTest::newRow("service") << int(ModeService);
}

void TstDefaultConfig::savedUnchanged()
{
    QFETCH(int, mode);
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    w.setMode(mode);
    const QByteArray before = record(w);
    for (const WinRow &r : windows()) {
        if (r.kind == 0 || (r.serviceOnly && mode != ModeService))
            continue;
        const QList<WWinSub *> old = subWindows(w);
        w.slWinOpen(r.kind | r.index << 16 | r.group << 24);
        WWinSub *opened = nullptr;
        for (WWinSub *s : subWindows(w))
            if (!old.contains(s))
                opened = s;
        QVERIFY2(opened, qPrintable(r.name));
        // A window with "Сохранить" saves, a window without it only closes.
        const bool saves = opened->metaObject()->indexOfMethod("slSave()") >= 0;
        QVERIFY(QMetaObject::invokeMethod(opened, saves ? "slSave" : "slQuit"));
        QTRY_VERIFY2(!subWindows(w).contains(opened), qPrintable(r.name));
        const QByteArray after = record(w);
        for (int i = 0; i < CfgMap::TotalSize; ++i)
            if (!masked(i) && after[i] != before[i])
                QFAIL(qPrintable(QStringLiteral("%1 changed byte %2").arg(r.name).arg(i)));
    }
}

void TstDefaultConfig::fileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    BoxAnswerer boxes;
    TZ740 w;
    w.newConfig();
    const QString first = dir.filePath(QStringLiteral("first.mcd"));
    const QString second = dir.filePath(QStringLiteral("second.mcd"));
    QVERIFY(w.saveFile(first));
    const QByteArray built = record(w);
    QVERIFY(w.openFile(first));
    QCOMPARE(record(w), built);
    QVERIFY(w.saveFile(second));
    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

QTEST_MAIN(TstDefaultConfig)
#include "tst_defaultconfig.moc"
