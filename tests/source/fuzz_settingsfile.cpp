// The terminal's own settings file (tz740-1z10.ini) with the shipped cipher.
// Byte 0 even: the rest is the file's bytes, read as the terminal reads them.
// Byte 0 odd: the rest is the plain content (reserved field, link settings,
// geometry), written and read back. Whatever is read is written again and
// must read back the same, and its text fields are read as the link and the
// connection dialog read them.
#include "link/tlinkcfg.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "source/tsettingsfile.h"
#include "tests/harness/shippedcipher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const TCipherParams &cipher()
{
    static const TCipherParams params = shippedCipher(TTermSettings::UseSettings);
    return params;
}

bool same(const TSettingsFileContent &a, const TSettingsFileContent &b)
{
    return std::memcmp(a.reserved, b.reserved, sizeof(a.reserved)) == 0
           && std::memcmp(&a.link, &b.link, sizeof(a.link)) == 0
           && std::memcmp(a.geometry, b.geometry, sizeof(a.geometry)) == 0;
}

void use(const TSettingsFileContent &c)
{
    // The host name the remote link looks up: at most 16 bytes.
    int n = 0;
    while (n < 16 && c.link.remote.controllerName[n] != 0)
        ++n;
    QString sink = QString::fromLatin1(c.link.remote.controllerName, n);
    for (const char *field : {c.link.portName, c.link.remote.controllerName, c.link.remote.userName,
                              c.link.remote.password})
        if (strFromField(field, 32).toUtf8().size() > 32 * 3)
            __builtin_trap();
    Q_UNUSED(sink);
}

void roundTrip(const TSettingsFileContent &c)
{
    const QByteArray file = settingsFileEncode(c, cipher());
    TSettingsFileContent back;
    if (file.size() != SettingsFileSize || !settingsFileDecode(file, cipher(), back) || !same(c, back))
        __builtin_trap();
    // A longer file is read by its first bytes.
    TSettingsFileContent longer;
    if (!settingsFileDecode(file + QByteArray(9, '\x5A'), cipher(), longer) || !same(c, longer))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 1024)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    TSettingsFileContent c;
    std::memset(&c, 0xEE, sizeof(c));
    if (data[0] & 1) {
        std::memcpy(c.reserved, rest.constData(), size_t(qMin(rest.size(), int(sizeof(c.reserved)))));
        const QByteArray link = rest.mid(sizeof(c.reserved));
        std::memcpy(&c.link, link.constData(), size_t(qMin(link.size(), int(sizeof(c.link)))));
        const QByteArray geometry = rest.mid(sizeof(c.reserved) + sizeof(c.link));
        std::memcpy(c.geometry, geometry.constData(), size_t(qMin(geometry.size(), int(sizeof(c.geometry)))));
    } else {
        TSettingsFileContent untouched;
        std::memcpy(&untouched, &c, sizeof(c));
        const bool read = settingsFileDecode(rest, cipher(), c);
        if (read && rest.size() < SettingsFilePlainSize)
            __builtin_trap();
        if (!read) {
            if (std::memcmp(&untouched, &c, sizeof(c)) != 0)
                __builtin_trap();
            return 0;
        }
        TSettingsFileContent first;
        if (!settingsFileDecode(rest.left(SettingsFileSize), cipher(), first) || !same(c, first))
            __builtin_trap();
    }
    use(c);
    roundTrip(c);
    return 0;
}
