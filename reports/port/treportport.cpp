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
    out.ipMask = r.u32(4);
    out.bufferSize = r.u32(8);
    out.bufferUsed = r.u32(12);
    out.syncResets = r.u32(16);
    out.syncTimer = r.u32(20);
    out.voltage1 = r.u16(24);
    out.voltage2 = r.u16(28);
    return true;
}

bool portModeWord(const QByteArray &payload, quint16 &word)
{
    if (payload.size() <= 2)
        return false;
    word = TRecordReader(payload).u16(0);
    return true;
}

QString syncTimerText(quint32 units)
{
    return fixedText(double(units) * 31.25, 2);
}

namespace {
const char *tableSource(const char *const *texts, int count, quint16 code)
{
    return code < count ? texts[code] : nullptr;
}
} // namespace

const char *gmPanelStateSource(quint16 code)
{
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Отключено ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Модель ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Сброс ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Загрузка ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Данные ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Работа ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmp", "[ Выкл. ]"),
    };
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
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Отключено ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Включение ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Работа ]"),
        QT_TRANSLATE_NOOP("WDevReportPortGmr", "  [ Выключение ]"),
    };
    return tableSource(texts, 4, code);
}
