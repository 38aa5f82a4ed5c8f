/*
 * Checks the device descriptor: three packed records for hardware, software and unique id, the
 * texts made from them and the test for a supported controller. The tests mostly start from the
 * default records, change the fields in question, build a descriptor from pointers to the records
 * and compare the resulting text or verdict. A null pointer stands for the default record of that
 * kind, which lets a test supply just the part it is about. The table-driven tests keep their rows
 * in a function of the same name with _data at the end, which Qt Test runs first.
 */
#include "device/tdevdsc.h"

#include <QtTest>

#include <cstring>

namespace {

// The name field is cleared before the copy, so a model shorter than the default leaves no old
// characters behind. At most 16 bytes are copied; a model of exactly 16 fills the field and has no
// closing zero.
TDevDscHw hwWith(const QByteArray &model)
{
    TDevDscHw hw = TDevDsc::defaultHw();
    std::memset(hw.modelName, 0, sizeof hw.modelName);
    std::memcpy(hw.modelName, model.constData(), size_t(qMin(model.size(), int(sizeof hw.modelName))));
    return hw;
}

// The reserved byte, the build date and the revision keep their default values, so a verdict can
// depend on the three version numbers alone.
TDevDscSw swWith(quint8 major, quint8 minor, quint8 patch)
{
    TDevDscSw sw = TDevDsc::defaultSw();
    sw.swVersion[0] = major;
    sw.swVersion[1] = minor;
    sw.swVersion[2] = patch;
    return sw;
}

} // namespace

class TstDevDsc : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void check_data();
    void check();
    void checkNullMessage();
    void defaults();
    void nullPointersTakeDefaults();
    void setGetReset();
    void setBytes();
    void serialText_data();
    void serialText();
    void dateText_data();
    void dateText();
    void bootText_data();
    void bootText();
    void macText();
    void uidText();
    void textFieldsWithoutZero();
    void formatters();
};

void TstDevDsc::layout()
{
    // These offsets are the format of the descriptor as bytes, with no padding between fields. The
    // last ones follow from the sizes: the revision starts at 4 + 20 = 24, the tail of the id at 4
    // + 1 = 5.
    QCOMPARE(offsetof(TDevDscHw, bootVersion), size_t(0));
    QCOMPARE(offsetof(TDevDscHw, serialNumber), size_t(4));
    QCOMPARE(offsetof(TDevDscHw, mfgYear), size_t(6));
    QCOMPARE(offsetof(TDevDscHw, mfgMonth), size_t(8));
    QCOMPARE(offsetof(TDevDscHw, mfgDay), size_t(9));
    QCOMPARE(offsetof(TDevDscHw, macAddress), size_t(10));
    QCOMPARE(offsetof(TDevDscHw, modelName), size_t(16));
    QCOMPARE(offsetof(TDevDscSw, swVersion), size_t(0));
    QCOMPARE(offsetof(TDevDscSw, reserved), size_t(3));
    QCOMPARE(offsetof(TDevDscSw, buildDate), size_t(4));
    QCOMPARE(offsetof(TDevDscSw, revision), size_t(24));
    QCOMPARE(offsetof(TDevDscUid, uidMid), size_t(4));
    QCOMPARE(offsetof(TDevDscUid, uidTail), size_t(5));

    // Little-endian fields read from raw bytes.
    quint8 raw[32] = {};
    // The low byte comes first: 0x01 + 0xA0 * 256 = 1 + 40960 = 40961. The year works the same
    // way, 0xE8 + 0x07 * 256 = 232 + 1792.
    raw[4] = 0x01;
    raw[5] = 0xA0; // serial 40961
    raw[6] = 0xE8;
    raw[7] = 0x07; // 2024
    TDevDscHw hw;
    std::memcpy(&hw, raw, sizeof hw);
    TDevDsc d(&hw, nullptr, nullptr);
    QCOMPARE(d.serialText(), QStringLiteral("40961"));
    // Day and month are zero in the raw bytes, so just the year at the end of the text is looked
    // at.
    QVERIFY(d.dateText().endsWith(QStringLiteral(".2024")));
}

void TstDevDsc::check_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    // This column holds both the verdict and the text: an empty string means that check returns
    // true.
    QTest::addColumn<QString>("message"); // empty: passes

    const QString modelMsg = QStringLiteral("Модель контроллера не поддерживается программой");
    // The %1 is filled per row with the version the controller reports; the supported version at
    // the end is fixed text.
    const QString verMsg = QStringLiteral(
        "Ошибка, версия ПО контроллера %1 не поддерживается программой с версией 1.1.0");

    // The major and minor numbers have to match exactly, while any patch number passes, from 0 up
    // to 255.
    QTest::newRow("Z-740 1.1.0") << QByteArray("Z-740") << 1 << 1 << 0 << QString();
    QTest::newRow("Z-740 1.1.255") << QByteArray("Z-740") << 1 << 1 << 255 << QString();
    QTest::newRow("Z-740 and bytes after the zero")
        << QByteArray("Z-740\0garbage!!", 15) << 1 << 1 << 7 << QString();
    // The name is given with its length, 5 + 1 + 9 = 15 bytes, in the row above, since a plain C
    // string would end at the zero. The row passes because the model is read up to that zero. From
    // here on rows are refused.
    QTest::newRow("1.0.9") << QByteArray("Z-740") << 1 << 0 << 9 << verMsg.arg(QStringLiteral("1.0.9"));
    QTest::newRow("1.2.0") << QByteArray("Z-740") << 1 << 2 << 0 << verMsg.arg(QStringLiteral("1.2.0"));
    QTest::newRow("2.1.0") << QByteArray("Z-740") << 2 << 1 << 0 << verMsg.arg(QStringLiteral("2.1.0"));
    QTest::newRow("0.0.0") << QByteArray("Z-740") << 0 << 0 << 0 << verMsg.arg(QStringLiteral("0.0.0"));
    // The model is compared exactly: case, a trailing blank, one more character or one fewer each
    // make it unknown.
    QTest::newRow("lower case") << QByteArray("z-740") << 1 << 1 << 0 << modelMsg;
    QTest::newRow("trailing blank") << QByteArray("Z-740 ") << 1 << 1 << 0 << modelMsg;
    QTest::newRow("further digit") << QByteArray("Z-7401") << 1 << 1 << 0 << modelMsg;
    QTest::newRow("prefix only") << QByteArray("Z-74") << 1 << 1 << 0 << modelMsg;
    QTest::newRow("empty model") << QByteArray() << 1 << 1 << 0 << modelMsg;
    QTest::newRow("model fills the field")
        << QByteArray("Z-740Z-740Z-740Z") << 1 << 1 << 0 << modelMsg;
    // Both parts are wrong here and the model message is expected, so the model is judged before
    // the version.
    QTest::newRow("wrong model, wrong version") << QByteArray("Z-741") << 2 << 0 << 0 << modelMsg;
}

void TstDevDsc::check()
{
    QFETCH(QByteArray, model);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(QString, message);

    const TDevDscHw hw = hwWith(model);
    const TDevDscSw sw = swWith(quint8(major), quint8(minor), quint8(patch));
    TDevDsc d(&hw, &sw, nullptr);
    // A text that check would never write shows whether the message was touched. On success it
    // must stay as it was, so a caller can't take an unchanged string for an error.
    QString msg = QStringLiteral("untouched");
    const bool ok = d.check(&msg);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(msg, message.isEmpty() ? QStringLiteral("untouched") : message);
}

void TstDevDsc::checkNullMessage()
{
    const TDevDscHw bad = hwWith("Z-741");
    // The message pointer may be null on each way out: wrong model, wrong version and success.
    QVERIFY(!TDevDsc(&bad, nullptr, nullptr).check(nullptr));
    const TDevDscSw old = swWith(1, 0, 0);
    QVERIFY(!TDevDsc(nullptr, &old, nullptr).check(nullptr));
    QVERIFY(TDevDsc().check(nullptr));
}

void TstDevDsc::defaults()
{
    const TDevDscHw &hw = TDevDsc::defaultHw();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(hw.bootVersion), 4), QByteArray(4, '\0'));
    QCOMPARE(int(hw.serialNumber), 0);
    QCOMPARE(int(hw.mfgYear), 2024);
    QCOMPARE(int(hw.mfgMonth), 5);
    QCOMPARE(int(hw.mfgDay), 29);
    // The name is 5 characters and 11 zeros, the full 16 bytes, so leftovers behind the text would
    // be noticed.
    QCOMPARE(QByteArray(hw.modelName, 16), QByteArray("Z-740") + QByteArray(11, '\0'));
    // A fixed unicast MAC address.
    QVERIFY((hw.macAddress[0] & 1) == 0);
    // The lowest bit of the first byte marks a group address and must be clear. An all-zero
    // address would pass that test too, so it is ruled out separately.
    QVERIFY(QByteArray(reinterpret_cast<const char *>(hw.macAddress), 6) != QByteArray(6, '\0'));

    const TDevDscSw &sw = TDevDsc::defaultSw();
    QCOMPARE(int(sw.swVersion[0]), 1);
    QCOMPARE(int(sw.swVersion[1]), 1);
    QCOMPARE(int(sw.swVersion[2]), 0);
    QCOMPARE(int(sw.reserved), 0);
    // The text has 19 characters; the length of 20 takes in the closing zero, which fills the
    // field.
    QCOMPARE(QByteArray(sw.buildDate, 20), QByteArray("2025-12-16 10:27:36", 20));
    QCOMPARE(sw.revision[40], '\0');
    // The revision is 40 lower-case hexadecimal digits with a zero at index 40, 41 bytes in all.
    for (int i = 0; i < 40; ++i) {
        const char ch = sw.revision[i];
        QVERIFY((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
    }

    const TDevDscUid &uid = TDevDsc::defaultUid();
    // The first five bytes, head and middle, are zero and the seven of the tail are dashes, so the
    // default id prints as zeros and dashes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&uid), 12), QByteArray(5, '\0') + QByteArray(7, '-'));
}

void TstDevDsc::nullPointersTakeDefaults()
{
    TDevDsc d(nullptr, nullptr, nullptr);
    QCOMPARE(d.modelText(), QStringLiteral("Z-740"));
    QCOMPARE(d.serialText(), QStringLiteral("0000"));
    QCOMPARE(d.dateText(), QStringLiteral("29.05.2024"));
    QCOMPARE(d.bootText(), QStringLiteral("0.0.0"));
    QCOMPARE(d.swText(), QStringLiteral("1.1.0"));
    QCOMPARE(d.swDateText(), QStringLiteral("2025-12-16 10:27:36"));
    QCOMPARE(d.hashText().size(), 40);
    QCOMPARE(d.uidText(), QStringLiteral("00000000:00:-------"));
    QString msg = QStringLiteral("keep");
    QVERIFY(d.check(&msg));
    QCOMPARE(msg, QStringLiteral("keep"));

    // Only the missing record is taken from the defaults.
    TDevDscHw hw = hwWith("Other");
    hw.serialNumber = 17;
    TDevDsc mixed(&hw, nullptr, nullptr);
    QCOMPARE(mixed.modelText(), QStringLiteral("Other"));
    QCOMPARE(mixed.serialText(), QStringLiteral("0017"));
    QCOMPARE(mixed.swText(), QStringLiteral("1.1.0"));
}

void TstDevDsc::setGetReset()
{
    TDevDscHw hw;
    TDevDscSw sw;
    TDevDscUid uid;
    // The three records get separate ranges of values, 1 to 32, 100 to 164 and 200 to 211. A
    // record copied to the wrong place, or not to its end, then fails the comparison.
    for (size_t i = 0; i < sizeof hw; ++i)
        reinterpret_cast<quint8 *>(&hw)[i] = quint8(i + 1);
    for (size_t i = 0; i < sizeof sw; ++i)
        reinterpret_cast<quint8 *>(&sw)[i] = quint8(100 + i);
    for (size_t i = 0; i < sizeof uid; ++i)
        reinterpret_cast<quint8 *>(&uid)[i] = quint8(200 + i);
    TDevDsc d;
    d.set(&hw, &sw, &uid);
    TDevDscHw hw2;
    TDevDscSw sw2;
    TDevDscUid uid2;
    d.getHw(hw2);
    d.getSw(sw2);
    d.getUid(uid2);
    QCOMPARE(std::memcmp(&hw, &hw2, sizeof hw), 0);
    QCOMPARE(std::memcmp(&sw, &sw2, sizeof sw), 0);
    QCOMPARE(std::memcmp(&uid, &uid2, sizeof uid), 0);
    d.reset();
    // The targets still hold the values read before, so they match the defaults only if reset has
    // taken effect and the getters write the whole record.
    d.getHw(hw2);
    d.getSw(sw2);
    d.getUid(uid2);
    QCOMPARE(std::memcmp(&TDevDsc::defaultHw(), &hw2, sizeof hw), 0);
    QCOMPARE(std::memcmp(&TDevDsc::defaultSw(), &sw2, sizeof sw), 0);
    QCOMPARE(std::memcmp(&TDevDsc::defaultUid(), &uid2, sizeof uid), 0);
}

void TstDevDsc::setBytes()
{
    char payload[DevDscSize] = {};
    TDevDscHw hw = hwWith("Z-740");
    hw.serialNumber = 42;
    TDevDscSw sw = swWith(1, 2, 3);
    TDevDscUid uid = TDevDsc::defaultUid();
    uid.uidMid = 0x5B;
    // The records are copied in as bytes at their offsets, the form in which a descriptor arrives
    // in one piece of 109 bytes.
    std::memcpy(payload + DevDscHwOffset, &hw, sizeof hw);
    std::memcpy(payload + DevDscSwOffset, &sw, sizeof sw);
    std::memcpy(payload + DevDscUidOffset, &uid, sizeof uid);

    TDevDsc d;
    // One byte short is refused as a whole and nothing is taken over, so the version still reads
    // as the default.
    QVERIFY(!d.setBytes(payload, DevDscSize - 1));
    QCOMPARE(d.swText(), QStringLiteral("1.1.0")); // unchanged
    // A null pointer is refused even though the length given with it would be enough.
    QVERIFY(!d.setBytes(nullptr, 500));
    QVERIFY(d.setBytes(payload, int(sizeof payload)));
    QCOMPARE(d.serialText(), QStringLiteral("0042"));
    QCOMPARE(d.swText(), QStringLiteral("1.2.3"));
    QCOMPARE(d.uidText(), QStringLiteral("00000000:5B:-------"));
    // Taking bytes over does not judge them: version 1.2.3 is stored and printed, and only check
    // turns it down.
    QVERIFY(!d.check(nullptr));
}

void TstDevDsc::serialText_data()
{
    QTest::addColumn<int>("serial");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0000";
    // Four digits is a minimum width and not a limit: 7 becomes 0007, and 40961 keeps its five
    // digits.
    QTest::newRow("7") << 7 << "0007";
    QTest::newRow("123") << 123 << "0123";
    QTest::newRow("9999") << 9999 << "9999";
    QTest::newRow("40961") << 40961 << "40961";
    QTest::newRow("65535") << 65535 << "65535";
}

void TstDevDsc::serialText()
{
    QFETCH(int, serial);
    QFETCH(QString, text);
    TDevDscHw hw = TDevDsc::defaultHw();
    hw.serialNumber = quint16(serial);
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).serialText(), text);
}

void TstDevDsc::dateText_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("text");
    QTest::newRow("05.01.2024") << 2024 << 1 << 5 << "05.01.2024";
    QTest::newRow("year 999") << 999 << 1 << 5 << "05.01.999";
    QTest::newRow("31.12.2025") << 2025 << 12 << 31 << "31.12.2025";
    // Day and month are padded to two digits and the year is not, so a year of 0 prints as a
    // single 0. The values are not checked as a date; the row below prints 200 and 255 as they
    // are.
    QTest::newRow("zeros") << 0 << 0 << 0 << "00.00.0";
    QTest::newRow("out of range bytes") << 65535 << 255 << 200 << "200.255.65535";
}

void TstDevDsc::dateText()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, text);
    TDevDscHw hw = TDevDsc::defaultHw();
    hw.mfgYear = quint16(year);
    hw.mfgMonth = quint8(month);
    hw.mfgDay = quint8(day);
    // The descriptor and the static formatter must agree, though the columns run year, month, day
    // and the text runs the other way.
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).dateText(), text);
    QCOMPARE(TDevDsc::formatDate(quint16(year), quint8(month), quint8(day)), text);
}

void TstDevDsc::bootText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // A first byte other than zero means the version is read forwards from it and the fourth byte
    // is dropped. With a zero first byte it is read backwards from the last: 00 03 02 01 gives
    // 1.2.3 and 00 0a 00 02 gives 2.0.10.
    QTest::newRow("01 02 03 04") << QByteArray::fromHex("01020304") << "1.2.3";
    QTest::newRow("00 03 02 01") << QByteArray::fromHex("00030201") << "1.2.3";
    QTest::newRow("zero") << QByteArray::fromHex("00000000") << "0.0.0";
    QTest::newRow("ff fe fd fc") << QByteArray::fromHex("fffefdfc") << "255.254.253";
    QTest::newRow("00 0a 00 02") << QByteArray::fromHex("000a0002") << "2.0.10";
}

void TstDevDsc::bootText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TDevDscHw hw = TDevDsc::defaultHw();
    std::memcpy(hw.bootVersion, bytes.constData(), 4);
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).bootText(), text);
}

void TstDevDsc::macText()
{
    TDevDscHw hw = TDevDsc::defaultHw();
    const quint8 a[6] = {0x00, 0x0A, 0xFF, 0x10, 0x01, 0x02};
    std::memcpy(hw.macAddress, a, 6);
    // Two upper-case digits per byte, leading zeros kept, in the order the bytes are stored.
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).macText(), QStringLiteral("00:0A:FF:10:01:02"));
    const quint8 b[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    std::memcpy(hw.macAddress, b, 6);
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).macText(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
}

void TstDevDsc::uidText()
{
    TDevDscUid uid;
    const quint8 head[4] = {0x1F, 0x2E, 0x3D, 0x4C};
    std::memcpy(uid.uidHead, head, 4);
    uid.uidMid = 0x5B;
    std::memcpy(uid.uidTail, "xk40017", 7);
    // The head and the middle are printed as hexadecimal digits, but the tail holds characters and
    // is put in upper case. It fills its seven bytes and has no closing zero.
    QCOMPARE(TDevDsc(nullptr, nullptr, &uid).uidText(), QStringLiteral("1F2E3D4C:5B:XK40017"));
    // The tail is always seven characters, zero bytes included.
    std::memcpy(uid.uidTail, "ab\0\0\0\0c", 7);
    const QString t = TDevDsc(nullptr, nullptr, &uid).uidText();
    QCOMPARE(t.size(), 8 + 1 + 2 + 1 + 7);
    // The length has to be given, or the expected text would end at the first zero and be two
    // characters long.
    QCOMPARE(t.right(7), QString::fromLatin1("AB\0\0\0\0C", 7));
}

void TstDevDsc::textFieldsWithoutZero()
{
    TDevDscHw hw = TDevDsc::defaultHw();
    // With no zero anywhere, reading has to stop at the field size: 16, 20 and 41 characters.
    // Running on would pick up the bytes of the next field.
    std::memset(hw.modelName, 'M', sizeof hw.modelName);
    TDevDscSw sw = TDevDsc::defaultSw();
    std::memset(sw.buildDate, 'D', sizeof sw.buildDate);
    std::memset(sw.revision, 'r', sizeof sw.revision);
    TDevDsc d(&hw, &sw, nullptr);
    QCOMPARE(d.modelText(), QString(16, QLatin1Char('M')));
    QCOMPARE(d.swDateText(), QString(20, QLatin1Char('D')));
    QCOMPARE(d.hashText(), QString(41, QLatin1Char('r')));

    // Latin-1, not UTF-8, for the build date and the revision.
    std::memcpy(sw.buildDate, "\xE9t\xE9\0", 4);
    // The zero in the fourth byte ends the text, so the remaining D characters are not read. The
    // byte E9 followed by a t is not valid UTF-8, so decoding it that way would give another text.
    QCOMPARE(TDevDsc(nullptr, &sw, nullptr).swDateText(), QString::fromLatin1("\xE9t\xE9"));
    // The model is UTF-8.
    const QByteArray utf8 = QStringLiteral("Ж-740").toUtf8();
    // The name takes 6 bytes, two for the first letter, and the old M characters must be gone or
    // they would follow it.
    std::memset(hw.modelName, 0, sizeof hw.modelName);
    std::memcpy(hw.modelName, utf8.constData(), size_t(utf8.size()));
    QCOMPARE(TDevDsc(&hw, nullptr, nullptr).modelText(), QStringLiteral("Ж-740"));
}

void TstDevDsc::formatters()
{
    QCOMPARE(TDevDsc::formatVersion(1, 1, 0), QStringLiteral("1.1.0"));
    // The numbers are not cut to a byte: 300 stays 300.
    QCOMPARE(TDevDsc::formatVersion(300, 255, 9), QStringLiteral("300.255.9"));
    const quint8 bytes[3] = {0x00, 0xAB, 0x0F};
    QCOMPARE(TDevDsc::formatHex(bytes, 3), QStringLiteral("00AB0F"));
    // No bytes give an empty text. The bytes are joined without a separator, unlike in the MAC
    // address.
    QCOMPARE(TDevDsc::formatHex(bytes, 0), QString());
}

QTEST_MAIN(TstDevDsc)
#include "tst_devdsc.moc"
