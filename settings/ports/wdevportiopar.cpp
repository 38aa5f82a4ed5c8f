/*
 * Edits the audio mode, the signal detector and the call emulation of a radio IO port. The first
 * two share the block's first word, and the IDs are stored as three bytes with the highest first,
 * unlike the little-endian words around them. The access level decides only whether the call boxes
 * get rows in the grid: they exist, are loaded and are stored at each level. The call type enables
 * or disables the ID and timer boxes, without changing their values.
 */
#include "settings/ports/wdevportiopar.h"

#include "settings/common/mycombobox.h"
#include "source/accessmode.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portname.h"
#include "settings/ports/portwidgets.h"

#include <QSpinBox>

namespace {
// Radio IO block offsets.
constexpr int IoModelNumberAt = 554;
constexpr int IoCallAt = 566;
constexpr int IoOwnIdAt = 568;
constexpr int IoPeerIdAt = 582;
constexpr int IoGroupIdAt = 596;
constexpr int IoCallTimerAt = 600;
// The largest value that fits the three ID bytes, 2^24 - 1.
constexpr int IoMaxId = 16777215;

// Writes a seven-byte record: a leading 1, the ID length 3, the ID and two zero bytes. ID 70000 is
// 0x011170 and gives 1, 3, 0x01, 0x11, 0x70, 0, 0.
void storeAddress(quint8 *rec, quint32 id)
{
    rec[0] = 1;
    rec[1] = 3;
    rec[2] = quint8(id >> 16);
    rec[3] = quint8(id >> 8);
    rec[4] = quint8(id);
    rec[5] = 0;
    rec[6] = 0;
}
} // namespace

// Each byte shifts the value so far up by eight bits: 0x01, 0x02 with length 2 gives 258. Length 0
// gives 0.
quint32 portIdValue(const quint8 *id, quint8 len)
{
    quint32 v = 0;
    for (int i = 0; i < qMin<int>(len, 3); ++i)
        v = v << 8 | id[i];
    return v;
}

WDevPortIoPar::WDevPortIoPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.7, 0.3});
    const int w = portColumn1(grid);
    audioBox = newPortCombo(grid, w, {{0, tr("Симплекс")}, {1, tr("Дуплекс")}});
    detectorBox = newPortCombo(grid, w,
                               {{0, QStringLiteral("OFF")}, {1, QStringLiteral("CSQ")}, {2, QStringLiteral("VOX")},
                                {3, QStringLiteral("CSQ | VOX")}, {4, QStringLiteral("CSQ & VOX")}});
    addRow(grid, tr("Режим аудио и PTT/CSQ сигналов") + ":", audioBox);
    addRow(grid, tr("Управление детектором сигнала") + ":", detectorBox);

    const bool service = level == ModeService;
    // Without rows in the grid the page itself owns the boxes, so they still live as long as the
    // page does.
    QWidget *owner = service ? grid : this;
    callBox = newPortCombo(owner, w, {{0, QStringLiteral("Off")}, {4, QStringLiteral("Private")},
                                      {6, QStringLiteral("Group")}});
    // Pointers to the members let one loop create the four boxes and assign them; the members hold
    // nothing usable before it.
    QSpinBox **spins[] = {&ownIdBox, &peerIdBox, &groupIdBox, &callTimerBox};
    for (QSpinBox **s : spins) {
        *s = new QSpinBox(owner);
        (*s)->setFixedSize(w, 20);
        (*s)->setAlignment(Qt::AlignRight);
        (*s)->setRange(0, IoMaxId);
    }
    // Replaces the ID range set in the loop, so a stored timer of 0 loads as 1 and one above 100
    // as 100.
    callTimerBox->setRange(1, 100);
    if (service) {
        addRow(grid, tr("Эмуляция вызовов") + QStringLiteral(" SMART PTT:"), callBox);
        const QString range = QStringLiteral(" [0..16777215]:");
        addRow(grid, tr("ID радиостанции") + range, ownIdBox);
        addRow(grid, tr("ID радиостанции абонента") + range, peerIdBox);
        addRow(grid, tr("ID группы") + range, groupIdBox);
        addRow(grid, tr("Таймер завершения вызова") + QStringLiteral(" [1..100] ") + tr("сек.") + ":", callTimerBox);
        connect(callBox, QOverload<int>::of(&MyComboBox::currentIndexChanged), this, &WDevPortIoPar::chgXcmpCallCtrlType);
    } else {
        callBox->hide();
        for (QSpinBox **s : spins)
            (*s)->hide();
    }
    addSection(grid);
    setObjectName(tr("Параметры"));
}

void WDevPortIoPar::chgXcmpCallCtrlType(int index)
{
    const QVariant data = callBox->itemData(index);
    // With no entry selected the data is invalid, which counts as off.
    const bool on = data.isValid() && data.toInt() != 0;
    for (QSpinBox *s : {ownIdBox, peerIdBox, groupIdBox, callTimerBox})
        s->setEnabled(on);
}

void WDevPortIoPar::load(const quint8 *block)
{
    const quint16 word = loadLe16(block);
    audioBox->setCurrentValue(word & 0x01);
    detectorBox->setCurrentValue((word >> 1) & 0xFF);
    callBox->setCurrentValue(loadLe16(block + IoCallAt));
    // An own or peer ID record has its length in the second byte and the ID from the third; the
    // group record starts with the length and has no leading byte.
    ownIdBox->setValue(int(portIdValue(block + IoOwnIdAt + 2, block[IoOwnIdAt + 1])));
    peerIdBox->setValue(int(portIdValue(block + IoPeerIdAt + 2, block[IoPeerIdAt + 1])));
    groupIdBox->setValue(int(portIdValue(block + IoGroupIdAt + 1, block[IoGroupIdAt])));
    callTimerBox->setValue(loadLe16(block + IoCallTimerAt));
    // Needed because an unchanged selection emits no signal, and below the service mode the signal
    // isn't connected at all.
    chgXcmpCallCtrlType(callBox->currentIndex());
}

bool WDevPortIoPar::store(quint8 *block)
{
    storeRadioModelNumber(block + IoModelNumberAt);
    // Bit 0 has to be in the block before the word is read back below; a word read earlier would
    // restore the old audio mode.
    block[0] = quint8((block[0] & ~0x01) | (audioBox->currentValue() & 0x01));
    // The detector takes bits 1-8, and bits 9-15 are kept. Duplex with detector 3 gives 0x0007 in
    // the low nine bits.
    quint16 word = loadLe16(block) & ~quint16(0x01FE);
    word |= quint16((detectorBox->currentValue() & 0xFF) << 1);
    storeLe16(block, word);
    // The boxes are read even when disabled or hidden, so IDs and timer keep their values while
    // the call type is off.
    storeLe16(block + IoCallAt, quint16(callBox->currentValue()));
    storeAddress(block + IoOwnIdAt, quint32(ownIdBox->value()));
    storeAddress(block + IoPeerIdAt, quint32(peerIdBox->value()));
    const quint32 group = quint32(groupIdBox->value());
    block[IoGroupIdAt] = 3;
    block[IoGroupIdAt + 1] = quint8(group >> 16);
    block[IoGroupIdAt + 2] = quint8(group >> 8);
    block[IoGroupIdAt + 3] = quint8(group);
    storeLe16(block + IoCallTimerAt, quint16(callTimerBox->value()));
    return true;
}

void WDevPortIoPar::setDefault()
{
    audioBox->setCurrentValue(1);
    detectorBox->setCurrentValue(3);
    callBox->setCurrentValue(0);
    ownIdBox->setValue(1);
    peerIdBox->setValue(2);
    groupIdBox->setValue(1);
    callTimerBox->setValue(5);
    chgXcmpCallCtrlType(callBox->currentIndex());
}

void WDevPortIoPar::setModel(int model)
{
    Q_UNUSED(model);
    setDefault();
}
