/*
 * Keeps one controller descriptor as three packed records (hardware, software, unique id) and
 * turns it into display text and a supported-or-not verdict. The records start as built-in
 * defaults or caller data, and later calls replace them by plain byte copies, so the getters and
 * text methods see whatever was loaded last. Loading checks only pointers and length, not content;
 * judging the model and software version is left to check(), which the caller has to run
 * separately.
 */
#include "device/tdevdsc.h"

#include "source/math/fields.h"

#include <QStringList>

#include <cstring>

namespace {

const char *const SupportedModel = "Z-740";
// check() compares these with the first two version bytes, and makeDefaultSw() writes 1.1.0 on its
// own, so raising them here alone makes check() reject the built-in default.
const quint8 SupportedMajor = 1;
const quint8 SupportedMinor = 1;
// The terminal's own version, named in the version message.
const quint8 ProgramMajor = 1;
const quint8 ProgramMinor = 1;
const quint8 ProgramPatch = 0;

TDevDscHw makeDefaultHw()
{
    TDevDscHw r;
    std::memset(&r, 0, sizeof r);
    r.serialNumber = 0;
    r.mfgYear = 2024;
    r.mfgMonth = 5;
    r.mfgDay = 29;
    // A fixed, locally administered unicast address.
    const quint8 mac[6] = {0x02, 0x00, 0x5A, 0x37, 0x40, 0x01};
    std::memcpy(r.macAddress, mac, sizeof mac);
    // Copies the five characters without a terminator; the memset above supplies the zero bytes
    // that end the name.
    std::memcpy(r.modelName, SupportedModel, std::strlen(SupportedModel));
    return r;
}

TDevDscSw makeDefaultSw()
{
    TDevDscSw r;
    std::memset(&r, 0, sizeof r);
    r.swVersion[0] = 1;
    r.swVersion[1] = 1;
    r.swVersion[2] = 0;
    const char date[] = "2025-12-16 10:27:36";
    static_assert(sizeof date <= sizeof r.buildDate, "build date fits");
    std::memcpy(r.buildDate, date, sizeof date);
    const char rev[] = "5d2e8a41c07f93b6e1a04d7c28f5b9e306a1c4d7";
    static_assert(sizeof rev == sizeof r.revision, "revision is 40 digits and a zero");
    std::memcpy(r.revision, rev, sizeof rev);
    return r;
}

TDevDscUid makeDefaultUid()
{
    TDevDscUid r;
    std::memset(&r, 0, sizeof r);
    // The tail has no terminator, so all seven bytes are dashes and the default id reads
    // "00000000:00:-------".
    std::memset(r.uidTail, '-', sizeof r.uidTail);
    return r;
}


// Latin-1 text up to the first zero byte, at most `size` bytes.
QString latin1Field(const char *field, int size)
{
    const void *zero = std::memchr(field, 0, size_t(size));
    const int len = zero ? int(static_cast<const char *>(zero) - field) : size;
    return QString::fromLatin1(field, len);
}

QString hexByte(quint8 b)
{
    // The number conversion drops a leading zero, so padding keeps each byte at two digits: 10
    // gives "a", then "A", then "0A".
    return QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString twoDigits(unsigned v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

TDevDsc::TDevDsc(const TDevDscHw *h, const TDevDscSw *s, const TDevDscUid *u)
{
    // Each pointer falls back separately, so a caller may give one record and leave the others at
    // their defaults.
    std::memcpy(&hw, h ? h : &defaultHw(), sizeof hw);
    std::memcpy(&sw, s ? s : &defaultSw(), sizeof sw);
    std::memcpy(&uid, u ? u : &defaultUid(), sizeof uid);
}

void TDevDsc::reset()
{
    std::memcpy(&hw, &defaultHw(), sizeof hw);
    std::memcpy(&sw, &defaultSw(), sizeof sw);
    std::memcpy(&uid, &defaultUid(), sizeof uid);
}

void TDevDsc::set(const TDevDscHw *h, const TDevDscSw *s, const TDevDscUid *u)
{
    Q_ASSERT(h && s && u);
    // Where assertions are compiled out, this check still prevents a partial update: one null
    // pointer leaves all three records as they were.
    if (!h || !s || !u)
        return;
    std::memcpy(&hw, h, sizeof hw);
    std::memcpy(&sw, s, sizeof sw);
    std::memcpy(&uid, u, sizeof uid);
}

bool TDevDsc::setBytes(const void *data, int len)
{
    // The length is tested before the first copy, so a short buffer cannot leave a mix of old and
    // new records; bytes past the descriptor are ignored.
    if (!data || len < DevDscSize)
        return false;
    const char *p = static_cast<const char *>(data);
    // Raw copies work from an unaligned buffer but swap no bytes, so the 16-bit fields read
    // correctly only on a little-endian host.
    std::memcpy(&hw, p + DevDscHwOffset, sizeof hw);
    std::memcpy(&sw, p + DevDscSwOffset, sizeof sw);
    std::memcpy(&uid, p + DevDscUidOffset, sizeof uid);
    return true;
}

void TDevDsc::getHw(TDevDscHw &out) const
{
    std::memcpy(&out, &hw, sizeof hw);
}

void TDevDsc::getSw(TDevDscSw &out) const
{
    std::memcpy(&out, &sw, sizeof sw);
}

void TDevDsc::getUid(TDevDscUid &out) const
{
    std::memcpy(&out, &uid, sizeof uid);
}

const TDevDscHw &TDevDsc::defaultHw()
{
    // Built on the first call and then shared, so the returned reference stays valid until static
    // objects are destroyed at exit.
    static const TDevDscHw r = makeDefaultHw();
    return r;
}

const TDevDscSw &TDevDsc::defaultSw()
{
    static const TDevDscSw r = makeDefaultSw();
    return r;
}

const TDevDscUid &TDevDsc::defaultUid()
{
    static const TDevDscUid r = makeDefaultUid();
    return r;
}

QString TDevDsc::modelText() const
{
    return strFromField(hw.modelName, int(sizeof hw.modelName));
}

QString TDevDsc::serialText() const
{
    // Four digits is a minimum, not a limit: 42 gives "0042", while 12345 stays whole.
    return QString::number(hw.serialNumber).rightJustified(4, QLatin1Char('0'));
}

QString TDevDsc::dateText() const
{
    return formatDate(hw.mfgYear, hw.mfgMonth, hw.mfgDay);
}

QString TDevDsc::bootText() const
{
    const quint8 *b = hw.bootVersion;
    // A nonzero first byte means the version is stored from the front; otherwise it is read
    // backwards from the last byte. Both {1, 2, 3, 0} and {0, 3, 2, 1} give "1.2.3".
    if (b[0] != 0)
        return formatVersion(b[0], b[1], b[2]);
    return formatVersion(b[3], b[2], b[1]);
}

QString TDevDsc::macText() const
{
    QStringList groups;
    for (quint8 b : hw.macAddress)
        groups << hexByte(b);
    return groups.join(QLatin1Char(':'));
}

QString TDevDsc::swText() const
{
    return formatVersion(sw.swVersion[0], sw.swVersion[1], sw.swVersion[2]);
}

QString TDevDsc::swDateText() const
{
    return latin1Field(sw.buildDate, int(sizeof sw.buildDate));
}

QString TDevDsc::hashText() const
{
    return latin1Field(sw.revision, int(sizeof sw.revision));
}

QString TDevDsc::uidText() const
{
    // The tail is taken by its fixed length because it carries no terminator, so a zero byte in it
    // does not end the text.
    return formatHex(uid.uidHead, 4) + QLatin1Char(':') + formatHex(&uid.uidMid, 1) + QLatin1Char(':')
           + QString::fromLatin1(uid.uidTail, int(sizeof uid.uidTail)).toUpper();
}

QString TDevDsc::formatVersion(quint16 major, quint8 minor, quint8 patch)
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

QString TDevDsc::formatDate(quint16 year, quint8 month, quint8 day)
{
    return twoDigits(day) + QLatin1Char('.') + twoDigits(month) + QLatin1Char('.') + QString::number(year);
}

QString TDevDsc::formatHex(const quint8 *data, quint16 count)
{
    QString out;
    // Null data gives an empty string whatever the count.
    if (!data)
        return out;
    out.reserve(count * 2);
    for (quint16 i = 0; i < count; ++i)
        out += hexByte(data[i]);
    return out;
}

bool TDevDsc::check(QString *msg) const
{
    if (modelText() != QLatin1String(SupportedModel)) {
        if (msg)
            *msg = tr("Модель контроллера не поддерживается программой");
        return false;
    }
    // The major version goes in the low byte and the minor in the high one, so 1.1.x packs to
    // 0x0101; the patch byte is left out and cannot cause a rejection.
    const quint16 version = quint16(sw.swVersion[0] | (sw.swVersion[1] << 8));
    if (version == quint16(SupportedMajor | (SupportedMinor << 8)))
        return true;
    if (msg)
        *msg = tr("Ошибка, версия ПО контроллера") + QLatin1Char(' ') + swText() + QLatin1Char(' ')
               + tr("не поддерживается программой с версией") + QLatin1Char(' ')
               + formatVersion(ProgramMajor, ProgramMinor, ProgramPatch);
    return false;
}
