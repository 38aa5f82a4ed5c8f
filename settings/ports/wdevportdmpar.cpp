/*
 * Edits two settings packed into the low nine bits of the DM block's first word: bit 0 is the PTT
 * control and bits 1-8 are the detector code. Loading unpacks them into two combo boxes and
 * storing packs them back. The pins page of the same port is handed the same block start, so the
 * rest of the word must survive a store made here.
 */
#include "settings/ports/wdevportdmpar.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portwidgets.h"

WDevPortDmPar::WDevPortDmPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.63, 0.37});
    const int w = portColumn1(grid);
    pttBox = newPortCombo(grid, w, {{0, tr("Дискретный выход")}, {1, tr("Usb интерфейс")}});
    detectorBox = newPortCombo(grid, w,
                               {{0, QStringLiteral("OFF")}, {1, QStringLiteral("USB Speaker")},
                                {2, QStringLiteral("USB Call")}, {3, QStringLiteral("CSQ")},
                                {4, QStringLiteral("VOX")}, {5, QStringLiteral("CSQ | VOX")},
                                {6, QStringLiteral("CSQ & VOX")}, {7, QStringLiteral("Speaker | VOX")},
                                {8, QStringLiteral("Speaker & VOX")}, {9, QStringLiteral("Speaker | CSQ")},
                                {10, QStringLiteral("Speaker & CSQ")}, {11, QStringLiteral("Call | VOX")},
                                {12, QStringLiteral("Call & VOX")}});
    // РТТ in Cyrillic letters.
    addRow(grid, tr("Режим управления") + QStringLiteral(" РТТ:"), pttBox);
    addRow(grid, tr("Управление детектором сигнала") + ":", detectorBox);
    addSection(grid);
    setObjectName(tr("Параметры"));
}

void WDevPortDmPar::load(const quint8 *block)
{
    const quint16 word = loadLe16(block);
    pttBox->setCurrentValue(word & 0x01);
    detectorBox->setCurrentValue((word >> 1) & 0xFF);
}

bool WDevPortDmPar::store(quint8 *block)
{
    // Only bits 0-8 are cleared before the new values go in. A word of 0xFE00 with PTT 1 and
    // detector 7 becomes 0xFE0F, that is 0xFE00 | 0x0001 | 0x000E.
    quint16 word = loadLe16(block) & ~quint16(0x01FF);
    word |= quint16(pttBox->currentValue() & 0x01);
    word |= quint16((detectorBox->currentValue() & 0xFF) << 1);
    storeLe16(block, word);
    return true;
}

void WDevPortDmPar::setDefault()
{
    pttBox->setCurrentValue(0);
    detectorBox->setCurrentValue(7);
}

void WDevPortDmPar::setModel(int model)
{
    // The defaults are the same for each model, so a model change discards what was loaded or
    // chosen here.
    Q_UNUSED(model);
    setDefault();
}
