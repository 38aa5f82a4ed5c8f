// The emulator's own configuration image builder and its damaged images.

#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "emulator/temuimage.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"

#include <QTest>
#include <QtEndian>

namespace {
quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint8 fcsOf(const QByteArray &b, int at)
{
    quint8 f = 0;
    for (int i = 0; i < 11; ++i)
        f ^= quint8(b[at + i]);
    return f;
}
} // namespace

class TstEmulatorImage : public QObject
{
    Q_OBJECT

private slots:
    void anchors()
    {
        TDevCfg cfg;
        const QByteArray image = EmuImage::build(cfg, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QCOMPARE(image.size(), 8137);
        QCOMPARE(qFromLittleEndian<quint32>(image.constData() + 4), 8129u);
        QCOMPARE(qFromLittleEndian<quint32>(image.constData()),
                 TCrc32(0x04C11DB7).calc(image.constData() + 8, 8129));
        // The stamp record at 8: previous 8, next 32, 12 bytes, type 0.
        QCOMPARE(u16(image, 8), quint16(8));
        QCOMPARE(u16(image, 10), quint16(32));
        QCOMPARE(u16(image, 12), quint16(12));
        QCOMPARE(image.mid(16, 4), QByteArray(3, '\0') + QByteArray(1, char(fcsOf(image, 8))));
        // The stamp went into the record and into the image.
        QCOMPARE(qFromLittleEndian<quint16>(cfg.data() + 112), quint16(257));
        QCOMPARE(qFromLittleEndian<quint16>(cfg.data() + 116), quint16(2026));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(cfg.data()) + 118, 5), QByteArray("\3\4\5\6\7"));
        QCOMPARE(image.mid(20, 12), QByteArray(reinterpret_cast<const char *>(cfg.data()) + 112, 12));
        // The board text record at 7601, the end record at 8125.
        QCOMPARE(int(quint8(image[7601 + 8])), 14);
        QCOMPARE(u16(image, 7601 + 4), quint16(512));
        QCOMPARE(image.mid(8125), QByteArray::fromHex("b11d0800000000000f0000ab"));
    }

    void recordsCarryTheirSections()
    {
        TDevCfg cfg;
        for (int i = 112; i < 7200; ++i)
            cfg.data()[i] = quint8(i * 31 + 7);
        TDevCfg copy = cfg;
        const QByteArray image = EmuImage::build(cfg, QDateTime::currentDateTime());
        const TCrc16 crc16(0xFFFF, 0xFFFF, true, 0x8005);
        int at = 8, previous = 8, count = 0;
        while (quint8(image[at + 8]) != 15) {
            QCOMPARE(quint8(image[at + 11]), fcsOf(image, at));
            QCOMPARE(int(u16(image, at)), previous);
            const int len = u16(image, at + 4);
            QCOMPARE(u16(image, at + 6), crc16.calc(image.constData() + at + 12, unsigned(len)));
            previous = at;
            at += 12 + len;
            QCOMPARE(int(u16(image, previous + 2)), at);
            ++count;
        }
        QCOMPARE(count, 65);
        // Spot checks against the record table: the network settings, a DM
        // block of port 2 and the user record.
        auto find = [&](int type, int index, int sub) {
            for (int p = 8; quint8(image[p + 8]) != 15; p += 12 + u16(image, p + 4))
                if (quint8(image[p + 8]) == type && quint8(image[p + 9]) == index && quint8(image[p + 10]) == sub)
                    return p;
            return -1;
        };
        const auto section = [&](int offset, int len) {
            return QByteArray(reinterpret_cast<const char *>(copy.data()) + offset, len);
        };
        int p = find(9, 0, 0);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 84), section(3020, 84));
        p = find(8, 1, 2);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 200), section(1576 + 260, 200));
        p = find(9, 3, 2);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 180), section(1576 + 280, 180));
        p = find(13, 0, 0);
        QVERIFY(p > 0);
        QCOMPARE(image.mid(p + 12, 65), section(6620, 65));
        QCOMPARE(find(8, 0, 127), -1); // the test block is never written
    }

    void sameAsTheTerminalBuilds()
    {
        // The terminal's writer and the emulator's builder are written apart;
        // for the same record and time they must give the same bytes.
        TDevCfg a;
        for (int i = 0; i < 7200; ++i)
            a.data()[i] = quint8(i * 13 + 1);
        TDevCfg b = a;
        const QDateTime when(QDate(2025, 12, 31), QTime(23, 59, 58));
        QCOMPARE(EmuImage::build(a, when), TCfgImage::build(b.data(), when));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(a.data()), 7200),
                 QByteArray(reinterpret_cast<const char *>(b.data()), 7200));
    }

    void terminalReadsTheImages_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("lengthOk");
        QTest::addColumn<bool>("checkOk");
        QTest::addColumn<bool>("parseOk");
        QTest::newRow("none") << QStringLiteral("none") << true << true << true;
        QTest::newRow("crc32") << QStringLiteral("crc32") << true << false << true;
        QTest::newRow("fcs") << QStringLiteral("fcs") << true << true << false;
        QTest::newRow("type") << QStringLiteral("type") << true << true << false;
        QTest::newRow("length") << QStringLiteral("length") << true << true << false;
        QTest::newRow("header-length") << QStringLiteral("header-length") << false << false << true;
    }

    void terminalReadsTheImages()
    {
        QFETCH(QString, fault);
        QFETCH(bool, lengthOk);
        QFETCH(bool, checkOk);
        QFETCH(bool, parseOk);
        EmuImage::Fault f;
        QVERIFY(EmuImage::faultFromName(fault, &f));
        const QByteArray image = EmuImage::defaultImage(f);
        const quint32 crc = qFromLittleEndian<quint32>(image.constData());
        const quint32 length = qFromLittleEndian<quint32>(image.constData() + 4);
        QCOMPARE(TCfgImage::lengthValid(length), lengthOk);
        if (!lengthOk)
            return;
        const QByteArray stream = image.mid(8, int(length));
        QCOMPARE(TCfgImage::check(crc, length, stream, nullptr), checkOk);
        QByteArray block(CfgMap::BlockSize, '\0');
        QStringList log;
        QCOMPARE(TCfgImage::parse(stream, reinterpret_cast<quint8 *>(block.data()), &log), parseOk);
        QCOMPARE(log.isEmpty(), parseOk);
    }

    void faults()
    {
        const QByteArray good = EmuImage::defaultImage(EmuImage::NoFault);
        for (const char *name : {"crc32", "fcs", "type", "length", "header-length"}) {
            EmuImage::Fault f;
            QVERIFY(EmuImage::faultFromName(QLatin1String(name), &f));
            QByteArray bad = good;
            EmuImage::corrupt(bad, f);
            QVERIFY2(bad != good, name);
            QCOMPARE(bad.size(), good.size());
        }
        EmuImage::Fault f;
        QVERIFY(!EmuImage::faultFromName(QStringLiteral("nonsense"), &f));
    }
};

QTEST_GUILESS_MAIN(TstEmulatorImage)
#include "tst_emulator_image.moc"
