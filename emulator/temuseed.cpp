/*
 * Fills a settings record in memory, encodes it with the cipher taken from the settings, and saves
 * it in one step. The address, the cipher and the default account are all obtained before the disk
 * is touched, so a failure in any of them leaves no file.
 */
#include "emulator/temuseed.h"

#include "link/tlinkcfg.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "source/tsettingsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>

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

    TSettingsFileContent content;
    // Clearing the whole record, padding included, gives the fields not set below a defined value
    // in the encoded bytes.
    std::memset(&content, 0, sizeof content);
    TLinkCfg &link = content.link;
    link.kind = LinkKindRemote;
    strToField(QStringLiteral("----"), link.portName, sizeof link.portName);
    link.remote.addressing = LinkAddrByAddress;
    // Address and port are stored little-endian on any host: port 5000 becomes the bytes 88 13.
    qToLittleEndian(addr, reinterpret_cast<quint8 *>(&link.remote.controllerAddr));
    qToLittleEndian(port, reinterpret_cast<quint8 *>(&link.remote.port));
    strToField(QStringLiteral("Z740-0000"), link.remote.controllerName, sizeof link.remote.controllerName);
    strToField(user, link.remote.userName, sizeof link.remote.userName);
    strToField(password, link.remote.password, sizeof link.remote.password);
    const qint32 geometry[4] = {60, 60, 1100, 760};
    std::memcpy(content.geometry, geometry, sizeof geometry);
    const QByteArray bytes = settingsFileEncode(content, cp);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    // The record carries the account password, so access is narrowed to the owner before any byte
    // is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QSaveFile replaces the target only in commit(), so a short write leaves no partial file that
    // the next call would take for the user's own.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    *written = true;
    return true;
}
