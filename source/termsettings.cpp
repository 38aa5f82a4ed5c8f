/*
 * Reads the terminal's ini file once, in the constructor, into a list of key and text pairs, and
 * answers later queries from that list without touching the disk. Getters look a key up with
 * value(), check the text and report a failure through fail(). Cipher settings are checked when
 * they are asked for, while the service table is checked on loading. One shared instance is built
 * on the first global() call, under a lock.
 */
#include "termsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

const char *const TTermSettings::UseSettings = "settings";
const char *const TTermSettings::UseMcd = "mcd";
const char *const TTermSettings::UseAccount = "account";
const char *const TTermSettings::UseLogin = "login";

namespace {
const char *const FileName = "z740-terminal.ini";

QMutex globalLock;
QString globalPath;
std::unique_ptr<TTermSettings> globalInstance;

QString executableDir()
{
    // applicationDirPath() needs an application object; before one exists the directory comes from
    // the Linux link to the running program.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
} // namespace

TTermSettings::TTermSettings(const QString &path) : filePath(path)
{
    QFileInfo info(path);
    // Leaving here keeps `readable` false and the list empty, so cipher() and text() fail later
    // with a message about the file instead of a setting.
    if (!info.isFile() || !info.isReadable())
        return;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return;
    // Must be set before readServiceTable(), whose error texts come from fail() and depend on this
    // flag.
    readable = true;
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys) {
        const QVariant v = ini.value(key);
        // A value with an unquoted comma reads back as a list: keep it as
        // malformed rather than guessing.
        if (v.type() == QVariant::String)
            values.append(qMakePair(key, v.toString()));
    }
    readServiceTable();
}

QString TTermSettings::defaultPath()
{
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QLatin1Char('/') + QStringLiteral(Z740_ORGANIZATION) + QLatin1Char('/')
                         + QLatin1String(FileName);
    if (QFileInfo(user).isFile())
        return user;
    return executableDir() + QLatin1Char('/') + QLatin1String(FileName);
}

const TTermSettings &TTermSettings::global()
{
    QMutexLocker lock(&globalLock);
    if (!globalInstance)
        globalInstance.reset(new TTermSettings(globalPath.isEmpty() ? defaultPath() : globalPath));
    return *globalInstance;
}

void TTermSettings::setGlobalPath(const QString &path)
{
    QMutexLocker lock(&globalLock);
    globalPath = path;
    // Destroys the current instance, so references obtained earlier from global() end here. The
    // next global() call reads the new path, or defaultPath() when the path is empty.
    globalInstance.reset();
}

QString TTermSettings::value(const QString &key, bool *found) const
{
    for (const auto &kv : values) {
        if (kv.first == key) {
            *found = true;
            return kv.second;
        }
    }
    *found = false;
    return QString();
}

// The result is false in every case, so that a getter can end with `return fail(...)`; a null
// `error` only skips the text.
bool TTermSettings::fail(QString *error, const QString &setting) const
{
    if (error) {
        if (!readable)
            *error = QCoreApplication::translate("TTermSettings", "Не удалось прочитать файл настроек терминала %1")
                         .arg(QDir::toNativeSeparators(filePath));
        else
            *error = QCoreApplication::translate("TTermSettings", "Параметр \"%1\" в файле %2 отсутствует или неверен")
                         .arg(setting, QDir::toNativeSeparators(filePath));
    }
    return false;
}

// Takes decimal or 0x-prefixed hexadecimal text up to 0xFFFFFFFF: "0x10" gives 16 and "010" gives
// 10, as the base is passed explicitly. `out` is untouched on failure.
static bool parseNumber(const QString &text, quint32 *out)
{
    bool ok = false;
    const QString t = text.trimmed();
    const qulonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                                 : t.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *out = quint32(v);
    return true;
}

QStringList TTermSettings::readCipher(const char *use, TCipherParams *out) const
{
    const QString keyName = QStringLiteral("cipher/%1Key").arg(QLatin1String(use));
    const QString deltaName = QStringLiteral("cipher/%1Delta").arg(QLatin1String(use));
    const QString roundsName = QStringLiteral("cipher/rounds");
    QStringList bad;
    bool found = false;

    const QString keyText = value(keyName, &found).trimmed();
    const QByteArray key = QByteArray::fromHex(keyText.toLatin1());
    // fromHex() skips characters that are not hex digits, so the byte count alone proves little:
    // 31 digits and one stray character still give 16 bytes. Turning the bytes back into text and
    // comparing catches that.
    if (!found || keyText.size() != 32 || key.size() != 16 || key.toHex() != keyText.toLower().toLatin1())
        bad << keyName;

    quint32 delta = 0, rounds = 0;
    const QString deltaText = value(deltaName, &found);
    if (!found || !parseNumber(deltaText, &delta))
        bad << deltaName;
    const QString roundsText = value(roundsName, &found);
    if (!found || !parseNumber(roundsText, &rounds) || rounds == 0 || rounds % 2 != 0 || rounds > 1024)
        bad << roundsName;

    // `out` is written only when all three settings are good, so a caller never gets a mix of new
    // and old values.
    if (bad.isEmpty()) {
        for (int i = 0; i < 16; ++i)
            out->key[i] = quint8(key[i]);
        out->delta = delta;
        out->rounds = rounds;
    }
    return bad;
}

bool TTermSettings::cipher(const char *use, TCipherParams *out, QString *error) const
{
    const QStringList bad = readCipher(use, out);
    return bad.isEmpty() || fail(error, bad.first());
}

QStringList TTermSettings::cipherErrors(const char *use) const
{
    TCipherParams unused;
    QStringList errors;
    for (const QString &setting : readCipher(use, &unused)) {
        QString error;
        fail(&error, setting);
        // With an unreadable file the three settings give the same text, which is kept once.
        if (!errors.contains(error))
            errors << error;
    }
    return errors;
}

bool TTermSettings::text(const QString &key, QString *out, QString *error) const
{
    bool found = false;
    const QString v = value(key, &found);
    if (!found || v.isEmpty())
        return fail(error, key);
    *out = v;
    return true;
}

int TTermSettings::serviceLevel(const QString &code) const
{
    if (code.isEmpty())
        return 0;
    // The first match wins if a code is listed twice.
    for (const auto &entry : serviceCodes)
        if (entry.first == code)
            return entry.second;
    return 0;
}

void TTermSettings::readServiceTable()
{
    bool found = false;
    quint32 size = 0;
    const QString sizeText = value(QStringLiteral("service/size"), &found);
    if (!found)
        return; // no table: no code opens a service mode
    if (!parseNumber(sizeText, &size) || size > 64) {
        QString error;
        fail(&error, QStringLiteral("service/size"));
        refused << error;
        return;
    }
    // Entries are numbered from 1, so size 2 reads service/1 and service/2. A bad entry is noted
    // in `refused` and the loop goes on with the next.
    for (quint32 i = 1; i <= size; ++i) {
        bool hasCode = false, hasLevel = false;
        const QString codeKey = QStringLiteral("service/%1/code").arg(i);
        const QString levelKey = QStringLiteral("service/%1/level").arg(i);
        const QString c = value(codeKey, &hasCode);
        const QString l = value(levelKey, &hasLevel);
        quint32 level = 0;
        // Stays empty for a good entry. The code is tested before the level, so an entry gives one
        // message at most.
        QString error;
        if (!hasCode || c.isEmpty())
            fail(&error, codeKey);
        else if (!hasLevel || !parseNumber(l, &level) || (level != 1 && level != 2 && level != 58314))
            fail(&error, levelKey);
        if (!error.isEmpty())
            refused << error;
        else
            serviceCodes.append(qMakePair(c, int(level)));
    }
}
