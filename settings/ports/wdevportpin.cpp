/*
 * Shows eight connector contacts as rows of a function box and a level box, and maps them to
 * function/level pairs inside a mode's block. The shared class does the building, loading, storing
 * and locking, steered by a Kind; the derived pages supply that Kind and the default functions for
 * a model. One rule ties the boxes together: a contact without a function has its level disabled
 * and set to low, which enLvl enforces on each change. Defaults arrive through setModel, which the
 * mode page calls when it adds the sub-page and after each model change.
 */
#include "settings/ports/wdevportpin.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portwidgets.h"
#include "source/accessmode.h"
#include "source/tables.h"

#include <QCoreApplication>
#include <QLabel>

WDevPortPin::WDevPortPin(QWidget *parent, int level, const Kind &kind)
    : WDevPage(parent, level), kind(kind)
{
    grid = createGrid({0.1, 0.6, 0.3});
    addAt(grid, 0, new QLabel(QStringLiteral("N\n") + tr("конт."), grid), Qt::AlignCenter);
    addAt(grid, 1, new QLabel(tr("Назначение контактов разъема"), grid), Qt::AlignCenter);
    addAt(grid, 2, new QLabel(tr("Активный") + QStringLiteral("\n") + tr("уровень"), grid), Qt::AlignCenter);
    const int fw = int(columnWidth(grid, 1));
    const int lw = int(columnWidth(grid, 2) * kind.levelWidth);
    const bool locked = kind.serviceOnly && level != ModeService;
    for (int i = 0; i < 8; ++i) {
        // The first row has its own list of choices, since some functions are not offered on that
        // contact.
        functionBox[i] = newPortCombo(grid, fw, i == 0 ? kind.row0 : kind.rows);
        levelBox[i] = newPortCombo(grid, lw, {{0, tr("Низкий")}, {1, tr("Высокий")}});
        addAt(grid, 0, new QLabel(connectorPins[i], grid), Qt::AlignCenter);
        // Every row's box fills the column: a row whose choices are short
        // stands as wide as the others.
        functionBox[i]->setMinimumWidth(fw);
        functionBox[i]->setMaximumWidth(QWIDGETSIZE_MAX);
        addAt(grid, 1, functionBox[i], Qt::Alignment());
        addAt(grid, 2, levelBox[i], Qt::AlignCenter);
        if (locked) {
            functionBox[i]->setEnabled(false);
            levelBox[i]->setEnabled(false);
        }
        // The row number is captured by value, so each box updates its own level box.
        connect(functionBox[i], QOverload<int>::of(&MyComboBox::currentIndexChanged), this, [this, i]() { enLvl(i); });
    }
    // No signal was emitted for the initial selection, so the level boxes are brought in line by
    // hand. The contacts' default functions are not set here: they come from the derived class,
    // which does not exist yet at this point.
    for (int i = 0; i < 8; ++i)
        enLvl(i);
    addSection(grid);
    setObjectName(tr("Контакты"));
}

void WDevPortPin::enLvl(int row)
{
    if (row < 0 || row > 7)
        return;
    // Tests the position, not the code, so "off" must stay the first entry of every list.
    if (functionBox[row]->currentIndex() > 0) {
        // Pages that only the full service mode edits keep their boxes locked.
        if (!kind.serviceOnly || level == ModeService)
            levelBox[row]->setEnabled(true);
    } else {
        levelBox[row]->setEnabled(false);
        levelBox[row]->setCurrentIndex(0);
    }
}

void WDevPortPin::load(const quint8 *block)
{
    // The offset is counted in bytes from the start of the mode's block, not of the record.
    const TDevPortPinCfg *pairs = reinterpret_cast<const TDevPortPinCfg *>(block + kind.pairsAt);
    for (int i = 0; i < PortPinPairs; ++i) {
        // The function goes first: a change to "off" runs enLvl, which would wipe a level set
        // earlier.
        functionBox[i]->setCurrentValue(pairs[i].function);
        levelBox[i]->setCurrentValue(pairs[i].level);
        // Forces the level to low for contacts without a function. Kinds without this flag keep
        // showing the recorded level there, only disabled if the function box says so.
        if (kind.levelAfterLoad)
            enLvl(i);
    }
}

// Locked boxes are stored as well, so a user who may not edit the contacts still writes back what
// was loaded. It never refuses.
bool WDevPortPin::store(quint8 *block)
{
    TDevPortPinCfg *pairs = reinterpret_cast<TDevPortPinCfg *>(block + kind.pairsAt);
    for (int i = 0; i < PortPinPairs; ++i) {
        pairs[i].function = quint8(functionBox[i]->currentValue());
        pairs[i].level = quint8(levelBox[i]->currentValue());
    }
    return true;
}

void WDevPortPin::setDefault()
{
    const QVector<int> f = defaults(modelCode);
    for (int i = 0; i < 8; ++i) {
        // value() gives 0, which is "off", for a row beyond the end of a shorter list.
        functionBox[i]->setCurrentValue(f.value(i));
        levelBox[i]->setCurrentValue(0);
    }
    // Needed even though the boxes are connected: a row whose function did not change emits
    // nothing, yet its level box may be in the wrong state.
    for (int i = 0; i < 8; ++i)
        enLvl(i);
}

// Always discards the current assignment, even when the kind ignores the model. While a record is
// being loaded this happens before load, which then puts the recorded contacts back.
void WDevPortPin::setModel(int model)
{
    if (kind.keepsModel)
        modelCode = model & 0xFF;
    setDefault();
}

namespace {
// Contact functions.
enum PinFunction { PinOff = 0, PinPtt = 1, PinCsq = 2, PinChannelBit1 = 3, PinHook = 9 };

// A free function has no tr of its own; the fixed context makes these texts share the translations
// of WDevPortPin.
QString pinText(const char *s)
{
    return QCoreApplication::translate("WDevPortPin", s);
}

QString pttOutput()
{
    // РТТ in Cyrillic letters.
    return pinText("Выход, управление") + QStringLiteral(" РТТ");
}

// Defaults of the IO and repeater radios (RadioModel codes).
QVector<int> radioDefaults(int model)
{
    // The signal detection input is on the third row for models 1-5 but on the second for 6 and 7.
    // Any other code leaves all eight contacts off.
    if (model >= 1 && model <= 5)
        return {PinPtt, PinOff, PinCsq, 0, 0, 0, 0, 0};
    if (model == 6 || model == 7)
        return {PinPtt, PinCsq, 0, 0, 0, 0, 0, 0};
    return QVector<int>(8, PinOff);
}
} // namespace

WDevPortDmPin::WDevPortDmPin(QWidget *parent, int level)
    : WDevPortPin(parent, level,
                  {2,
                   {{PinOff, pinText("Отключен")}, {PinPtt, pttOutput()}},
                   {{PinOff, pinText("Отключен")}, {PinPtt, pttOutput()},
                    {PinCsq, pinText("Вход, обнаружения сигнала") + QStringLiteral(" CSQ/COR")}},
                   0.8, false, true, false})
{
}

QVector<int> WDevPortDmPin::defaults(int model) const
{
    // Only models 5 and 6 get a default, the PTT output on the first row.
    if (model == 5 || model == 6)
        return {PinPtt, 0, 0, 0, 0, 0, 0, 0};
    return QVector<int>(8, PinOff);
}

namespace {
// Called while the base class is being constructed, so it must not depend on the page object.
QList<QPair<int, QString>> ioItems(bool withCsq)
{
    QList<QPair<int, QString>> items = {{PinOff, pinText("Отключен")}, {PinPtt, pttOutput()}};
    if (withCsq)
        items.append({PinCsq, pinText("Вход обнаружения сигнала") + QStringLiteral(" (CSQ/COR)")});
    // Bits 1 to 6 take the codes 3 to 8 (bit 6: 3 + 6 - 1). The next code, 9, already belongs to
    // PinHook, so the range cannot grow.
    for (int bit = 1; bit <= 6; ++bit)
        items.append({PinChannelBit1 + bit - 1, pinText("Выход, выбор канала") + QStringLiteral(", ")
                                                    + QString::number(bit) + QStringLiteral(" ")
                                                    + pinText("разряд")});
    return items;
}
} // namespace

WDevPortIoPin::WDevPortIoPin(QWidget *parent, int level)
    : WDevPortPin(parent, level, {2, ioItems(false), ioItems(true), 1.0, false, true, false})
{
}

QVector<int> WDevPortIoPin::defaults(int model) const
{
    return radioDefaults(model);
}

WDevPortRepPin::WDevPortRepPin(QWidget *parent, int level)
    : WDevPortPin(parent, level,
                  {2,
                   {{PinOff, pinText("Отключен")}, {PinPtt, pttOutput()}},
                   {{PinOff, pinText("Отключен")}, {PinPtt, pttOutput()},
                    {PinCsq, pinText("Вход обнаружения сигнала (CSQ/COR)")}},
                   1.0, true, true, false})
{
}

QVector<int> WDevPortRepPin::defaults(int model) const
{
    return radioDefaults(model);
}

// The pairs start at byte 4 of the block here, against 2 on the other contact pages. The first row
// offers nothing but "off".
WDevPortMicPin::WDevPortMicPin(QWidget *parent, int level)
    : WDevPortPin(parent, level,
                  {4,
                   {{PinOff, pinText("Отключен")}},
                   {{PinOff, pinText("Отключен")}, {PinPtt, pinText("Вход сигнала") + QStringLiteral(" PTT")},
                    {PinHook, pinText("Вход сигнала") + QStringLiteral(" HOOK")}},
                   1.0, true, false, true})
{
    // These contacts have a fixed purpose: they are shown as labels only, without boxes, and
    // nothing of them is stored. The macro merely marks the texts for translation; pinText
    // translates them when the labels are made.
    static const char *const info[][3] = {
        {"9", QT_TRANSLATE_NOOP("WDevPortPin", "Вход микрофона"), " Mic-"},
        {"22", QT_TRANSLATE_NOOP("WDevPortPin", "Вход микрофона"), " Mic+"},
        {"23", QT_TRANSLATE_NOOP("WDevPortPin", "Выход аудио"), " Speaker"},
        {"11", QT_TRANSLATE_NOOP("WDevPortPin", "Выход аудио"), " Handset"},
    };
    for (const auto &row : info) {
        addAt(grid, 0, new QLabel(QLatin1String(row[0]), grid), Qt::AlignCenter);
        addAt(grid, 1, new QLabel(pinText(row[1]) + QLatin1String(row[2]), grid), Qt::AlignLeft);
    }
    // The section takes its new height.
    removeSection(grid);
    addSection(grid);
}

QVector<int> WDevPortMicPin::defaults(int model) const
{
    Q_UNUSED(model);
    // The same for every model: PTT on the third row and HOOK on the fourth.
    return {PinOff, PinOff, PinPtt, PinHook, PinOff, PinOff, PinOff, PinOff};
}
