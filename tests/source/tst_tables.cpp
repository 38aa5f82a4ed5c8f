/*
 * Pins the fixed lookup tables and the built-in images. Each table is compared entry by entry with
 * a list written out here, both through the array and through its accessor, and the accessor is
 * also asked for indexes outside the table. initTestCase calls initResources once before the other
 * slots run, and the image tests then look up their files under ":/images/".
 */
#include "source/resources.h"
#include "source/tables.h"

#include <QFile>
#include <QImage>
#include <QtTest>

class TstTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void connectorPinsTable();
    void tcpStates();
    void rndisStates();
    void icons_data();
    void icons();
    void logo();
    void recoderAbsent();
    void initTwice();
};

void TstTables::initTestCase()
{
    initResources();
}

// The pins alternate between two rising runs: an even index i gives 3 + i/2, an odd one 16 +
// (i-1)/2, so index 7 gives 16 + 3 = 19.
void TstTables::connectorPinsTable()
{
    QStringList pins;
    for (const QString &p : connectorPins)
        pins << p;
    QCOMPARE(pins.join(QLatin1Char(',')), QStringLiteral("3,16,4,17,5,18,6,19"));
    QCOMPARE(connectorPins[0], QStringLiteral("3"));
    QCOMPARE(connectorPins[7], QStringLiteral("19"));
    QCOMPARE(connectorPin(7), QStringLiteral("19"));
    // One past the end and a negative index both give an empty string instead of reading outside
    // the array.
    QCOMPARE(connectorPin(8), QString());
    QCOMPARE(connectorPin(-1), QString());
}

void TstTables::tcpStates()
{
    const char *names[] = {"Listen", "SynSent", "MacBound", "SynRecv", "Connected",
                           "FinWait1", "FinWait2", "CloseWait", "LastAck", "Close"};
    // Counts the elements of the array itself, so an added or removed state fails here before the
    // loop indexes it. The cast is there because QCOMPARE wants both sides of one type.
    QCOMPARE(int(sizeof tcpStateNames / sizeof tcpStateNames[0]), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(tcpStateNames[i], QString::fromLatin1(names[i]));
        QCOMPARE(tcpStateName(i), QString::fromLatin1(names[i]));
    }
    // An index without a state gets a text of its own: 10 is the first past the end, and 255 is
    // what -1 becomes in an unsigned byte.
    QCOMPARE(tcpStateName(10), QStringLiteral("Error"));
    QCOMPARE(tcpStateName(-1), QStringLiteral("Error"));
    QCOMPARE(tcpStateName(255), QStringLiteral("Error"));
}

void TstTables::rndisStates()
{
    // The comparison is character by character, so the uneven spellings, such as the one entry
    // with a prefix, are part of what is pinned. Changing a name in the table means changing it
    // here.
    const char *names[] = {"Init", "QueryList", "QueryPhysicalMedium", "QueryMaxFrameSize",
                           "QueryLinkSpeed", "QueryMediaConnSts", "QueryMaxListSize",
                           "QueryCurrentAddr", "QueryPermanentAddr", "QueryMaxTotalSize",
                           "SetCurrenPktFlt_1", "enumDevRndis_SetCurrenPktFlt_2", "SetMulticastList",
                           "SetCurrenPktFlt_3", "READY"};
    QCOMPARE(int(sizeof rndisStateNames / sizeof rndisStateNames[0]), 15);
    for (int i = 0; i < 15; ++i) {
        QCOMPARE(rndisStateNames[i], QString::fromLatin1(names[i]));
        QCOMPARE(rndisStateName(i), QString::fromLatin1(names[i]));
    }
    // The fallback differs from the one of the TCP table: a dash, not "Error".
    QCOMPARE(rndisStateName(15), QStringLiteral("-"));
    QCOMPARE(rndisStateName(-1), QStringLiteral("-"));
}

void TstTables::icons_data()
{
    QTest::addColumn<QString>("name");
    const char *names[] = {
        "arp", "channel", "chip", "codec", "connect", "db_read", "db_save", "db_serv", "db_task",
        "decoder", "decoder_ch", "dev_add", "dev_del", "encoder", "info", "log_add", "log_del", "mic",
        "monitor", "mux", "net", "net_channel", "open", "page", "phy", "radio", "radio_port",
        "recorder_ctrl", "report", "reset_dev", "save", "save_as", "server_connect", "trace",
        "transmit", "user_add", "win_cascade", "win_closeAct", "win_closeAll", "win_tile",
    };
    // One row per image, named after it, so a failure names the icon and the others are still
    // checked.
    for (const char *n : names)
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TstTables::icons()
{
    QFETCH(QString, name);
    const QString path = QStringLiteral(":/images/") + name + QStringLiteral(".png");
    // Existence is checked before decoding, so a missing file and an unreadable picture fail at
    // different checks.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QImage img(path);
    QVERIFY2(!img.isNull(), qPrintable(path));
    QCOMPARE(img.size(), QSize(32, 32));
    // Something is drawn: some pixels are opaque, and not every pixel is.
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128)
                ++opaque;
    QVERIFY(opaque > 32);
    // Of the 1024 pixels, 33 to 1023 must have an alpha above 128: a blank icon fails the lower
    // bound, a filled square the upper one.
    QVERIFY(opaque < 32 * 32);
}

void TstTables::logo()
{
    QImage img(QStringLiteral(":/images/logo.png"));
    QVERIFY(!img.isNull());
    QCOMPARE(img.size(), QSize(128, 58));
}

// This name must stay unresolved, both as a file and through the image loader, which gives a null
// image when it cannot load.
void TstTables::recoderAbsent()
{
    QVERIFY(!QFile::exists(QStringLiteral(":/images/recoder.png")));
    QVERIFY(QImage(QStringLiteral(":/images/recoder.png")).isNull());
}

// Qt Test runs slots in the order of declaration, so this second call comes after the other tests
// have used the first one's result. Repeating it must leave the images reachable.
void TstTables::initTwice()
{
    initResources();
    QVERIFY(QFile::exists(QStringLiteral(":/images/chip.png")));
}

QTEST_MAIN(TstTables)
#include "tst_tables.moc"
