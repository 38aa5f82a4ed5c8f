/*
 * Builds the five operator rows and converts them to and from a name field and a packed mode word.
 * The combo boxes carry the stored codes as item values, so load and store work with codes and not
 * with list positions. Pages call build first, since the other methods use the widgets it creates.
 */
#include "settings/ports/portoperator.h"

#include "settings/common/mycombobox.h"
#include "settings/common/wdevpage.h"
#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {
// One unit more than the 15 characters the name box accepts.
constexpr quint16 OpNameUnits = 16;

// The rows' texts belong to the pages that show them.
QString text(const char *s)
{
    // The fixed context must stay as it is, or existing translations of these texts are no longer
    // found.
    return QCoreApplication::translate("WDevPortOperator", s);
}
} // namespace

void PortOperatorRows::build(QWidget *grid)
{
    const int w = portColumn1(grid);
    name = newPortNameEdit(grid, w, 15);
    work = newPortCombo(grid, w, {{0, text("Конечный")}, {1, text("Транзитный")}});
    audio = newPortCombo(grid, w, {{0, text("Дуплекс")}, {1, text("Симплекс")}});
    headset = newPortCombo(grid, w, {{0, text("Тангента")}, {1, text("Телефонная трубка")}});
    // OFF stands first in the list but is stored as 4.
    mic = newPortCombo(grid, w,
                       {{4, QStringLiteral("OFF")}, {0, QStringLiteral("PTT")}, {1, QStringLiteral("VOX")},
                        {2, QStringLiteral("PTT | VOX")}, {3, QStringLiteral("PTT & VOX")}});
    WDevPage::addRow(grid, text("Название оператора"), name);
    WDevPage::addRow(grid, text("Режим работы"), work);
    WDevPage::addRow(grid, text("Режим аудио сигналов"), audio);
    WDevPage::addRow(grid, text("Тип микрофонной гарнитуры"), headset);
    WDevPage::addRow(grid, text("Управление сигналом микрофона"), mic);
}

void PortOperatorRows::load(const quint8 *name16, quint16 modeWord)
{
    loadPortName(name, name16, OpNameUnits);
    // Word 0x45 reads as work 1, audio 0, headset 1 and mic 4.
    work->setCurrentValue(modeWord & 0x01);
    audio->setCurrentValue((modeWord >> 1) & 0x01);
    headset->setCurrentValue((modeWord >> 2) & 0x03);
    mic->setCurrentValue((modeWord >> 4) & 0xFF);
}

quint16 PortOperatorRows::store(quint8 *name16) const
{
    storePortName(name, name16, OpNameUnits);
    // The masks keep a value from spilling into its neighbour's bits; bits 12 to 15 stay 0 for the
    // caller.
    quint16 word = quint16(work->currentValue() & 0x01);
    word |= quint16((audio->currentValue() & 0x01) << 1);
    word |= quint16((headset->currentValue() & 0x03) << 2);
    word |= quint16((mic->currentValue() & 0xFF) << 4);
    return word;
}

void PortOperatorRows::setDefault()
{
    name->setText(text("Оператор") + QStringLiteral(" 1"));
    work->setCurrentValue(0);
    audio->setCurrentValue(0);
    headset->setCurrentValue(0);
    // Selects PTT, not the first entry of the list.
    mic->setCurrentValue(0);
}
