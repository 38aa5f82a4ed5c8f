// The PHY, user account and board information windows: default bytes,
// unchanged round trips, normalisations, ciphered fields and shown texts.

#include "app/tz740.h"
#include "settings/common/mycombobox.h"
#include "settings/common/wdevpage.h"
#include "settings/device/wdevboard.h"
#include "settings/device/wdevphy.h"
#include "settings/device/wdevphymode.h"
#include "settings/device/wdevuser.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/devdefaults.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>

using harness::ByteCheck;
using harness::CfgFixture;

namespace {
// Window numbers given to the constructors. WindowHost lists them in closed, which is how the
// tests tell that a window has closed.
constexpr int UserId = 9;
constexpr int PhyId = 10;
constexpr int BoardId = 28;

// Deciphers one 32-byte field of the user account record.
QByteArray decipher(const quint8 *field)
{
    // Key, delta and rounds come from the settings in use, so a test that changes the settings
    // must do so before it calls this. Without an account cipher the result is an empty array.
    TCipherParams p;
    if (!TTermSettings::global().cipher(TTermSettings::UseAccount, &p))
        return QByteArray();
    TXtea x(p.key, p.delta, p.rounds);
    QByteArray out(32, '\0');
    x.decrypt(field, out.data(), 32);
    return out;
}

// Enciphers 32 plain bytes as the account field stores them.
QByteArray encipher(const QByteArray &plain)
{
    // Plain text of another length than 32, or missing cipher settings, gives an empty array;
    // userFieldNotText checks the size before it builds a record from the result.
    TCipherParams p;
    if (plain.size() != 32 || !TTermSettings::global().cipher(TTermSettings::UseAccount, &p))
        return QByteArray();
    TXtea x(p.key, p.delta, p.rounds);
    QByteArray out(32, '\0');
    x.encrypt(plain.constData(), out.data(), 32);
    return out;
}

QByteArray field32(const QByteArray &head)
{
    // The head must not be longer than 32 bytes. The padding is plain zeros, unlike the random
    // filler a window writes behind its text.
    return head + QByteArray(32 - head.size(), '\0');
}

// The terminal settings in use with the default account password line
// replaced, while the object lives.
class DefaultPasswordLine
{
public:
    // Copies the current settings file into a temporary directory with one line exchanged and
    // makes the copy the global settings. Only a line that starts with exactly this key is
    // exchanged; a file without one is copied with no replacement.
    explicit DefaultPasswordLine(const QByteArray &line) : oldPath(TTermSettings::global().path())
    {
        QFile in(oldPath);
        QByteArray text;
        if (in.open(QIODevice::ReadOnly)) {
            // Each piece gets its newline back, so a file that ends in a newline gains one blank
            // line.
            for (const QByteArray &l : in.readAll().split('\n'))
                text += (l.startsWith("defaultPassword=") ? line : l) + '\n';
        }
        const QString path = dir.filePath(QStringLiteral("z740-terminal.ini"));
        QFile out(path);
        // False when the old file could not be read or was empty, or when the copy was not written
        // in full. The path is switched even then, so the user of this class has to check it.
        written = !text.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
        // Closing flushes the copy to disk before the path is switched and the file can be read.
        out.close();
        TTermSettings::setGlobalPath(path);
    }
    // The body runs before the members are destroyed, so the global path is back on the old file
    // before dir removes the copy.
    ~DefaultPasswordLine() { TTermSettings::setGlobalPath(oldPath); }
    bool written = false;

private:
    QString oldPath;
    QTemporaryDir dir;
};
} // namespace

// Two ways of use recur here. A window made with no parent and mode 0, then deleted at once,
// writes the default bytes into the record. A window in another mode is shown in a WindowHost and
// driven through its buttons, which are found by their text.
class TstDeviceWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void phyDefaults();
    void phyNormalisations_data();
    void phyNormalisations();
    void phyCableSwitchKeepsConnectionStandard();
    void userDefaults();
    void userRoundTrip_data();
    void userRoundTrip();
    void userCloseLeavesRecord();
    void userDisabledAndShown();
    void userTextLimitedByBytes();
    void userFieldNotText_data();
    void userFieldNotText();
    void userResetStoresDefaults_data();
    void userResetStoresDefaults();
    void boardDefaults();
    void boardRowsFollowMode_data();
    void boardRowsFollowMode();
    void boardShowsStampAndText();
    void boardDescriptionLimits_data();
    void boardDescriptionLimits();
    void swDate_data();
    void swDate();
    void newConfigurationHoldsSections();
};

void TstDeviceWindows::phyDefaults()
{
    CfgFixture f;
    // The filler makes untouched bytes visible, since in a zeroed record they would look like
    // stored zeros. The expected bytes are built with the same filler.
    f.fill(CfgMap::PhyOffset, CfgMap::PhySize, 0xA5);
    delete new WDevPhy(nullptr, PhyId, phyCfg(f.cfg()), 0);
    QCOMPARE(f.bytes(CfgMap::PhyOffset, 4), devfix::phyDefaults(0xA5));
}

void TstDeviceWindows::phyNormalisations_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stored");
    // Every case runs in both modes, and the mode is added to the row name to keep the names
    // distinct.
    for (int mode : {1, 58314}) {
        const QByteArray m = " " + QByteArray::number(mode);
        // The size is given because the literals may hold zero bytes, at which the constructor
        // would otherwise stop. The last byte of each record is carried through unchanged.
        QTest::newRow("valid fixed cable" + m) << mode << QByteArray("\x02\x03\x03\x77", 4) << QByteArray("\x02\x03\x03\x77", 4);
        QTest::newRow("valid automatic" + m) << mode << QByteArray("\x00\x01\x04\x11", 4) << QByteArray("\x00\x01\x04\x11", 4);
        // With a fixed cable bit 2 of the third byte does not apply: 0x07 is stored as 0x03.
        QTest::newRow("straight cable drops bit 2" + m) << mode << QByteArray("\x01\x00\x07\x00", 4) << QByteArray("\x01\x00\x03\x00", 4);
        // With the automatic cable it is bit 1 that does not apply: 0x02 is stored as 0x00.
        QTest::newRow("automatic drops bit 1" + m) << mode << QByteArray("\x00\x02\x02\x09", 4) << QByteArray("\x00\x02\x00\x09", 4);
        // An unknown speed falls to the first item of the list, whose value is 4, not to zero.
        QTest::newRow("speed 7 -> first item" + m) << mode << QByteArray("\x00\x07\x05\x00", 4) << QByteArray("\x00\x04\x05\x00", 4);
        // The cable is normalised first and its new value decides the mask: 9 becomes 0, and of
        // 0xFF only bits 0 and 2 are left, which gives 0x05.
        QTest::newRow("cable 9 -> automatic" + m) << mode << QByteArray("\x09\x00\xFF\x00", 4) << QByteArray("\x00\x00\x05\x00", 4);
    }
}

void TstDeviceWindows::phyNormalisations()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stored);
    CfgFixture f;
    f.setBytes(CfgMap::PhyOffset, input);
    harness::WindowHost host;
    WDevPhy *w = new WDevPhy(&host, PhyId, phyCfg(f.cfg()), mode);
    host.show(w);
    // Nothing is edited in between, so any difference in the stored bytes comes from loading and
    // saving alone.
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{PhyId});
    QCOMPARE(f.bytes(CfgMap::PhyOffset, 4), stored);
}

void TstDeviceWindows::phyCableSwitchKeepsConnectionStandard()
{
    CfgFixture f;
    f.setBytes(CfgMap::PhyOffset, QByteArray("\x01\x00\x07\x00", 4));
    harness::WindowHost host;
    WDevPhy *w = new WDevPhy(&host, PhyId, phyCfg(f.cfg()), 1);
    host.show(w);
    // The page is handed out as a more general type. The cast is not checked at run time and
    // relies on this window's page being of this kind.
    WDevPhyMode *p = static_cast<WDevPhyMode *>(w->page());
    QCOMPARE(p->cable->currentText(), QStringLiteral("Прямой кабель"));
    QCOMPARE(p->speed->currentText(), QStringLiteral("Auto-Negotiation"));
    QCOMPARE(p->recovery->currentText(), QStringLiteral("Быстрый"));
    QCOMPARE(p->autoDetect->currentText(), QStringLiteral("Стандартное"));
    QVERIFY(!p->autoDetect->isEnabled());
    QCOMPARE(p->connection->currentText(), QStringLiteral("Быстрое"));
    // Selecting the automatic cable disables the connection choice. Going back to the straight
    // cable does not bring back the value loaded from the record: it stands at 0.
    p->cable->setCurrentValue(0);
    QVERIFY(!p->connection->isEnabled());
    p->cable->setCurrentValue(1);
    QCOMPARE(p->connection->currentValue(), 0);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    // The third byte goes from 0x07 to 0x01: bit 2 is dropped for the fixed cable, bit 1 was reset
    // by the cable switch and bit 0 stays.
    QCOMPARE(f.bytes(CfgMap::PhyOffset, 4), QByteArray("\x01\x00\x01\x00", 4));
}

// Flags 1; name "admin" and password "80716" with a zero padded to 8 bytes
// and random filler behind.
void TstDeviceWindows::userDefaults()
{
    CfgFixture f;
    // The filler reaches one byte before and one byte after the record; those two must survive,
    // which shows that the window writes within its bounds.
    f.fill(CfgMap::UserOffset - 1, CfgMap::UserSize + 2, 0xA5);
    delete new WDevUser(nullptr, UserId, userCfg(f.cfg()), 0);
    QCOMPARE(*f.at(CfgMap::UserOffset - 1), quint8(0xA5));
    QCOMPARE(*f.at(CfgMap::UserOffset + CfgMap::UserSize), quint8(0xA5));
    QCOMPARE(*f.at(CfgMap::UserOffset), devfix::UserFlagsDefault);
    // The record is one flags byte, then 32 bytes of name from offset 1 and 32 bytes of password
    // from offset 33, each enciphered separately.
    const QByteArray name = decipher(f.at(CfgMap::UserOffset + 1));
    const QByteArray password = decipher(f.at(CfgMap::UserOffset + 33));
    QCOMPARE(name.left(8), QByteArray("admin\0\0\0", 8));
    QCOMPARE(password.left(8), QByteArray("80716\0\0\0", 8));
}

void TstDeviceWindows::userRoundTrip_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    // This letter takes two bytes in UTF-8, so 16 of them fill the 32-byte field with no room for
    // a closing zero.
    const QString cyr16 = QString::fromUtf8("\xD0\x96").repeated(16);
    QTest::newRow("latin 7 letters, mode 1") << 1 << "operato" << "p@ss" << true;
    QTest::newRow("cyrillic 16 letters, service") << 58314 << cyr16 << cyr16 << true;
    QTest::newRow("disabled, mode 1") << 1 << "nobody" << "" << false;
}

// Saved twice without edits: other bytes (fresh filler), same texts.
void TstDeviceWindows::userRoundTrip()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    CfgFixture f;
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), mode);
    host.show(w);
    w->enableBox()->setChecked(enabled);
    // The texts are set even where the account has just been switched off: a disabled edit still
    // takes text from code, and the record must keep it.
    w->nameEdit()->setText(name);
    w->passwordEdit()->setText(password);
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    const QByteArray first = f.bytes(CfgMap::UserOffset, CfgMap::UserSize);
    QCOMPARE(*f.at(CfgMap::UserOffset), quint8(enabled ? 1 : 0));
    // The stored bytes cannot be predicted because of the filler, so the field is deciphered and
    // its text compared.
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), name);
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 33)).constData(), 32), password);

    WDevUser *again = new WDevUser(&host, UserId, userCfg(f.cfg()), mode);
    host.show(again);
    QCOMPARE(again->nameEdit()->text(), name);
    QCOMPARE(again->passwordEdit()->text(), password);
    QCOMPARE(again->enableBox()->isChecked(), enabled);
    // Saving again enciphers with new filler, so the record differs although the texts do not. A
    // text of 31 bytes leaves room for its closing zero alone and one of 32 for nothing, so when
    // both are that long the bytes must be equal.
    QVERIFY(harness::click(again, QStringLiteral("Сохранить")));
    // Random filler follows a text shorter than the field.
    if (name.toUtf8().size() < 31 || password.toUtf8().size() < 31)
        QVERIFY(f.bytes(CfgMap::UserOffset, CfgMap::UserSize) != first);
    else
        QCOMPARE(f.bytes(CfgMap::UserOffset, CfgMap::UserSize), first);
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), name);
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 33)).constData(), 32), password);
    QCOMPARE(*f.at(CfgMap::UserOffset), quint8(enabled ? 1 : 0));
}

void TstDeviceWindows::userCloseLeavesRecord()
{
    CfgFixture f;
    // Writes a valid account first, so that the window has something to load and the name shown
    // can be checked.
    delete new WDevUser(nullptr, UserId, userCfg(f.cfg()), 0);
    const QByteArray before = f.all();
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(w);
    QCOMPARE(w->nameEdit()->text(), QStringLiteral("admin"));
    w->nameEdit()->setText(QStringLiteral("other"));
    // Both the typed name and the reset defaults live only in the window. Closing it drops them,
    // which the comparison of the whole configuration confirms.
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QVERIFY(harness::click(w, QStringLiteral("Закрыть")));
    QCOMPARE(host.closed, QList<int>{UserId});
    QCOMPARE(f.all(), before);
}

void TstDeviceWindows::userDisabledAndShown()
{
    CfgFixture f;
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(w);
    QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
    w->showBox()->setChecked(true);
    QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Normal);
    w->showBox()->setChecked(false);
    QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
    // Left on deliberately, so that the reload below has a shown password to hide again.
    w->showBox()->setChecked(true);
    w->enableBox()->setChecked(false);
    QVERIFY(!w->nameEdit()->isEnabled());
    QVERIFY(!w->passwordEdit()->isEnabled());
    QVERIFY(!w->showBox()->isEnabled());
    // Loading leaves the password hidden.
    w->loadUser(f.at(CfgMap::UserOffset));
    QVERIFY(!w->showBox()->isChecked());
    QCOMPARE(w->passwordEdit()->echoMode(), QLineEdit::Password);
}

// What is stored is what the edit shows: a text is kept within 32 UTF-8
// bytes, cut between characters.
void TstDeviceWindows::userTextLimitedByBytes()
{
    CfgFixture f;
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(w);
    const QString euro = QString::fromUtf8("\xE2\x82\xAC");
    // The sign takes three bytes, so 16 of them are 48. Ten make 30 bytes, and an eleventh would
    // need 33.
    w->nameEdit()->setText(euro.repeated(16));
    // The cut happens in the edit as soon as the text is set, not on saving, so the user sees what
    // will be stored.
    QCOMPARE(w->nameEdit()->text(), euro.repeated(10));
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), euro.repeated(10));
}

void TstDeviceWindows::userFieldNotText_data()
{
    QTest::addColumn<QByteArray>("nameField");     // as stored (enciphered)
    QTest::addColumn<QByteArray>("passwordField"); // as stored (enciphered)
    QTest::addColumn<QString>("name");             // as shown
    const QByteArray zero(32, '\0');
    // Zero bytes are not what an empty text enciphers to, so they count as unreadable rather than
    // as an empty field.
    QTest::newRow("never written") << zero << zero << QString();
    // The bytes 0xFF and 0xFE never occur in UTF-8, and 0xC3 opens a two-byte character that the
    // following zero does not complete.
    QTest::newRow("not UTF-8") << encipher(field32("ad\xff\xfemin")) << encipher(field32("\xc3")) << QString();
    // These are valid UTF-8, but a field with control characters in it, a tab included, is not
    // accepted as text either.
    QTest::newRow("control characters") << encipher(field32("\x01\x02xy")) << encipher(field32("pa\tss"))
                                        << QString();
    // The two fields are judged separately: the name is shown although the password cannot be
    // read.
    QTest::newRow("name text, password not") << encipher(field32("oper")) << zero << QStringLiteral("oper");
}

// A field that deciphers to no text is shown empty; the stored bytes stay
// as they are until the account is edited.
void TstDeviceWindows::userFieldNotText()
{
    QFETCH(QByteArray, nameField);
    QFETCH(QByteArray, passwordField);
    QFETCH(QString, name);
    // An encipher call that failed in the data function would give an empty array and a record
    // that is too short, so it is caught here.
    QCOMPARE(nameField.size(), 32);
    QCOMPARE(passwordField.size(), 32);
    CfgFixture f;
    f.setBytes(CfgMap::UserOffset, QByteArray(1, '\x01') + nameField + passwordField);
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(w);
    QCOMPARE(w->nameEdit()->text(), name);
    QCOMPARE(w->passwordEdit()->text(), QString());
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{UserId});
    // The password could not be read and was not edited, so saving must put back exactly the bytes
    // that were there, not an enciphered empty text.
    QCOMPARE(f.bytes(CfgMap::UserOffset + 33, 32), passwordField);
    // With both fields unreadable the whole record stays the same. A readable name is enciphered
    // again with new filler, so only its text can be compared.
    if (name.isEmpty())
        QCOMPARE(f.bytes(CfgMap::UserOffset, CfgMap::UserSize), QByteArray(1, '\x01') + nameField + passwordField);
    else
        QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), name);

    // Edited: what the window shows is the account.
    WDevUser *again = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(again);
    // Editing the name alone is enough to make the password stored as shown, that is, as an
    // enciphered empty text that deciphers to leading zeros.
    again->nameEdit()->setText(QStringLiteral("admin2"));
    QVERIFY(harness::click(again, QStringLiteral("Сохранить")));
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), QStringLiteral("admin2"));
    QCOMPARE(decipher(f.at(CfgMap::UserOffset + 33)).left(8), QByteArray(8, '\0'));

    // So is an account switched off or on.
    f.setBytes(CfgMap::UserOffset, QByteArray(1, '\x01') + nameField + passwordField);
    // The record was put back to its unreadable state first, because the save before has replaced
    // both fields.
    WDevUser *third = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(third);
    // No text is touched here; the changed box alone counts as an edit of the account.
    third->enableBox()->setChecked(false);
    QVERIFY(harness::click(third, QStringLiteral("Сохранить")));
    QCOMPARE(int(*f.at(CfgMap::UserOffset)), 0);
    // For an unreadable name the expected text is empty: its old bytes have been replaced by an
    // enciphered empty name.
    QCOMPARE(strFromField(decipher(f.at(CfgMap::UserOffset + 1)).constData(), 32), name);
    QVERIFY(f.bytes(CfgMap::UserOffset + 33, 32) != passwordField);
}

void TstDeviceWindows::userResetStoresDefaults_data()
{
    QTest::addColumn<QByteArray>("passwordLine");
    // A comment line takes the place of the setting, so the key is absent here, while the next row
    // has the key with an empty value. Both must end in an empty default password.
    QTest::newRow("no default password") << QByteArray("; no default password");
    QTest::newRow("empty default password") << QByteArray("defaultPassword=\"\"");
}

// "Сброс" makes the defaults the account even where they equal what the
// window already shows: a never-written password field saves as an
// enciphered empty password, not as the zero bytes it held.
void TstDeviceWindows::userResetStoresDefaults()
{
    QFETCH(QByteArray, passwordLine);
    // Has to come before the window is made and live to the end of the test, as the defaults and
    // the cipher are taken from the settings in use.
    DefaultPasswordLine settings(passwordLine);
    QVERIFY(settings.written);
    const QByteArray zero(32, '\0');
    CfgFixture f;
    // Chosen so that the window shows exactly what the defaults are, the name "admin" and an empty
    // password. Comparing the shown texts before and after the reset finds no change, so the reset
    // itself has to count as an edit.
    f.setBytes(CfgMap::UserOffset, QByteArray(1, '\x01') + encipher(field32("admin")) + zero);
    harness::WindowHost host;
    WDevUser *w = new WDevUser(&host, UserId, userCfg(f.cfg()), 1);
    host.show(w);
    QCOMPARE(w->nameEdit()->text(), QStringLiteral("admin"));
    QCOMPARE(w->passwordEdit()->text(), QString());
    QVERIFY(harness::click(w, QStringLiteral("Сброс")));
    QCOMPARE(w->nameEdit()->text(), QStringLiteral("admin"));
    QCOMPARE(w->passwordEdit()->text(), QString());
    QVERIFY(harness::click(w, QStringLiteral("Сохранить")));
    QCOMPARE(host.closed, QList<int>{UserId});
    QCOMPARE(int(*f.at(CfgMap::UserOffset)), 1);
    QCOMPARE(decipher(f.at(CfgMap::UserOffset + 1)).left(8), QByteArray("admin\0\0\0", 8));
    // The field no longer holds its zero bytes, yet the next check deciphers it to an empty text.
    QVERIFY(f.bytes(CfgMap::UserOffset + 33, 32) != zero);
    QCOMPARE(decipher(f.at(CfgMap::UserOffset + 33)).left(8), QByteArray(8, '\0'));
}

void TstDeviceWindows::boardDefaults()
{
    CfgFixture f;
    // Fills the head of the configuration up to the end of the stamp, and below it the text field,
    // so that bytes the window leaves alone stand out.
    f.fill(0, CfgMap::StampOffset + CfgMap::StampSize, 0xA5);
    f.fill(CfgMap::BoardTextOffset, CfgMap::BoardTextSize, 0xA5);
    delete new WDevBoard(nullptr, BoardId, f.cfg(), 0);
    ByteCheck head(devfix::boardHead(0xA5));
    // The time of writing comes from the clock, so these bytes are masked and only checked for
    // plausible ranges further down.
    head.ignore(devfix::StampTimeOffset, devfix::StampTimeSize);
    HARNESS_COMPARE_BYTES(f.at(0), head);
    const TCfgStamp &s = f.cfg()->stamp;
    QVERIFY(s.year >= 2024);
    QVERIFY(s.month >= 1 && s.month <= 12 && s.day >= 1 && s.day <= 31);
    // A second of 60 is allowed for, as in a leap second.
    QVERIFY(s.hour <= 23 && s.minute <= 59 && s.second <= 60);
    ByteCheck text(CfgMap::BoardTextSize, 0);
    // An empty text is stored as eight zero bytes; what follows is random filler and cannot be
    // compared.
    text.ignore(8, CfgMap::BoardTextSize - 8);
    HARNESS_COMPARE_BYTES(f.at(CfgMap::BoardTextOffset), text);
}

void TstDeviceWindows::boardRowsFollowMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hash");
    QTest::addColumn<bool>("stamp");
    // The hash row appears from the firmware mode on and the stamp rows in the service mode only.
    // The uid row is checked as visible in all three.
    QTest::newRow("user") << 1 << false << false;
    QTest::newRow("firmware") << 2 << true << false;
    QTest::newRow("service") << 58314 << true << true;
}

void TstDeviceWindows::boardRowsFollowMode()
{
    QFETCH(int, mode);
    QFETCH(bool, hash);
    QFETCH(bool, stamp);
    CfgFixture f;
    // Fills the record with defaults first, so that the window under test loads a complete one.
    delete new WDevBoard(nullptr, BoardId, f.cfg(), 0);
    harness::WindowHost host;
    WDevBoard *w = new WDevBoard(&host, BoardId, f.cfg(), mode);
    host.show(w);
    // Asks whether the label would be visible if the window were, so the answer depends on the
    // mode and not on the state of the screen.
    QCOMPARE(w->value(QStringLiteral("hash"))->isVisibleTo(w), hash);
    QCOMPARE(w->value(QStringLiteral("progDate"))->isVisibleTo(w), stamp);
    QCOMPARE(w->value(QStringLiteral("progTime"))->isVisibleTo(w), stamp);
    QVERIFY(w->value(QStringLiteral("uid"))->isVisibleTo(w));
    QCOMPARE(w->value(QStringLiteral("model"))->text(), QStringLiteral("Z-740"));
}

void TstDeviceWindows::boardShowsStampAndText()
{
    CfgFixture f;
    delete new WDevBoard(nullptr, BoardId, f.cfg(), 0);
    // Refers into the fixture itself, so the assignments below change the record that the window
    // will load. The single-digit parts show that the date and the time are padded with zeros.
    TCfgStamp &s = f.cfg()->stamp;
    s.year = 2025;
    s.month = 3;
    s.day = 5;
    s.hour = 9;
    s.minute = 5;
    s.second = 0;
    // Text that looks like markup is shown as it stands.
    strToField(QStringLiteral("<b>x</b> & y"), f.at(CfgMap::BoardTextOffset), 512);
    const QByteArray before = f.all();
    harness::WindowHost host;
    WDevBoard *w = new WDevBoard(&host, BoardId, f.cfg(), 58314);
    host.show(w);
    QCOMPARE(w->value(QStringLiteral("progDate"))->text(), QStringLiteral("05.03.2025г."));
    QCOMPARE(w->value(QStringLiteral("progTime"))->text(), QStringLiteral("09ч.05м.00с."));
    QCOMPARE(w->editor()->toPlainText(), QStringLiteral("<b>x</b> & y"));
    // With this format a label does not try to recognise markup, so device data is displayed
    // character by character.
    QCOMPARE(w->value(QStringLiteral("model"))->textFormat(), Qt::PlainText);
    QVERIFY(w->editor()->isReadOnly());
    w->editBox()->setChecked(true);
    QVERIFY(!w->editor()->isReadOnly());
    // "Закрыть" writes the same text with fresh filler.
    QVERIFY(harness::click(w, QStringLiteral("Закрыть")));
    QCOMPARE(host.closed, QList<int>{BoardId});
    const QByteArray after = f.all();
    // The text takes 12 bytes and is padded with zeros to 16, the next multiple of eight. Up to
    // there the field must not change; the filler starts after it.
    QCOMPARE(after.left(CfgMap::BoardTextOffset + 16), before.left(CfgMap::BoardTextOffset + 16));
    QVERIFY(after != before);
    // Together with the two checks above this confines the change to the text field behind its
    // first 16 bytes.
    QCOMPARE(after.mid(CfgMap::Pad1Offset), before.mid(CfgMap::Pad1Offset));
}

void TstDeviceWindows::boardDescriptionLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("zero");
    const QString cyr = QString::fromUtf8("\xD0\x96");
    // The limit is 512 bytes, and a text that fills them all is stored without a closing zero. The
    // last column says whether the field holds a zero byte at all.
    QTest::newRow("512 latin") << QString(512, QLatin1Char('a')) << QString(512, QLatin1Char('a')) << false;
    QTest::newRow("600 latin") << QString(600, QLatin1Char('b')) << QString(512, QLatin1Char('b')) << false;
    // Two bytes a letter: 512 letters would take 1024 bytes, so half of them are kept.
    QTest::newRow("512 cyrillic") << cyr.repeated(512) << cyr.repeated(256) << false;
    // Six Cyrillic letters, a space and a digit make 14 bytes, so zero padding follows the text.
    QTest::newRow("short") << QStringLiteral("Стойка 3") << QStringLiteral("Стойка 3") << true;
}

void TstDeviceWindows::boardDescriptionLimits()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, zero);
    CfgFixture f;
    delete new WDevBoard(nullptr, BoardId, f.cfg(), 0);
    harness::WindowHost host;
    WDevBoard *w = new WDevBoard(&host, BoardId, f.cfg(), 1);
    host.show(w);
    w->editBox()->setChecked(true);
    w->editor()->setPlainText(typed);
    // The text is already shortened in the editor, before the window is closed and writes it.
    QCOMPARE(w->editor()->toPlainText(), kept);
    QVERIFY(harness::click(w, QStringLiteral("Закрыть")));
    const QByteArray field = f.bytes(CfgMap::BoardTextOffset, 512);
    QCOMPARE(field.contains('\0'), zero);
    // Reading has to stop at the field's size where there is no zero byte, as in the rows that
    // fill it.
    QCOMPARE(strFromField(field.constData(), 512), kept);
}

void TstDeviceWindows::swDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Single-digit parts are padded and the time is dropped.
    QTest::newRow("short parts") << "2025-3-7 10:27:36" << "07.03.2025";
    QTest::newRow("padded") << "2024-12-31 23:59:59" << "31.12.2024";
    QTest::newRow("no time") << "2025-03-07" << "07.03.2025";
    // Text that does not have the expected form is returned unchanged instead of being shown as an
    // empty or wrong date.
    QTest::newRow("other form") << "Mar 7 2025" << "Mar 7 2025";
    QTest::newRow("empty") << "" << "";
}

void TstDeviceWindows::swDate()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WDevBoard::swDateShown(text), shown);
}

// Built through the windows in defaults mode, a new record has its network,
// switch, PHY, user account and board sections filled.
void TstDeviceWindows::newConfigurationHoldsSections()
{
    CfgFixture f;
    TZ740 main;
    main.defaultConfig(f.cfg());
    // The serial number is written in decimal with at least four digits, so 7 would give 0007; a
    // longer number is not cut.
    const QString serial = QStringLiteral("%1").arg(TDevDsc::defaultHw().serialNumber, 4, 10, QLatin1Char('0'));
    QCOMPARE(f.bytes(CfgMap::NetOffset, 2), QByteArray("\x78\x00", 2));
    QCOMPARE(WDevPage::fromLatin1Field(f.cfg()->net.netName, 64), "Z740-" + serial);
    // Eight bytes that each hold 2, built by repeating the character.
    QCOMPARE(f.bytes(CfgMap::MuxOffset, 8), QByteArray(8, char(2)));
    QCOMPARE(f.bytes(CfgMap::PhyOffset, 3), QByteArray("\x00\x00\x05", 3));
    QCOMPARE(*f.at(CfgMap::UserOffset), quint8(1));
    // Six bytes take in the zero that ends the name and stay clear of the random filler.
    QCOMPARE(decipher(f.at(CfgMap::UserOffset + 1)).left(6), QByteArray("admin\0", 6));
    QCOMPARE(f.cfg()->stamp.format, quint16(257));
    // The configuration starts with a byte for byte copy of the first 32 bytes of the default
    // hardware description.
    QCOMPARE(f.bytes(0, 32), QByteArray(reinterpret_cast<const char *>(&TDevDsc::defaultHw()), 32));
}

QTEST_MAIN(TstDeviceWindows)
#include "tst_devicewindows.moc"
