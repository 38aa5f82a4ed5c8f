/*
 * Edits the operator settings of a microphone terminal port and, if joint work of operators is
 * allowed, three audio merging options. The options form a section of their own that is put into
 * the page or taken out as the joint setting changes. The section is never destroyed, so its boxes
 * keep their values while out of sight and are loaded and stored regardless.
 */
#include "settings/ports/wdevportmicpar.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

namespace {
// Microphone terminal block offsets.
constexpr int MicMergeAt = 2;
constexpr int MicModelNumberAt = 20;
constexpr int MicNameAt = 32;
} // namespace

WDevPortMicPar::WDevPortMicPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *form = createGrid({0.7, 0.3});
    rows.build(form);
    jointBox = newPortCombo(form, portColumn1(form), {{0, tr("Запрещена")}, {1, tr("Разрешена")}});
    addRow(form, tr("Совместная работа операторов"), jointBox);
    insertSection(0, form);

    mergeSection = createGrid({0.7, 0.3});
    const int w = portColumn1(mergeSection);
    const QList<PortChoice> allow = {{0, tr("Запрещено")}, {1, tr("Разрешено")}};
    mergeInBox = newPortCombo(mergeSection, w, allow);
    mergeOutBox = newPortCombo(mergeSection, w, allow);
    loopBox = newPortCombo(mergeSection, w, allow);
    addRow(mergeSection, tr("Объединение аудио входов"), mergeInBox);
    addRow(mergeSection, tr("Объединение аудио выходов"), mergeOutBox);
    addRow(mergeSection, tr("Соединение аудио вход-выход"), loopBox);
    // The section stays out of the page until joint work is switched on.
    mergeSection->hide();

    connect(jointBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortMicPar::chgExtCtrl);
    setObjectName(tr("Параметры"));
}

// Taking the section out before a possible insert keeps repeated calls from inserting it twice, as
// happens when the signal and the explicit call in loading both run.
void WDevPortMicPar::chgExtCtrl(int index)
{
    const bool joint = jointBox->itemData(index).toInt() != 0;
    removeSection(mergeSection);
    if (joint)
        insertSection(1, mergeSection);
    mergeSection->setEnabled(joint);
}

void WDevPortMicPar::load(const quint8 *block)
{
    const quint16 word = loadLe16(block);
    rows.load(block + MicNameAt, word);
    jointBox->setCurrentValue((word >> 12) & 0x01);
    const quint16 merge = loadLe16(block + MicMergeAt);
    mergeInBox->setCurrentValue(merge & 0x01);
    mergeOutBox->setCurrentValue((merge >> 1) & 0x01);
    loopBox->setCurrentValue((merge >> 2) & 0x01);
    // The explicit call covers a joint value equal to the one already shown, for which no signal
    // comes.
    chgExtCtrl(jointBox->currentIndex());
}

bool WDevPortMicPar::store(quint8 *block)
{
    // The page has no box for the radio model number; its field is filled at each save.
    storeRadioModelNumber(block + MicModelNumberAt);
    quint16 word = rows.store(block + MicNameAt);
    // The joint setting is bit 12, added to the bits that the operator rows return.
    word |= quint16((jointBox->currentValue() & 0x01) << 12);
    storeLe16(block, word);
    // The merge word is built from zero: inputs are bit 0, outputs bit 1 and the loop bit 2. The
    // defaults 1, 1, 0 give 0x0003.
    quint16 merge = quint16(mergeInBox->currentValue() & 0x01);
    merge |= quint16((mergeOutBox->currentValue() & 0x01) << 1);
    merge |= quint16((loopBox->currentValue() & 0x01) << 2);
    storeLe16(block + MicMergeAt, merge);
    return true;
}

void WDevPortMicPar::setDefault()
{
    rows.setDefault();
    jointBox->setCurrentValue(0);
    mergeInBox->setCurrentValue(1);
    mergeOutBox->setCurrentValue(1);
    loopBox->setCurrentValue(0);
    chgExtCtrl(jointBox->currentIndex());
}

void WDevPortMicPar::setModel(int model)
{
    Q_UNUSED(model);
    setDefault();
}
