/*
 * Decodes the port record into plain structs and turns some of its codes into text. readPortHead
 * handles the common head, and the readPortRecord overloads handle the bytes after it, the
 * overload being picked by the type of the output struct. Each reader checks the full size once,
 * and that check covers all the fixed offsets it then uses. The text functions keep no state and
 * return null for codes they do not know.
 */
#include "reports/port/treportport.h"

#include "reports/common/treportfmt.h"

#include <QCoreApplication>

bool readPortHead(const QByteArray &payload, TReportPortHead &out)
{
    if (payload.size() < ReportPortHeadSize)
        return false;
    const TRecordReader r(payload);
    out.portMode = r.u8(0);
    out.model = r.u8(1);
    out.flags = r.u8(2);
    // Byte 3 is skipped: the 32-bit fields start at offset 4.
    out.ipMask = r.u32(4);
    out.bufferSize = r.u32(8);
    out.bufferUsed = r.u32(12);
    out.syncResets = r.u32(16);
    out.syncTimer = r.u32(20);
    // Each voltage occupies four bytes, of which only the low two are read, hence the step from 24
    // to 28. A raw 8192 stands for 2 volts.
    out.voltage1 = r.u16(24);
    out.voltage2 = r.u16(28);
    return true;
}

bool portModeWord(const QByteArray &payload, quint16 &word)
{
    if (payload.size() <= 2)
        return false;
    // Little-endian order puts byte 0, the mode, in the low half: bytes 02 01 give 0x0102, mode 2
    // with model 1.
    word = TRecordReader(payload).u16(0);
    return true;
}

namespace {
// The first `count` masks, at offsets 0, 4, 8 and 12.
TReportPortMasks readMasks(const TRecordReader &r, int count)
{
    TReportPortMasks m;
    m.remote = r.u32(0);
    m.detector = r.u32(4);
    m.transmitter = r.u32(8);
    // Records with three masks keep their own fields from offset 12 on, so reading a fourth mask
    // there would take those for PTT bits. The ptt member stays 0 instead.
    if (count > 3)
        m.ptt = r.u32(12);
    return m;
}
} // namespace

bool readPortRecord(const QByteArray &record, TReportPortDm &out)
{
    if (record.size() < TReportPortDm::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 4);
    out.signalBits = r.u8(16);
    out.radioState = r.u8(17);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortSm &out)
{
    if (record.size() < TReportPortSm::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 4);
    out.signalBits = r.u8(16);
    // The contacts start at 18, leaving byte 17 unread.
    out.contacts = r.u16(18);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortApx &out)
{
    if (record.size() < TReportPortApx::Size)
        return false;
    const TRecordReader r(record);
    // This record has no connection masks, so its own fields begin at offset 0 and readMasks must
    // not be used.
    out.signalBits = r.u8(0);
    out.terminalPtt = r.u32(4);
    out.contacts = r.u32(8);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortAud &out)
{
    if (record.size() < TReportPortAud::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 3);
    out.status = r.u8(12);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortGmp &out)
{
    if (record.size() < TReportPortGmp::Size)
        return false;
    const TRecordReader r(record);
    // With three masks the counters start at 12; the GM radio record has a fourth, which moves
    // them to 16.
    out.masks = readMasks(r, 3);
    out.rxErrors = r.u32(12);
    out.retries = r.u32(16);
    out.signalBits = r.u8(20);
    out.state = r.u16(22);
    out.model = r.u16(24);
    out.txSize = r.u16(26);
    out.txUsed = r.u16(28);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortGmr &out)
{
    if (record.size() < TReportPortGmr::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 4);
    out.rxErrors = r.u32(16);
    out.retries = r.u32(20);
    out.flags = r.u8(24);
    out.radioPtt = r.u16(26);
    out.state = r.u16(28);
    // Bytes 30 and 31 are skipped. The last field read ends at byte 36, exactly the record size,
    // so a field added after it needs a larger Size.
    out.txSize = r.u16(32);
    out.txUsed = r.u16(34);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortMic &out)
{
    if (record.size() < TReportPortMic::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 3);
    out.signalBits = r.u8(12);
    out.contacts = r.u16(14);
    return true;
}

bool readPortRecord(const QByteArray &record, TReportPortRep &out)
{
    if (record.size() < TReportPortRep::Size)
        return false;
    const TRecordReader r(record);
    out.masks = readMasks(r, 4);
    out.signalBits = r.u8(16);
    out.pttTimer = r.u16(18);
    out.contacts = r.u16(20);
    return true;
}

QString syncTimerText(quint32 units)
{
    // For example, 4 units give 125.00.
    return fixedText(double(units) * 31.25, 2);
}

namespace {
const char *tableSource(const char *const *texts, int count, quint16 code)
{
    // The code is unsigned, so this single comparison bounds it on both sides.
    return code < count ? texts[code] : nullptr;
}
} // namespace

const char *gmPanelStateSource(quint16 code)
{
    // The position in the table is the state code, so entries cannot be reordered.
    // QT_TRANSLATE_NOOP leaves the text untranslated, and a later lookup has to use the same
    // context, WDevReportPortGmp.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Отключено ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Модель ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Сброс ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Загрузка ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Данные ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Работа ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Выкл. ]"),
    };
    // The count is written by hand and must match the table: too large a number would read past
    // its end, too small a one would hide valid codes.
    return tableSource(texts, 7, code);
}

const char *gmPanelModelSource(quint16 code)
{
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "GM140/340"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "GM160/360"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "GM380"),
    };
    return tableSource(texts, 3, code);
}

const char *gmRadioStateSource(quint16 code)
{
    // These texts belong to the WDevReportPortGmr context, not the panel's. Their leading spaces
    // are part of the translation key.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Отключено ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Включение ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Работа ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Выключение ]"),
    };
    return tableSource(texts, 4, code);
}
