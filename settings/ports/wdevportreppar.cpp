/*
 * Moves the settings of two pages between widgets and raw configuration blocks. Each constructor
 * builds the widgets, load fills them from a block, and store writes them back into one.
 * setDefault changes the widgets alone, so defaults reach a block only with a later store. store
 * has to be given a block that already holds the configuration, because the bits and bytes outside
 * the page's own fields are left as they are.
 */
#include "settings/ports/wdevportreppar.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

#include <QLineEdit>
#include <QSpinBox>

namespace {
// Repeater block offsets.
constexpr int RepNameAt = 18;
constexpr int RepTimerAt = 50;
constexpr int RepModelNumberAt = 52;
// Audio transit block offsets.
constexpr int AudModelNumberAt = 2;
constexpr int AudNameAt = 14;
// Both pages pass this count to loading and storing of the name, so changing it alters two block
// layouts at once.
constexpr quint16 RepNameUnits = 16;
} // namespace

WDevPortRepPar::WDevPortRepPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.7, 0.3});
    const int w = portColumn1(grid);
    nameEdit = newPortNameEdit(grid, w, 15);
    workBox = newPortCombo(grid, w, {{0, tr("Конечный")}, {1, tr("Транзитный")}});
    audioBox = newPortCombo(grid, w, {{0, tr("Дуплекс")}, {1, tr("Симплекс")}});
    // The number in each pair is the code kept in the block, so renumbering an item changes the
    // meaning of configurations already saved.
    detectorBox = newPortCombo(grid, w,
                               {{0, QStringLiteral("OFF")}, {1, QStringLiteral("CSQ")}, {2, QStringLiteral("VOX")},
                                {3, QStringLiteral("CSQ | VOX")}, {4, QStringLiteral("CSQ & VOX")}});
    timerBox = new QSpinBox(grid);
    timerBox->setFixedSize(w, 20);
    // The spin box clamps what load hands it: a stored 5000 shows as 3600, and the next store
    // writes 3600. The upper end also fits the 16-bit field.
    timerBox->setRange(0, 3600);
    addRow(grid, tr("Название ретранслятора"), nameEdit);
    addRow(grid, tr("Режим работы"), workBox);
    addRow(grid, tr("Режим аудио и PTT/CSQ сигналов"), audioBox);
    addRow(grid, tr("Управление детектором сигнала") + ":", detectorBox);
    // РТТ in Cyrillic letters.
    addRow(grid, tr("Таймер отключения РТТ, 0..3600 сек."), timerBox);
    addSection(grid);
    setObjectName(tr("Параметры"));
}

void WDevPortRepPar::load(const quint8 *block)
{
    loadPortName(nameEdit, block + RepNameAt, RepNameUnits);
    // Bit 0 is the work mode, bit 1 the audio mode and bits 2-9 the detector. A word of 0x0007
    // therefore reads as 1, 1 and 1.
    const quint16 word = loadLe16(block);
    workBox->setCurrentValue(word & 0x01);
    audioBox->setCurrentValue((word >> 1) & 0x01);
    detectorBox->setCurrentValue((word >> 2) & 0xFF);
    timerBox->setValue(loadLe16(block + RepTimerAt));
}

bool WDevPortRepPar::store(quint8 *block)
{
    // No widget shows the model number and load skips it; it is written anew with each store.
    storeRadioModelNumber(block + RepModelNumberAt);
    storePortName(nameEdit, block + RepNameAt, RepNameUnits);
    // Clears just the ten bits this page owns, so bits 10-15 survive. Work mode 1, audio mode 0
    // and detector 4 then add up to 0x0011.
    quint16 word = loadLe16(block) & ~quint16(0x03FF);
    word |= quint16(workBox->currentValue() & 0x01);
    word |= quint16((audioBox->currentValue() & 0x01) << 1);
    word |= quint16((detectorBox->currentValue() & 0xFF) << 2);
    storeLe16(block, word);
    storeLe16(block + RepTimerAt, quint16(timerBox->value()));
    return true;
}

void WDevPortRepPar::setDefault()
{
    nameEdit->setText(tr("Ретраслятор") + QStringLiteral(" 1"));
    workBox->setCurrentValue(0);
    audioBox->setCurrentValue(1);
    detectorBox->setCurrentValue(1);
    timerBox->setValue(300);
}

WDevPortAudPar::WDevPortAudPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.7, 0.3});
    const int w = portColumn1(grid);
    nameEdit = newPortNameEdit(grid, w, 15);
    detectorBox = newPortCombo(grid, w, {{0, QStringLiteral("OFF")}, {1, QStringLiteral("VOX")}});
    addRow(grid, tr("Название аудио порта") + ":", nameEdit);
    addRow(grid, tr("Управление детектором сигнала") + ":", detectorBox);
    addSection(grid);
    setObjectName(tr("Параметры"));
}

void WDevPortAudPar::load(const quint8 *block)
{
    loadPortName(nameEdit, block + AudNameAt, RepNameUnits);
    detectorBox->setCurrentValue(block[0]);
}

bool WDevPortAudPar::store(quint8 *block)
{
    storeRadioModelNumber(block + AudModelNumberAt);
    storePortName(nameEdit, block + AudNameAt, RepNameUnits);
    // The detector takes the whole of byte 0 here, not a bit field as in the repeater block; byte
    // 1 is not written by this line.
    block[0] = quint8(detectorBox->currentValue());
    return true;
}

void WDevPortAudPar::setDefault()
{
    nameEdit->setText(tr("АУДИО ТРАНЗИТ"));
    detectorBox->setCurrentValue(0);
}
