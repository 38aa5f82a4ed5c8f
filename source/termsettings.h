#ifndef TERMSETTINGS_H
#define TERMSETTINGS_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Key, delta and round count of one use of the TXtea cipher.
struct TCipherParams
{
    quint8 key[16];
    quint32 delta;
    quint32 rounds;
};

// The terminal's own plain settings file (z740-terminal.ini): cipher keys and
// deltas, the shared round count, the link login, the default user account
// and the service codes. Nothing of this is compiled into the program: a value
// that is missing or malformed makes its getter fail with a message that
// names the setting, and the caller refuses the operation.
class TTermSettings
{
public:
    // Cipher uses, as named in the file: "<use>Key" and "<use>Delta".
    static const char *const UseSettings; // "settings": the enciphered settings file
    static const char *const UseMcd;      // "mcd": configuration files
    static const char *const UseAccount;  // "account": user account record
    static const char *const UseLogin;    // "login": link login

    explicit TTermSettings(const QString &path);

    // The file the terminal uses: the per-user copy when it exists, else the
    // one beside the executable.
    static QString defaultPath();
    // The process-wide instance, read once from defaultPath() or from the
    // path given to setGlobalPath (tests, the emulator's --settings).
    static const TTermSettings &global();
    static void setGlobalPath(const QString &path);

    const QString &path() const { return filePath; }
    // False when the file could not be read at all.
    bool isReadable() const { return readable; }

    // False when a setting of the use is missing or malformed; `error` then
    // names the first of them.
    bool cipher(const char *use, TCipherParams *out, QString *error = nullptr) const;
    // One message for each setting of the use that is missing or malformed
    // (one only when the file could not be read); empty when all are good.
    QStringList cipherErrors(const char *use) const;
    bool text(const QString &key, QString *out, QString *error = nullptr) const;
    // Level for a service code, compared exactly; 0 when the code is unknown or
    // the table is missing or malformed. Only the levels 1 (user), 2
    // (firmware) and 58314 (full service) are taken: an entry with any other
    // level is refused when the file is read.
    int serviceLevel(const QString &code) const;
    // What was refused when the file was read, one text per entry, each
    // naming the entry and the file.
    const QStringList &problems() const { return refused; }

private:
    bool fail(QString *error, const QString &setting) const;
    // The names of the use's bad settings; `out` is filled when there is none.
    QStringList readCipher(const char *use, TCipherParams *out) const;

    QString filePath;
    bool readable = false;
    QList<QPair<QString, QString>> values; // "group/key" -> raw text
    QList<QPair<QString, int>> serviceCodes; // code -> level, the valid entries only
    QStringList refused;
    void readServiceTable();
    QString value(const QString &key, bool *found) const;
};

#endif // TERMSETTINGS_H
