/*
 * Edits the input gains through five channels, each a dial holding the stored code and a spin box
 * showing it in dB, plus six check boxes. The two widgets of a channel set each other through
 * chgDial and chgSpin, and chgChk decides which controls are enabled. Each change is also reported
 * by chgTest with its record pair. Defaults and loaded records both go through applyPreset, and
 * values() reads the dials and boxes back for save. The AGC switch leaves as sgAgc for the window
 * to pass on.
 */
#include "settings/audio/wdevcodecinppga.h"

#include "app/textroom.h"

#include "device/tdevcfg.h"

#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

namespace {
// Input 1 level, input 2 level, amplifier gain, AGC target level, AGC maximum gain.
struct PgaChannel
{
    // Limits, step and start value of the spin box, in dB.
    double min, max, step, initial;
    int dialMax, pageStep;
    // Distance in pixels wanted between two dial notches.
    double notch;
    int dialInitial;
    // Set where code 0 is the loudest level, so that the dB value still rises to the right.
    bool inverted;
    int pair;
    const char *low, *high;
};
// Start values of dial and spin box must agree: for the inputs, code 8 times -1.5 is -12 dB. The
// amplifier channels count half decibels, so code 119 is 59.5 dB.
const PgaChannel pgaChannels[5] = {
    {-12, 0, 1.5, -12, 8, 2, 1.5, 8, true, 0, "-12", "0"},
    {-12, 0, 1.5, -12, 8, 2, 1.5, 8, true, 1, "-12", "0"},
    {0, 59.5, 0.5, 0, 119, 8, 2.0, 0, false, 2, "0", "59.5"},
    {-24, -5, 4, -24, 7, 2, 1.0, 7, true, 8, "-24", "-5"},
    {0, 59.5, 0.5, 0, 119, 8, 2.0, 0, false, 3, "0", "59.5"},
};
// Pair fed by each box: input 1 on, differential, input 2 on, amplifier on,
// AGC mode, limiter. The amplifier box writes pair 0 as well.
const int pgaBoxPairs[6] = {0, 0, 1, 2, 8, 4};

QFrame *pgaGroup(QWidget *parent)
{
    QFrame *f = new QFrame(parent);
    f->setFrameStyle(QFrame::Box | QFrame::Raised);
    return f;
}
} // namespace

WDevCodecInpPga::WDevCodecInpPga(QTabWidget *tabs, int level, quint8 port) : WDevCodecInpPage(tabs, level, port)
{
    QWidget *form = new QWidget(this);
    QGridLayout *grid = new QGridLayout(form);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(textGap(form));
    grid->setVerticalSpacing(5);
    for (int c = 0; c < 4; ++c)
        grid->setColumnMinimumWidth(c, width() / 4);

    const QString boxLabels[6] = {tr("Включить"), tr("Дифф. вход"), tr("Включить"),
                                  tr("Включить"), tr("Режим АРУ"), tr("Огранич.")};
    for (int i = 0; i < 6; ++i) {
        boxes[i] = new QCheckBox(form);
        boxes[i]->setFixedSize(20, 20);
    }

    // Inputs 1 and 2: header, boxes at the left, knob at the right.
    for (int in = 0; in < 2; ++in) {
        QFrame *f = pgaGroup(form);
        QGridLayout *g = new QGridLayout(f);
        g->setContentsMargins(2, 2, 2, 2);
        g->setHorizontalSpacing(textGap(f));
        QLabel *title = new QLabel("<b><bold>" + tr("Вход") + (in == 0 ? " 1" : " 2") + "</b>", f);
        title->setTextFormat(Qt::RichText);
        g->addWidget(title, 0, 0, 1, 3);
        // Input 1 owns boxes 0 and 1, input 2 only box 2.
        const int first = in == 0 ? 0 : 2;
        const int count = in == 0 ? 2 : 1;
        for (int k = 0; k < count; ++k) {
            boxes[first + k]->setParent(f);
            g->addWidget(new QLabel(boxLabels[first + k], f), 1 + k, 0, Qt::AlignLeft);
            g->addWidget(boxes[first + k], 1 + k, 1, Qt::AlignLeft);
        }
        g->addWidget(knob(f, in), 1, 2, 3, 1);
        grid->addWidget(f, 0, in * 2, 1, 2);
    }

    QFrame *ampFrame = pgaGroup(form);
    QGridLayout *ga = new QGridLayout(ampFrame);
    ga->setContentsMargins(2, 2, 2, 2);
    ga->setHorizontalSpacing(textGap(ampFrame));
    ga->addWidget(new QLabel(tr("Усилитель"), ampFrame), 0, 0, 1, 2, Qt::AlignCenter);
    for (int k = 3; k < 6; ++k) {
        // The boxes were created on the form and move into the frame that shows them.
        boxes[k]->setParent(ampFrame);
        ga->addWidget(new QLabel(boxLabels[k], ampFrame), k - 2, 0, Qt::AlignLeft);
        ga->addWidget(boxes[k], k - 2, 1, Qt::AlignLeft);
    }
    grid->addWidget(ampFrame, 1, 0, Qt::AlignTop);
    const QString titles[3] = {tr("Усиление"), tr("Уровень вых."), tr("Макс. усиление")};
    const int knobChannels[3] = {2, 3, 4};
    for (int k = 0; k < 3; ++k) {
        QFrame *f = pgaGroup(form);
        QVBoxLayout *v = new QVBoxLayout(f);
        v->setContentsMargins(2, 2, 2, 2);
        v->addWidget(new QLabel(titles[k], f), 0, Qt::AlignCenter);
        v->addWidget(knob(f, knobChannels[k]));
        grid->addWidget(f, 1, k + 1);
    }

    // Dial and spin box drive each other, and the loop ends because setValue sends no signal for
    // an unchanged value. Turning input 1 to code 4 sets the spin box to -6.0, which gives code 4
    // again and stops. Both widgets changed, so the pair is reported twice.
    for (int ch = 0; ch < 5; ++ch) {
        connect(dials[ch], &QDial::valueChanged, this, [this, ch] { chgDial(ch); });
        connect(spins[ch], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, ch] { chgSpin(ch); });
        const int pair = pgaChannels[ch].pair;
        connect(dials[ch], &QDial::valueChanged, this, [this, pair] { chgTest(pair); });
        connect(spins[ch], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, pair] { chgTest(pair); });
        chgDial(ch);
    }
    for (int b = 0; b < 6; ++b) {
        connect(boxes[b], &QCheckBox::toggled, this, [this, b] { chgChk(b); });
        // A pair can have several sources: pair 8 is fed by the AGC mode box and by the target
        // level channel.
        const int pair = pgaBoxPairs[b];
        connect(boxes[b], &QCheckBox::toggled, this, [this, pair] { chgTest(pair); });
        // No toggled signal has been sent for the initial unchecked state, so the enabled states
        // are set here.
        chgChk(b);
    }
    // Storing the amplifier box writes pair 0 too: both pairs go to a trial.
    connect(boxes[3], &QCheckBox::toggled, this, [this] { chgTest(0); });

    // Uses the base class's initial portMode of 8, as the window can hand over its own word only
    // after construction.
    setDefault();
    setObjectName(tr("Вход"));
    placeForm(form);
}

QWidget *WDevCodecInpPga::knob(QWidget *parent, int ch)
{
    const PgaChannel &c = pgaChannels[ch];
    QWidget *w = new QWidget(parent);
    QGridLayout *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    g->setHorizontalSpacing(textGap(w));
    QDoubleSpinBox *s = new QDoubleSpinBox(w);
    s->setFixedSize(50, 22);
    // The range must precede the value: a new spin box covers 0 to 99.99 and would turn -12 into
    // 0.
    s->setRange(c.min, c.max);
    s->setDecimals(1);
    s->setSingleStep(c.step);
    s->setValue(c.initial);
    QDial *d = new QDial(w);
    d->setFixedSize(60, 60);
    d->setRange(0, c.dialMax);
    d->setSingleStep(1);
    d->setPageStep(c.pageStep);
    d->setNotchTarget(c.notch);
    d->setValue(c.dialInitial);
    d->setInvertedAppearance(c.inverted);
    d->setTracking(true);
    d->setNotchesVisible(true);
    g->addWidget(s, 0, 0, Qt::AlignRight);
    g->addWidget(new QLabel(tr("дБ"), w), 0, 1, Qt::AlignLeft);
    g->addWidget(d, 1, 0, 1, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(QString::fromLatin1(c.low), w), 2, 0, Qt::AlignLeft);
    g->addWidget(new QLabel(QString::fromLatin1(c.high), w), 2, 1, Qt::AlignRight);
    spins[ch] = s;
    dials[ch] = d;
    return w;
}

void WDevCodecInpPga::chgDial(int ch)
{
    const int code = dials[ch]->value();
    switch (ch) {
    case 0:
    case 1:
        spins[ch]->setValue(-1.5 * code);
        break;
    case 3:
        // The target levels are not evenly spaced: 19 dB lie between the ends, over 7 dial steps.
        // The arrow step is therefore set again for each code.
        spins[ch]->setSingleStep(Codec::targetStep(code));
        spins[ch]->setValue(Codec::targetLevel(code));
        break;
    default:
        spins[ch]->setValue(0.5 * code);
        break;
    }
}

void WDevCodecInpPga::chgSpin(int ch)
{
    const double v = spins[ch]->value();
    switch (ch) {
    case 0:
    case 1:
        // The cast cuts towards zero: -4.5 gives code 3, and a typed -2.0 gives 1.33 and so code
        // 1.
        dials[ch]->setValue(int(v / -1.5));
        break;
    case 3: {
        // Snaps a typed value to the level of its code before the dial follows. If this changes
        // the spin box, chgSpin runs once more, nested, with the snapped value.
        const int code = Codec::targetCode(v);
        spins[ch]->setSingleStep(Codec::targetStep(code));
        spins[ch]->setValue(Codec::targetLevel(code));
        dials[ch]->setValue(code);
        break;
    }
    default:
        // Half decibels are exact in binary, so the cast loses nothing on the steps: 59.5 gives
        // 119. A typed 10.3 gives 20, which is 10.0 dB.
        dials[ch]->setValue(int(2 * v));
        break;
    }
}

// Manual gain and AGC exclude each other: channel 2 is usable without AGC, channels 3 and 4 and
// the limiter box with it. Callers make sure that the amplifier is on.
void WDevCodecInpPga::ampState(bool agc)
{
    spins[2]->setEnabled(!agc);
    dials[2]->setEnabled(!agc);
    for (int ch = 3; ch <= 4; ++ch) {
        spins[ch]->setEnabled(agc);
        dials[ch]->setEnabled(agc);
    }
    boxes[5]->setEnabled(agc);
    emit sgAgc(agc);
}

void WDevCodecInpPga::chgChk(int b)
{
    switch (b) {
    case 0: {
        // Differential mode belongs to input 1 and is locked with it. Locking changes only the
        // enabled state; values and check marks stay.
        const bool on = boxes[0]->isChecked();
        spins[0]->setEnabled(on);
        dials[0]->setEnabled(on);
        boxes[1]->setEnabled(on);
        break;
    }
    case 2: {
        const bool on = boxes[2]->isChecked();
        spins[1]->setEnabled(on);
        dials[1]->setEnabled(on);
        break;
    }
    case 3:
        boxes[4]->setEnabled(boxes[3]->isChecked());
        // The amplifier box outranks the AGC box: when off, it locks all three amplifier channels
        // and the limiter and reports AGC as off, whatever box 4 says.
        if (boxes[3]->isChecked()) {
            ampState(boxes[4]->isChecked());
        } else {
            for (int ch = 2; ch <= 4; ++ch) {
                spins[ch]->setEnabled(false);
                dials[ch]->setEnabled(false);
            }
            boxes[5]->setEnabled(false);
            emit sgAgc(false);
        }
        break;
    case 4:
        // With the amplifier off, box 4 may still be changed by a preset, but must not unlock
        // anything.
        if (boxes[3]->isChecked())
            ampState(boxes[4]->isChecked());
        break;
    default:
        break;
    }
}

void WDevCodecInpPga::chgTest(int pair)
{
    emit sgChg(pair);
}

void WDevCodecInpPga::applyPreset(const int d[5], const bool b[6])
{
    for (int i = 0; i < 5; ++i) {
        dials[i]->setValue(d[i]);
        // Brings the spin box into line even when the dial already held this code and sent no
        // signal.
        chgDial(i);
    }
    // Box 3 comes before box 4, so chgChk(3) may still see the old AGC mark. If AGC was on and the
    // preset wants the amplifier without it, sgAgc(true) goes out first, and clearing box 4 then
    // corrects it with sgAgc(false).
    for (int j = 0; j < 6; ++j) {
        boxes[j]->setChecked(b[j]);
        chgChk(j);
    }
}

void WDevCodecInpPga::setDefault()
{
    const Codec::GainValues p = Codec::gainPreset(portMode);
    applyPreset(p.dial, p.box);
}

Codec::GainValues WDevCodecInpPga::values() const
{
    Codec::GainValues v;
    // The dials are the source of the codes, not the spin boxes; locked controls are read as well.
    for (int i = 0; i < 5; ++i)
        v.dial[i] = dials[i]->value();
    for (int j = 0; j < 6; ++j)
        v.box[j] = boxes[j]->isChecked();
    return v;
}

bool WDevCodecInpPga::save(TCodecInpCfg *record)
{
    Codec::storeGain(values(), port, record->raw);
    return true;
}

void WDevCodecInpPga::load(const TCodecInpCfg *record)
{
    const Codec::GainValues v = Codec::loadGain(record->raw, port);
    // Widgets that change here report their pairs through sgChg just as they do after a user's
    // edit.
    applyPreset(v.dial, v.box);
}
