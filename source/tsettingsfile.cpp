/*
 * Packs the terminal's link settings and window geometry into an enciphered record of fixed layout
 * and unpacks it again. Both directions use the same offsets, and decoding copies nothing to the
 * caller before the check value has been verified.
 */
#include "source/tsettingsfile.h"

#include "source/math/tcrc32.h"
#include "source/math/tbyteorder.h"
#include "source/math/txtea.h"

#include <cstring>

namespace {
enum {
    LinkOffset = 8,
    // With the 8 reserved bytes in front, 153 means that TLinkCfg takes 145 bytes; a change of its
    // size trips the assertion below.
    GeometryOffset = LinkOffset + int(sizeof(TLinkCfg)), // 153
    CheckOffset = GeometryOffset + 16                     // 169
};
static_assert(CheckOffset + 4 == SettingsFilePlainSize, "settings file layout");

const TCrc32 &crc32()
{
    static const TCrc32 crc(0x04C11DB7);
    return crc;
}
} // namespace

bool settingsFileDecode(const QByteArray &bytes, const TCipherParams &cipher, TSettingsFileContent &out)
{
    const int n = qMin(bytes.size(), int(SettingsFileSize));
    if (n < SettingsFilePlainSize)
        return false;
    // Always a whole, zero-filled buffer: a file of 173-175 bytes leaves its
    // missing tail as zeros rather than as anything undefined.
    quint8 plain[SettingsFileSize];
    std::memset(plain, 0, sizeof(plain));
    std::memcpy(plain, bytes.constData(), size_t(n));
    TXtea xtea(cipher.key, cipher.delta, cipher.rounds);
    xtea.decrypt(plain, plain, unsigned(n));
    // The run includes the stored check value: a CRC continued over its own complement ends in a
    // fixed value, here all ones.
    if (crc32().calc(plain, SettingsFilePlainSize) != 0xFFFFFFFFu)
        return false;
    std::memcpy(out.reserved, plain, sizeof(out.reserved));
    std::memcpy(&out.link, plain + LinkOffset, sizeof(TLinkCfg));
    for (int i = 0; i < 4; ++i)
        out.geometry[i] = qint32(loadLe32(plain + GeometryOffset + 4 * i));
    return true;
}

QByteArray settingsFileEncode(const TSettingsFileContent &content, const TCipherParams &cipher)
{
    quint8 plain[SettingsFileSize];
    std::memset(plain, 0, sizeof(plain));
    std::memcpy(plain, content.reserved, sizeof(content.reserved));
    std::memcpy(plain + LinkOffset, &content.link, sizeof(TLinkCfg));
    for (int i = 0; i < 4; ++i)
        storeLe32(plain + GeometryOffset + 4 * i, quint32(content.geometry[i]));
    // Has to come after the other fields are stored, since it covers bytes 0 to 168.
    storeLe32(plain + CheckOffset, ~crc32().calc(plain, CheckOffset));
    QByteArray out(SettingsFileSize, '\0');
    TXtea xtea(cipher.key, cipher.delta, cipher.rounds);
    // 173 bytes are 21 blocks of 8 and 5 bytes more, so the output takes 22 blocks, 176 bytes.
    xtea.encrypt(plain, out.data(), SettingsFilePlainSize);
    return out;
}
