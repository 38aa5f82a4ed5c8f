/*
 * Edits two fields of a decoder's raw record, the buffer mode in bit 0 of the flags and the buffer
 * length in milliseconds. load and save carry them between the record and the widgets.
 */
#include "settings/audio/wdevdecoder.h"

#include "device/tdevcfg.h"
#include "settings/common/mycombobox.h"
#include "source/accessmode.h"
#include "source/audio/encodervalues.h"

#include <QIcon>
#include <QSpinBox>

WDevDecoder::WDevDecoder(QWidget *parent, int winId, TLinkPort *link, TDecoderCfg *dec, int mode)
    : WDevCodecWin(parent, winId, link, mode), decoder(dec)
{
    setWindowIcon(QIcon(":/images/decoder.png"));
    QWidget *grid = createGrid({0.65, 0.35});
    const int field = int((contentsRect().width() - 10) * 0.35);
    modeCombo = new MyComboBox(grid);
    modeCombo->setFixedSize(field, 20);
    modeCombo->addItem(tr("Фиксированный"), 0);
    modeCombo->addItem(tr("Адаптивный"), 1);
    addGridRow(grid, tr("Управление длительностью буфера") + ":", modeCombo);
    length = new QSpinBox(grid);
    length->setFixedSize(field / 2, 20);
    length->setRange(20, 500);
    // The step guides only the arrows: a typed 50 is accepted, and save stores it as it is.
    length->setSingleStep(20);
    addGridRow(grid, tr("Длительность буфера") + ", 20..500 " + tr("мс") + ":", length);
    addFixedWidget(grid);
    addButtonRow(mode == ModeService);
    slDefault();
    finishConstruction();
}

void WDevDecoder::slDefault()
{
    modeCombo->setCurrentValue(0);
    length->setValue(60);
}

void WDevDecoder::load(TDecoderCfg *d)
{
    modeCombo->setCurrentValue(Encoder::field(d->raw, Encoder::DecFlags) & 1);
    // A stored length of 0 becomes 20 in the record itself, which is why load takes it non-const.
    // Other values outside the range are only shown clamped: 600 appears as 500.
    if (Encoder::field(d->raw, Encoder::DecLength) == 0)
        Encoder::setField(d->raw, Encoder::DecLength, 20);
    length->setValue(Encoder::field(d->raw, Encoder::DecLength));
}

void WDevDecoder::save(TDecoderCfg *d) const
{
    // The mask passes on the same single bit that load reads.
    Encoder::setField(d->raw, Encoder::DecFlags, quint16(modeCombo->currentValue() & 1));
    Encoder::setField(d->raw, Encoder::DecLength, quint16(length->value()));
}
