/*
 * Edits an encoder record together with its VOX record. Signals keep dependent limits in step: the
 * coding mode sets the longest packet, and the two VOX levels bound each other. slDefault and load
 * therefore set values in a fixed order, first what decides a limit, then what the limit applies
 * to. save turns the shown values back into the record's units, such as counts of 20 ms.
 */
#include "settings/audio/wdevencoder.h"

#include "app/textroom.h"
#include "device/tdevcfg.h"
#include "settings/common/mycombobox.h"
#include "source/accessmode.h"
#include "source/audio/encodervalues.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>

namespace {
// An index of -1 has no data and reads as 0, which slVox takes as off.
int comboValue(const QComboBox *c, int index)
{
    return c->itemData(index).toInt();
}

QSpinBox *encoderSpin(QWidget *parent, int min, int max, int step, int width)
{
    QSpinBox *s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setFixedSize(width / 2, 20);
    return s;
}
} // namespace

WDevEncoder::WDevEncoder(QWidget *parent, int winId, TLinkPort *link, TEncoderCfg *enc, TEncoderVoxCfg *voxCfg, int mode)
    : WDevCodecWin(parent, winId, link, mode), encoder(enc), vox(voxCfg)
{
    setWindowIcon(QIcon(":/images/encoder.png"));
    QWidget *grid = createGrid({0.65, 0.35});
    const int field = int((contentsRect().width() - 10) * 0.35);
    const bool service = mode == ModeService;

    modeCombo = new MyComboBox(grid);
    modeCombo->setFixedSize(field, 20);
    modeCombo->addItem(tr("Отключено"), 0);
    modeCombo->addItem("A-Law 64 " + tr("кбит/с"), 11);
    modeCombo->addItem("Mu-Law 64 " + tr("кбит/с"), 12);
    modeCombo->addItem("128 " + tr("кбит/с"), 10);
    addGridRow(grid, tr("Режим кодирования") + ":", modeCombo);
    // The range is 0..0 until slRate raises the maximum for the chosen mode.
    packet = encoderSpin(grid, 0, 0, 20, field);
    addGridRow(grid, tr("Длительность аудио пакета") + ", " + tr("мс") + ":", packet);

    QWidget *flagRow = new QWidget(grid);
    QGridLayout *fl = new QGridLayout(flagRow);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setHorizontalSpacing(textGap(flagRow));
    const char *names[3] = {"VAD", "VBR", "ANC"};
    for (int i = 0; i < 3; ++i) {
        fl->addWidget(new QLabel(QString::fromLatin1(names[i]), flagRow), 0, i, Qt::AlignCenter);
        flags[i] = new QCheckBox(flagRow);
        fl->addWidget(flags[i], 1, i, Qt::AlignCenter);
    }
    vadGain = encoderSpin(grid, 1, 255, 1, field);
    ancGain = encoderSpin(grid, 1, 255, 1, field);
    if (service) {
        addGridRow(grid, tr("Управление работой") + ":", flagRow);
        addGridRow(grid, tr("Детектор (VAD), усиление") + " 1..255:", vadGain);
        addGridRow(grid, tr("Детектор шума (ANC), усиление") + " 1..255:", ancGain);
    } else {
        // They keep the loaded values, so a save writes back what was loaded.
        flagRow->hide();
        // These boxes have no grid cell here; left visible, they would be drawn over the grid's
        // top left corner.
        vadGain->hide();
        ancGain->hide();
    }
    QFrame *line = new QFrame(grid);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    QGridLayout *g = static_cast<QGridLayout *>(grid->layout());
    // The cast is unchecked, so createGrid has to give its widget a QGridLayout. rowCount() names
    // the first row below those in use.
    g->addWidget(line, g->rowCount(), 0, 1, 2);

    voxCombo = new MyComboBox(grid);
    voxCombo->setFixedSize(field, 20);
    voxCombo->addItem(tr("Отключён"), 0);
    voxCombo->addItem(tr("Включён"), 1);
    addGridRow(grid, tr("Детектор уровня сигнала") + ", VOX:", voxCombo);
    onLevel = encoderSpin(grid, 1, 1000, 1, field);
    addGridRow(grid, tr("Уровень включения") + " 1..1000 mV:", onLevel);
    onTime = encoderSpin(grid, 20, 1000, 20, field);
    addGridRow(grid, tr("Время включения") + " 20..1000 ms:", onTime);
    // The maximum of 1 is only a start; slOnLvl raises it once the on level is set.
    offLevel = encoderSpin(grid, 1, 1, 1, field);
    addGridRow(grid, tr("Уровень выключения") + " 1..1000 mV:", offLevel);
    offTime = encoderSpin(grid, 20, 1000, 20, field);
    addGridRow(grid, tr("Время выключения") + " 20..1000 ms:", offTime);
    addFixedWidget(grid);
    addButtonRow(service);

    // activated comes only from the user's choice, so code that selects an item must call slVox or
    // slRate itself. valueChanged also comes from setValue, so the level limits follow changes
    // made by code.
    connect(voxCombo, QOverload<int>::of(&MyComboBox::activated), this, &WDevEncoder::slVox);
    connect(onLevel, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevEncoder::slOnLvl);
    connect(offLevel, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevEncoder::slOffLvl);
    connect(modeCombo, QOverload<int>::of(&MyComboBox::activated), this, &WDevEncoder::slRate);
    slDefault();
    finishConstruction();
}

void WDevEncoder::setPortMode(quint16 word)
{
    portMode = word;
}

void WDevEncoder::slRate(int index)
{
    // packetMax counts steps of 20 ms: a result of 3 makes the maximum 60, and a packet of 100 ms
    // drops to 60. A result of 0 forces the packet to 0.
    const int n = Encoder::packetMax(comboValue(modeCombo, index));
    if (n == 0) {
        packet->setMaximum(0);
        return;
    }
    packet->setMaximum(n * 20);
    if (packet->value() / 20 >= n)
        packet->setValue(n * 20);
}

void WDevEncoder::slVox(int index)
{
    const bool on = comboValue(voxCombo, index) != 0;
    // Disabled boxes keep their values, and save still stores them.
    for (QSpinBox *s : {onLevel, onTime, offLevel, offTime})
        s->setEnabled(on);
}

void WDevEncoder::slOnLvl(int value)
{
    // An on level of 20 caps the off level at 19. If the off level stood at 30, it is clamped to
    // 19, and its own signal then sets the on minimum to 20, where the exchange ends. At 1 or 2
    // the cap stays as it was.
    if (value > 2)
        offLevel->setMaximum(value - 1);
}

void WDevEncoder::slOffLvl(int value)
{
    // The mirror of slOnLvl: an off level of 19 keeps the on level at 20 or more. From 998 up the
    // minimum stays as it was.
    if (value < 998)
        onLevel->setMinimum(value + 1);
}

// setValue emits nothing when the value does not change, so the handler is called directly to
// bring the other box's limit up to date.
void WDevEncoder::setOnLevel(int mv)
{
    onLevel->setValue(mv);
    slOnLvl(onLevel->value());
}

void WDevEncoder::setOffLevel(int mv)
{
    // The limit is taken from what the box accepted, not from mv: with the on level at 20, a
    // request for 50 gives 19 and an on minimum of 20.
    offLevel->setValue(mv);
    slOffLvl(offLevel->value());
}

void WDevEncoder::slDefault()
{
    modeCombo->setCurrentValue(12);
    // This must come before the packet is set: under a maximum of 0, the 20 below would be clamped
    // to 0.
    slRate(modeCombo->currentIndex());
    packet->setValue(20);
    for (QCheckBox *b : flags)
        b->setChecked(false);
    vadGain->setValue(126);
    ancGain->setValue(126);
    const Encoder::VoxDefaults d = Encoder::voxDefaults(portMode);
    // The levels' coupling from what was shown before must not bend the
    // defaults: the on level may go down to 1 again.
    onLevel->setMinimum(1);
    // The on level goes first because it caps the off level at 19, the room that the default off
    // level has to fit in.
    setOnLevel(20);
    onTime->setValue(40);
    setOffLevel(d.offLevel);
    offTime->setValue(500);
    voxCombo->setCurrentValue(d.on ? 1 : 0);
    slVox(voxCombo->currentIndex());
}

void WDevEncoder::load(TEncoderCfg *e, TEncoderVoxCfg *v)
{
    const quint16 mode = Encoder::field(e->raw, Encoder::Mode);
    modeCombo->setCurrentValue(mode);
    slRate(modeCombo->currentIndex());
    const int n = Encoder::packetMax(mode);
    // A count above the mode's limit is lowered in the record too, not only on screen: with a
    // limit of 3, a stored 5 becomes 3 and shows as 60 ms.
    if (Encoder::field(e->raw, Encoder::Packet) > n)
        Encoder::setField(e->raw, Encoder::Packet, quint16(n));
    packet->setValue(Encoder::field(e->raw, Encoder::Packet) * 20);
    const quint16 f = Encoder::field(e->raw, Encoder::Flags);
    // Bits 2, 3 and 4 belong to VAD, VBR and ANC in the order of the boxes, so flags of 0x14 check
    // VAD and ANC.
    for (int i = 0; i < 3; ++i)
        flags[i]->setChecked(f & (1 << (i + 2)));
    vadGain->setValue(Encoder::fieldToGain(Encoder::field(e->raw, Encoder::VadGain)));
    ancGain->setValue(Encoder::fieldToGain(Encoder::field(e->raw, Encoder::AncGain)));
    voxCombo->setCurrentValue(Encoder::field(v->raw, Encoder::VoxFlags) & 1);
    slVox(voxCombo->currentIndex());
    // The stored levels, not the coupling left by the defaults, decide.
    onLevel->setMinimum(1);
    offLevel->setMaximum(1000);
    // The on level is set first and wins over a pair that does not fit: 100 mV on and 150 mV off
    // are shown as 100 and 99.
    setOnLevel(Encoder::fieldToLevel(Encoder::field(v->raw, Encoder::OnLevel)));
    // The field counts steps of 20 ms, so 2 shows as 40. A stored 0 shows as 20, the lowest value
    // of the box.
    onTime->setValue(Encoder::field(v->raw, Encoder::OnTime) * 20);
    setOffLevel(Encoder::fieldToLevel(Encoder::field(v->raw, Encoder::OffLevel)));
    offTime->setValue(Encoder::field(v->raw, Encoder::OffTime) * 20);
}

void WDevEncoder::save(TEncoderCfg *e, TEncoderVoxCfg *v) const
{
    Encoder::setField(e->raw, Encoder::Mode, quint16(modeCombo->currentValue()));
    quint16 f = 0;
    // The division drops the remainder: a typed 50 ms is stored as 2 and loads again as 40 ms.
    Encoder::setField(e->raw, Encoder::Packet, quint16(packet->value() / 20));
    for (int i = 0; i < 3; ++i)
        if (flags[i]->isChecked())
            f |= quint16(1 << (i + 2));
    Encoder::setField(e->raw, Encoder::Flags, f);
    Encoder::setField(e->raw, Encoder::VadGain, Encoder::gainToField(vadGain->value()));
    Encoder::setField(e->raw, Encoder::AncGain, Encoder::gainToField(ancGain->value()));
    Encoder::setField(v->raw, Encoder::VoxFlags, quint16(voxCombo->currentValue() & 1));
    Encoder::setField(v->raw, Encoder::OnLevel, Encoder::levelToField(onLevel->value()));
    Encoder::setField(v->raw, Encoder::OnTime, quint16(onTime->value() / 20));
    Encoder::setField(v->raw, Encoder::OffLevel, Encoder::levelToField(offLevel->value()));
    Encoder::setField(v->raw, Encoder::OffTime, quint16(offTime->value() / 20));
}
