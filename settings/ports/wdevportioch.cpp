/*
 * Edits sixteen fixed-size channel names that lie one after another in the block. The radio model
 * picks how many boxes are enabled and is applied through the defaults, which also overwrite all
 * names. Loading changes only the texts, so the model has to be set before the record's names are
 * loaded.
 */
#include "settings/ports/wdevportioch.h"

#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int ChNamesAt = 18;
// A name takes 15 units of two bytes, and name k starts at 18 + 30 * k, so name 2 is at 78. The
// box accepts 14 characters, one fewer than the field has units.
constexpr int ChNameBytes = 30;
constexpr quint16 ChNameUnits = 15;
constexpr int ChNameChars = 14;
} // namespace

WDevPortIoCh::WDevPortIoCh(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.1, 0.4, 0.1, 0.4});
    const int w = int(columnWidth(grid, 1));
    const QString head = tr("Название") + QStringLiteral(", ") + QString::number(ChNameChars) + QStringLiteral(" ")
                         + tr("символов");
    addAt(grid, 0, new QLabel(QStringLiteral("№"), grid), Qt::AlignCenter);
    addAt(grid, 1, new QLabel(head, grid), Qt::AlignCenter);
    addAt(grid, 2, new QLabel(QStringLiteral("№"), grid), Qt::AlignCenter);
    addAt(grid, 3, new QLabel(head, grid), Qt::AlignCenter);
    for (int k = 0; k < 16; ++k) {
        nameEdit[k] = newPortNameEdit(grid, w, ChNameChars);
        nameEdit[k]->setText(tr("Канал") + QStringLiteral(" ") + QString::number(k + 1));
        // Even channels use columns 0 and 1, odd ones columns 2 and 3.
        addAt(grid, (k % 2) * 2, new QLabel(QString::number(k), grid), Qt::AlignCenter);
        addAt(grid, (k % 2) * 2 + 1, nameEdit[k], Qt::AlignCenter);
    }
    addSection(grid);
    setObjectName(tr("Каналы"));
}

void WDevPortIoCh::load(const quint8 *block)
{
    for (int k = 0; k < 16; ++k)
        loadPortName(nameEdit[k], block + ChNamesAt + ChNameBytes * k, ChNameUnits);
}

bool WDevPortIoCh::store(quint8 *block)
{
    for (int k = 0; k < 16; ++k)
        storePortName(nameEdit[k], block + ChNamesAt + ChNameBytes * k, ChNameUnits);
    return true;
}

void WDevPortIoCh::setDefault()
{
    const QString channel = tr("Канал");
    // All boxes are disabled first; otherwise a change from 16 to 8 channels would leave the upper
    // eight enabled.
    for (QLineEdit *e : nameEdit) {
        e->setEnabled(false);
        e->setText(QStringLiteral("Ch--: ") + tr("Канал --"));
    }
    // The radios "MOTOROLA CM" and "MOTOROLA DM1400/1600" have 8 channels.
    const int count = (modelCode == 1 || modelCode == 4) ? 8 : 16;
    for (int k = 0; k < count; ++k) {
        nameEdit[k]->setEnabled(true);
        // Number 0 stands for the last channel: with 8 channels box 0 reads "Ch0: Канал 8" and box
        // 1 "Ch1: Канал 1". The longest default, "Ch15: Канал 15", is exactly 14 characters.
        const int shown = k == 0 ? count : k;
        nameEdit[k]->setText(QStringLiteral("Ch") + QString::number(k) + QStringLiteral(": ") + channel
                             + QStringLiteral(" ") + QString::number(shown));
    }
}

void WDevPortIoCh::setModel(int model)
{
    modelCode = model & 0xFF;
    setDefault();
}
