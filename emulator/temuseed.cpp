#include "emulator/temuseed.h"

#include "link/tlinkcfg.h"
#include "source/math/fields.h"
#include "source/math/tcrc32.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

namespace {
// Layout of the terminal's settings file: reserved field, link settings,
// window geometry, check value; 173 plain bytes enciphered to 176.
const int PlainSize = 173;
const int FileSize = 176;
const int LinkOffset = 8;
const int GeometryOffset = 153;
const int CheckOffset = 169;

void putLe32(quint8 *p, quint32 v)
{
    qToLittleEndian(v, p);
}
} // namespace

bool emuSeedTerminalLink(const QString &path, const TTermSettings &settings, const QHostAddress &address,
                         quint16 port, bool *written, QString *error)
{
    *written = false;
    if (QFileInfo::exists(path))
        return true;
    bool isV4 = false;
    const quint32 addr = address.toIPv4Address(&isV4);
    if (!isV4) {
        *error = QStringLiteral("the terminal's link needs an IPv4 address");
        return false;
    }
    TCipherParams cp;
    if (!settings.cipher(TTermSettings::UseSettings, &cp, error))
        return false;
    QString user, password;
    if (!settings.text(QStringLiteral("account/defaultName"), &user, error)
        || !settings.text(QStringLiteral("account/defaultPassword"), &password, error))
        return false;

    TLinkCfg link;
    std::memset(&link, 0, sizeof link);
    link.kind = LinkKindRemote;
    strToField(QStringLiteral("----"), link.portName, sizeof link.portName);
    link.remote.addressing = LinkAddrByAddress;
    putLe32(reinterpret_cast<quint8 *>(&link.remote.controllerAddr), addr);
    qToLittleEndian(port, reinterpret_cast<quint8 *>(&link.remote.port));
    strToField(QStringLiteral("Z740-0000"), link.remote.controllerName, sizeof link.remote.controllerName);
    strToField(user, link.remote.userName, sizeof link.remote.userName);
    strToField(password, link.remote.password, sizeof link.remote.password);

    quint8 plain[FileSize];
    std::memset(plain, 0, sizeof plain);
    std::memcpy(plain + LinkOffset, &link, sizeof link);
    const qint32 geometry[4] = {60, 60, 1100, 760};
    for (int i = 0; i < 4; ++i)
        putLe32(plain + GeometryOffset + 4 * i, quint32(geometry[i]));
    TCrc32 crc(0x04C11DB7);
    putLe32(plain + CheckOffset, ~crc.calc(plain, CheckOffset));
    TXtea xtea(cp.key, cp.delta, cp.rounds);
    xtea.setKey(cp.key, cp.delta, cp.rounds);
    xtea.encrypt(plain, plain, PlainSize);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(reinterpret_cast<const char *>(plain), FileSize) != FileSize || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    *written = true;
    return true;
}
