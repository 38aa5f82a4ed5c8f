/*
 * Checks how TTermSettings reads cipher parameters, texts and the service table from an INI file,
 * and how it refuses bad ones. Most tests open a file from the FIXTURES directory: a complete one,
 * a broken one, one with assorted service levels, and a name that does not exist. Failures are
 * expected to be closed and explained: cipher() and text() return false with a message,
 * serviceLevel() returns 0, and cipherErrors() and problems() list what is wrong. The last test
 * applies the same calls to the settings file that ships with the program.
 */
#include "source/termsettings.h"

#include <QtTest>

class TstTermSettings : public QObject
{
    Q_OBJECT
private slots:
    void completeFile();
    void cipherFailsClosed_data();
    void cipherFailsClosed();
    void cipherErrorsNameEach_data();
    void cipherErrorsNameEach();
    void missingFile();
    void serviceTable_data();
    void serviceTable();
    void refusedEntriesAreNamed();
    void shippedFileIsComplete();
};

void TstTermSettings::completeFile()
{
    // FIXTURES is a string literal macro, joined to the file name at compile time, so it must be
    // defined by the build.
    TTermSettings s(QStringLiteral(FIXTURES "/complete.ini"));
    QVERIFY(s.isReadable());
    TCipherParams p;
    QString err;
    QVERIFY2(s.cipher(TTermSettings::UseSettings, &p, &err), qPrintable(err));
    for (int i = 0; i < 16; ++i)
        QCOMPARE(int(p.key[i]), i);
    QCOMPARE(p.delta, 0x9E3779B9u);
    QCOMPARE(p.rounds, 32u);
    // The same p is filled again for each use, so the differing deltas show that each call really
    // replaced the previous parameters.
    QVERIFY(s.cipher(TTermSettings::UseMcd, &p, &err));
    QCOMPARE(p.delta, 12345u);
    QCOMPARE(int(p.key[15]), 0x1f);
    QVERIFY(s.cipher(TTermSettings::UseAccount, &p, &err));
    // The largest 32-bit value, which a reader going through a signed int would not hold.
    QCOMPARE(p.delta, 0xFFFFFFFFu);
    QVERIFY(s.cipher(TTermSettings::UseLogin, &p, &err));
    QCOMPARE(p.delta, 1u);
    QString v;
    QVERIFY(s.text(QStringLiteral("login/user"), &v));
    QCOMPARE(v, QStringLiteral("fixture_user"));
    // Quoted values keep comment and list characters.
    QVERIFY(s.text(QStringLiteral("login/password"), &v));
    QCOMPARE(v, QStringLiteral("p#ss;w,rd"));
}

void TstTermSettings::cipherFailsClosed_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("setting");
    // rounds is odd in the broken file, so every use fails on the first bad
    // value it meets, and the message names it.
    QTest::newRow("odd rounds") << "settings" << "cipher/rounds";
    // The key is bad and so are the rounds, yet the key is expected in the message: cipher()
    // reports the key or delta of the use before the shared rounds.
    QTest::newRow("bad hex key") << "mcd" << "cipher/mcdKey";
    QTest::newRow("short key") << "account" << "cipher/accountKey";
    QTest::newRow("missing delta") << "login" << "cipher/loginDelta";
}

void TstTermSettings::cipherFailsClosed()
{
    QFETCH(QString, use);
    QFETCH(QString, setting);
    TTermSettings s(QStringLiteral(FIXTURES "/broken.ini"));
    TCipherParams p;
    // The pattern stands in for the caller's earlier parameters; a refused call must not replace
    // them with part of a new set.
    memset(&p, 0xA5, sizeof p);
    QString err;
    QVERIFY(!s.cipher(use.toLatin1().constData(), &p, &err));
    QVERIFY2(err.contains(setting), qPrintable(err));
    QCOMPARE(int(p.key[0]), 0xA5); // nothing half-written
    QString v;
    QVERIFY(!s.text(QStringLiteral("login/user"), &v, &err)); // empty
    QVERIFY(!s.text(QStringLiteral("login/password"), &v, &err)); // missing
    // Both text() calls write to the same err, so this also shows that the second message replaced
    // the first.
    QVERIFY(err.contains(QStringLiteral("login/password")));
}

void TstTermSettings::cipherErrorsNameEach_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QStringList>("settings");
    // An empty list means that no error is expected, and cipher() must then succeed.
    QTest::newRow("good file") << "complete.ini" << "mcd" << QStringList();
    QTest::newRow("rounds only") << "broken.ini" << "settings" << QStringList{"cipher/rounds"};
    // The order within a row matters, since the messages are compared by position: first the
    // setting of the use itself, then the rounds.
    QTest::newRow("key and rounds") << "broken.ini" << "mcd" << QStringList{"cipher/mcdKey", "cipher/rounds"};
    QTest::newRow("short key and rounds") << "broken.ini" << "account"
                                          << QStringList{"cipher/accountKey", "cipher/rounds"};
    QTest::newRow("delta and rounds") << "broken.ini" << "login" << QStringList{"cipher/loginDelta", "cipher/rounds"};
}

// Every bad setting of a use is named, one message each, naming the file.
void TstTermSettings::cipherErrorsNameEach()
{
    QFETCH(QString, file);
    QFETCH(QString, use);
    QFETCH(QStringList, settings);
    TTermSettings s(QStringLiteral(FIXTURES "/") + file);
    // The temporary from toLatin1() lives until the end of the statement, so the pointer is valid
    // for the duration of the call.
    const QStringList errors = s.cipherErrors(use.toLatin1().constData());
    QCOMPARE(errors.size(), settings.size());
    for (int i = 0; i < settings.size(); ++i) {
        // The quotes belong to the search text, so the setting must appear as a whole name and not
        // as a part of a longer one.
        QVERIFY2(errors.at(i).contains("\"" + settings.at(i) + "\""), qPrintable(errors.at(i)));
        QVERIFY2(errors.at(i).contains(file), qPrintable(errors.at(i)));
    }
    // The first of them is the one an operation is refused with.
    TCipherParams p;
    QString err;
    // Ties the two calls together: cipher() succeeds exactly when cipherErrors() has nothing to
    // list.
    QCOMPARE(s.cipher(use.toLatin1().constData(), &p, &err), settings.isEmpty());
    if (!settings.isEmpty())
        QCOMPARE(err, errors.first());
}

void TstTermSettings::missingFile()
{
    TTermSettings s(QStringLiteral(FIXTURES "/no-such-file.ini"));
    QVERIFY(!s.isReadable());
    TCipherParams p;
    QString err;
    QVERIFY(!s.cipher(TTermSettings::UseMcd, &p, &err));
    // The message must name the file that could not be read; the same text is then expected as the
    // single entry of cipherErrors().
    QVERIFY(err.contains(QStringLiteral("no-such-file.ini")));
    // One message for the file, not one per setting.
    QCOMPARE(s.cipherErrors(TTermSettings::UseMcd), QStringList() << err);
    // Without a table no code has a level, and 0 is the answer for that.
    QCOMPARE(s.serviceLevel(QStringLiteral("Alpha")), 0);
}

// 0 means that the code gives no level. The levels accepted here are 1, 2 and 58314; an entry with
// another number, a word or no level counts as if the code were unknown.
void TstTermSettings::serviceTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("level");
    QTest::newRow("first") << "complete.ini" << "Alpha" << 1;
    QTest::newRow("service") << "complete.ini" << "Omega" << 58314;
    // Codes match exactly: neither case nor surrounding spaces are evened out.
    QTest::newRow("case differs") << "complete.ini" << "alpha" << 0;
    QTest::newRow("trailing space") << "complete.ini" << "Alpha " << 0;
    QTest::newRow("empty") << "complete.ini" << "" << 0;
    QTest::newRow("entry without level") << "broken.ini" << "Alpha" << 0;
    QTest::newRow("no table") << "no-such-file.ini" << "Alpha" << 0;
    QTest::newRow("level 1") << "levels.ini" << "User" << 1;
    QTest::newRow("level 2") << "levels.ini" << "Firmware" << 2;
    // The file gives this level in hexadecimal, 0xE3CA = 58314, so the reader must accept both
    // notations.
    QTest::newRow("level 58314 in hex") << "levels.ini" << "Full" << 58314;
    QTest::newRow("level 3 refused") << "levels.ini" << "Three" << 0;
    QTest::newRow("level 0 refused") << "levels.ini" << "Zero" << 0;
    QTest::newRow("level 65535 refused") << "levels.ini" << "Max" << 0;
    QTest::newRow("level not a number") << "levels.ini" << "Word" << 0;
}

// A refused entry is not dropped silently: problems() has one message for each, in the order of
// the entries.
void TstTermSettings::refusedEntriesAreNamed()
{
    TTermSettings s(QStringLiteral(FIXTURES "/levels.ini"));
    const QStringList refused = s.problems();
    QCOMPARE(refused.size(), 4);
    // Entries 4 to 7 are the refused ones, so entry 4 belongs to message 0 and entry 7 to message
    // 3.
    for (int entry = 4; entry <= 7; ++entry) {
        const QString key = QStringLiteral("service/%1/level").arg(entry);
        QVERIFY2(refused.at(entry - 4).contains(key), qPrintable(refused.join('\n')));
        QVERIFY(refused.at(entry - 4).contains(QStringLiteral("levels.ini")));
    }
    // An entry without its level or code is named too.
    TTermSettings broken(QStringLiteral(FIXTURES "/broken.ini"));
    // Entry 1 lacks its level and entry 2 its code; each is reported under the key that is
    // missing.
    QCOMPARE(broken.problems().size(), 2);
    QVERIFY(broken.problems().at(0).contains(QStringLiteral("service/1/level")));
    QVERIFY(broken.problems().at(1).contains(QStringLiteral("service/2/code")));
}

// The rows include a file that does not exist, so the object is asked without checking
// isReadable() first.
void TstTermSettings::serviceTable()
{
    QFETCH(QString, file);
    QFETCH(QString, code);
    QFETCH(int, level);
    TTermSettings s(QStringLiteral(FIXTURES "/") + file);
    QCOMPARE(s.serviceLevel(code), level);
}

// Guards the delivered file against edits: all four uses need a complete cipher, the four texts
// must be present and not empty, and each accepted level must be reachable through a code.
void TstTermSettings::shippedFileIsComplete()
{
    TTermSettings s(QStringLiteral(SHIPPED_SETTINGS));
    TCipherParams p;
    QString err;
    for (const char *use : {TTermSettings::UseSettings, TTermSettings::UseMcd, TTermSettings::UseAccount,
                             TTermSettings::UseLogin})
        QVERIFY2(s.cipher(use, &p, &err), qPrintable(err));
    QString v;
    for (const char *key : {"login/user", "login/password", "account/defaultName", "account/defaultPassword"})
        QVERIFY2(s.text(QLatin1String(key), &v, &err), qPrintable(err));
    QCOMPARE(s.serviceLevel(QStringLiteral("Kobal_Trimex")), 1);
    QCOMPARE(s.serviceLevel(QStringLiteral("Morning_Planter")), 2);
    QCOMPARE(s.serviceLevel(QStringLiteral("Harbour_Quartz")), 58314);
    // The lookups above would not notice an additional malformed entry; this does, and prints the
    // messages.
    QVERIFY2(s.problems().isEmpty(), qPrintable(s.problems().join('\n')));
}

// Creates a QCoreApplication without the GUI part, so the test needs no display.
QTEST_GUILESS_MAIN(TstTermSettings)
#include "tst_termsettings.moc"
