// Arbitrary bytes as the terminal settings file (z740-terminal.ini): every
// cipher use, the texts and the service table the terminal reads from it.
// Whatever the file holds, a cipher comes back whole and valid or not at all
// with a message naming the setting, and a service code gives a known level.
#include "source/termsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// In memory where there is a place for it: a file rewritten on disk for
// every input is flushed on every close.
const QString &filePath()
{
    static const QString path =
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QDir(QStringLiteral("/dev/shm")) : QDir::temp())
            .filePath(QStringLiteral("z740-fuzz-terminal-%1.ini").arg(QCoreApplication::applicationPid()));
    return path;
}

bool writeFile(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen(QFile::encodeName(filePath()).constData(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

void checkCipher(const TTermSettings &s, const char *use)
{
    TCipherParams p;
    std::memset(&p, 0xA5, sizeof(p));
    QString error;
    if (s.cipher(use, &p, &error)) {
        if (!error.isEmpty() || p.rounds == 0 || p.rounds % 2 != 0 || p.rounds > 1024)
            __builtin_trap();
        return;
    }
    if (error.isEmpty() || (s.isReadable() && !error.contains(QLatin1String("cipher/"))))
        __builtin_trap();
    for (size_t i = 0; i < sizeof(p.key); ++i)
        if (p.key[i] != 0xA5)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192 || !writeFile(data, size))
        return 0;
    const TTermSettings s(filePath());
    for (const char *use : {TTermSettings::UseSettings, TTermSettings::UseMcd, TTermSettings::UseAccount,
                             TTermSettings::UseLogin})
        checkCipher(s, use);
    for (const char *key : {"login/user", "login/password", "account/defaultName", "account/defaultPassword"}) {
        QString value, error;
        if (s.text(QLatin1String(key), &value, &error) == value.isEmpty())
            __builtin_trap();
    }
    // Every code the file names, and a few it may not.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), int(size));
    QStringList codes = text.split(QLatin1Char('"'));
    codes << QString() << QStringLiteral("Kobal_Trimex") << QStringLiteral("Harbour_Quartz");
    for (const QString &code : qAsConst(codes)) {
        const int level = s.serviceLevel(code);
        if (level != 0 && level != 1 && level != 2 && level != 58314)
            __builtin_trap();
    }
    for (const QString &problem : s.problems())
        if (!problem.contains(QLatin1String("service/")))
            __builtin_trap();
    return 0;
}
