/*
 * Edits the settings of a control panel port and rebuilds the list of panel buttons whenever the
 * panel model changes. The operator rows and the panel model share the block's first word, while
 * brightness, backlight and the buttons have a byte each. The grid around the button boxes is
 * thrown away and made anew, but the boxes move from grid to grid. A rebuild resets them, so
 * button values have to be set after the panel model.
 */
#include "settings/ports/wdevportgmppar.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

#include <QGridLayout>
#include <QSpinBox>

namespace {
// GM panel block offsets.
constexpr int GmpBrightnessAt = 2;
constexpr int GmpBacklightAt = 3;
// Eight bytes, one per button, take offsets 4-11 and end right before the model number.
constexpr int GmpButtonsAt = 4;
constexpr int GmpModelNumberAt = 12;
constexpr int GmpNameAt = 24;
constexpr int GmpButtonStandard = 8;

QString bold(const char *name)
{
    return QStringLiteral(" <b><bold>") + QLatin1String(name) + QStringLiteral("</b>");
}
} // namespace

WDevPortGmpPar::WDevPortGmpPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *form = createGrid({0.7, 0.3});
    const int w = portColumn1(form);
    rows.build(form);
    panelBox = newPortCombo(form, w,
                            {{0, QStringLiteral("GM140/340/640")}, {1, QStringLiteral("GM160/360/660")},
                             {2, QStringLiteral("GM380/1280")}});
    brightnessBox = new QSpinBox(form);
    backlightBox = new QSpinBox(form);
    for (QSpinBox *b : {brightnessBox, backlightBox}) {
        b->setFixedSize(w, 20);
        b->setRange(0, 100);
    }
    addRow(form, tr("Модель панели управления"), panelBox);
    addRow(form, tr("Уровень яркости дисплея") + QStringLiteral(", 0..100"), brightnessBox);
    addRow(form, tr("Уровень подсветки клавиатуры") + QStringLiteral(", 0..100"), backlightBox);
    insertSection(0, form);

    // The code of a connection is its number less one: "IP 1" is 0 and "IP 8" is 7, which leaves 8
    // for the standard function.
    QList<PortChoice> targets = {{GmpButtonStandard, tr("Стандартно")}};
    for (int n = 1; n <= 8; ++n)
        targets.append({n - 1, QStringLiteral("IP ") + QString::number(n) + QStringLiteral(" ") + tr("соединение")});
    for (MyComboBox *&b : buttonBox) {
        b = newPortCombo(this, w, targets);
        b->hide();
    }
    connect(panelBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortGmpPar::slPanel);
    setObjectName(tr("Параметры"));
}

// Replaces the button grid by one for the panel at this index. Index -1 carries no data, reads as
// 0 and gives the first panel.
void WDevPortGmpPar::slPanel(int index)
{
    const int panel = panelBox->itemData(index).toInt();
    if (buttonGrid) {
        removeSection(buttonGrid);
        QLayout *g = buttonGrid->layout();
        // Deleting a layout item leaves its widget alive; the labels go later, together with the
        // grid that owns them.
        while (QLayoutItem *item = g->takeAt(0))
            delete item;
        // The boxes must leave the grid before it is deleted, because a widget deletes its
        // children with it.
        for (MyComboBox *b : buttonBox) {
            b->setParent(this);
            b->setCurrentValue(GmpButtonStandard);
            b->hide();
        }
        delete buttonGrid;
        buttonGrid = nullptr;
    }
    if (panel >= 0 && panel <= 2) {
        static const char *const small[] = {"P1", "P2", "1", "2", "3", "4"};
        static const char *const large[] = {"P1", "P2", "P3", "P4", "&times;", "&lt;", "&radic;", "&gt;"};
        static const char *const titles[] = {QT_TR_NOOP("Назначение кнопок панели GM140/340/640"),
                                             QT_TR_NOOP("Назначение кнопок панели GM160/360/660"),
                                             QT_TR_NOOP("Назначение кнопок панели GM380/1280")};
        buttonGrid = createGrid({0.7, 0.3});
        addTitle(buttonGrid, QStringLiteral("<b><bold>") + tr(titles[panel]) + QStringLiteral("</b>"));
        // The first panel has six names in its table, the other two have eight; a higher count
        // would read past the end of the short table.
        const int count = panel == 0 ? 6 : 8;
        for (int i = 0; i < count; ++i) {
            buttonBox[i]->setParent(buttonGrid);
            addRow(buttonGrid, tr("Кнопка") + bold(panel == 0 ? small[i] : large[i]), buttonBox[i]);
            // Changing the parent hides a widget, so each box in use has to be shown again.
            buttonBox[i]->show();
        }
        insertSection(1, buttonGrid);
    }
    adjustSize();
    setMinimumSize(sizeHint());
    emit sgAdjSize();
}

void WDevPortGmpPar::load(const quint8 *block)
{
    const quint16 word = loadLe16(block);
    rows.load(block + GmpNameAt, word);
    panelBox->setCurrentValue((word >> 12) & 0x03);
    // The spin boxes stop at 100, so a stored byte of 200 is shown as 100 and the next save writes
    // 100.
    brightnessBox->setValue(block[GmpBrightnessAt]);
    backlightBox->setValue(block[GmpBacklightAt]);
    // Setting an unchanged panel emits no signal, so the grid is built here explicitly. It has to
    // happen before the button bytes are read in, since a rebuild puts the boxes back to standard.
    slPanel(panelBox->currentIndex());
    for (int i = 0; i < 8; ++i)
        buttonBox[i]->setCurrentValue(block[GmpButtonsAt + i]);
}

bool WDevPortGmpPar::store(quint8 *block)
{
    storeRadioModelNumber(block + GmpModelNumberAt);
    quint16 word = rows.store(block + GmpNameAt);
    // The panel model goes into bits 12-13, on top of the bits returned by the operator rows:
    // panel 2 adds 0x2000.
    word |= quint16((panelBox->currentValue() & 0x03) << 12);
    storeLe16(block, word);
    block[GmpBrightnessAt] = quint8(brightnessBox->value());
    block[GmpBacklightAt] = quint8(backlightBox->value());
    // All eight boxes are written, including the two that a six-button panel doesn't show.
    for (int i = 0; i < 8; ++i)
        block[GmpButtonsAt + i] = quint8(buttonBox[i]->currentValue());
    return true;
}

void WDevPortGmpPar::setDefault()
{
    rows.setDefault();
    panelBox->setCurrentValue(0);
    brightnessBox->setValue(64);
    backlightBox->setValue(50);
    slPanel(panelBox->currentIndex());
    for (MyComboBox *b : buttonBox)
        b->setCurrentValue(GmpButtonStandard);
}

void WDevPortGmpPar::setModel(int model)
{
    Q_UNUSED(model);
    setDefault();
}
