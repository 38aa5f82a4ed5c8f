/*
 * Edits the output settings of a codec: four signal sources, each with a check box and an
 * attenuation dial, and an amplifier with a gain dial and spin box. Each change is announced by
 * sgChg() with the source index 0 to 3, or 4 for the amplifier, and carries no value; a listener
 * fetches the whole set with values(). setValues() works through the same widgets, so whatever it
 * changes is announced too.
 */
#include "settings/audio/wcodecoutform.h"

#include "app/textroom.h"

#include <QCoreApplication>
#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {
QString outTr(const char *text)
{
    // The context is named by hand because a free function has no tr() of its own.
    return QCoreApplication::translate("WCodecOutForm", text);
}

// Value widget (readout or spin box) with its unit on top, the dial below,
// the range ends under the dial.
void placeOutKnob(QGroupBox *group, QWidget *value, QDial *dial, const QString &left, const QString &right)
{
    QGridLayout *g = new QGridLayout(group);
    g->setContentsMargins(2, 2, 2, 2);
    g->setVerticalSpacing(1);
    g->setHorizontalSpacing(textGap(group));
    g->addWidget(value, 0, 0, Qt::AlignRight);
    g->addWidget(new QLabel(outTr("дБ"), group), 0, 1, Qt::AlignLeft);
    g->addWidget(dial, 1, 0, 1, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(left, group), 2, 0, Qt::AlignLeft);
    g->addWidget(new QLabel(right, group), 2, 1, Qt::AlignRight);
}
} // namespace

WCodecOutForm::WCodecOutForm(QWidget *parent, int width, const QString titles[4]) : QWidget(parent)
{
    QGridLayout *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    // The check box titles of neighbouring groups stay a character apart.
    grid->setHorizontalSpacing(textGap(this));
    grid->setVerticalSpacing(5);
    for (int c = 0; c < 4; ++c)
        grid->setColumnMinimumWidth(c, width / 4);
    grid->addWidget(new QLabel(outTr("Селектор аудио сигналов"), this), 0, 0, 1, 4, Qt::AlignCenter);

    for (int i = 0; i < 4; ++i) {
        QGroupBox *g = new QGroupBox(titles[i], this);
        g->setCheckable(true);
        g->setChecked(false);
        QDial *d = new QDial(g);
        d->setFixedSize(60, 60);
        // The value is an attenuation code, and the top of the range stands for switched off.
        d->setRange(0, Codec::AttenuationOff);
        d->setSingleStep(1);
        d->setPageStep(8);
        d->setTracking(true);
        // Inverted, the highest code lies at the left end and 0 at the right, as the captions
        // under the dial say. The controls are inverted to match, so a step up on keys or wheel
        // lowers the code.
        d->setInvertedAppearance(true);
        d->setInvertedControls(true);
        d->setNotchTarget(1.5);
        d->setNotchesVisible(true);
        d->setValue(Codec::AttenuationOff);
        QLineEdit *r = new QLineEdit(g);
        r->setFixedSize(40, 20);
        r->setReadOnly(true);
        r->setAlignment(Qt::AlignCenter);
        placeOutKnob(g, r, d, outTr("Откл."), QStringLiteral("0"));
        groups[i] = g;
        dials[i] = d;
        readouts[i] = r;
        grid->addWidget(g, 1, i);
        // Connected before the sgChg() lambda: slots run in connection order, so the readout
        // already has its new text when listeners are told.
        connect(d, &QDial::valueChanged, this, [this, i] { slDial(i); });
        connect(d, &QDial::valueChanged, this, [this, i] { emit sgChg(i); });
        connect(g, &QGroupBox::toggled, this, [this, i] { emit sgChg(i); });
        // The dial got its value before it was connected, so the first readout text is written
        // directly. slDial() uses the arrays, which must be filled by then.
        slDial(i);
    }

    amp = new QGroupBox(outTr("Усилитель"), this);
    amp->setCheckable(true);
    amp->setChecked(false);
    gainSpin = new QSpinBox(amp);
    gainSpin->setFixedSize(40, 20);
    gainSpin->setRange(0, 9);
    gainDial = new QDial(amp);
    gainDial->setFixedSize(60, 60);
    gainDial->setRange(0, 9);
    gainDial->setSingleStep(1);
    gainDial->setPageStep(2);
    gainDial->setTracking(true);
    gainDial->setNotchTarget(1.0);
    gainDial->setNotchesVisible(true);
    placeOutKnob(amp, gainSpin, gainDial, QStringLiteral("0"), QStringLiteral("9"));
    grid->addWidget(amp, 2, 0);
    // The two controls mirror each other without looping, because setValue() with the current
    // value emits nothing. One turn of the dial changes both, so sgChg(4) comes twice and
    // listeners must tolerate the repeat.
    connect(gainDial, &QDial::valueChanged, gainSpin, &QSpinBox::setValue);
    connect(gainSpin, QOverload<int>::of(&QSpinBox::valueChanged), gainDial, &QDial::setValue);
    connect(gainDial, &QDial::valueChanged, this, [this] { emit sgChg(4); });
    connect(gainSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { emit sgChg(4); });
    connect(amp, &QGroupBox::toggled, this, [this] { emit sgChg(4); });
}

QString WCodecOutForm::attenuationText(int code)
{
    const QString n = Codec::attenuationNumber(code);
    // A code without a number is shown as off.
    return n.isEmpty() ? outTr("Откл.") : n;
}

void WCodecOutForm::slDial(int source)
{
    readouts[source]->setText(attenuationText(dials[source]->value()));
}

Codec::OutValues WCodecOutForm::values() const
{
    Codec::OutValues v;
    for (int i = 0; i < 4; ++i) {
        // An unchecked source still reports its dial code, so its attenuation survives being
        // switched off.
        v.routed[i] = groups[i]->isChecked();
        v.code[i] = dials[i]->value();
    }
    v.ampOn = amp->isChecked();
    v.gain = gainDial->value();
    return v;
}

void WCodecOutForm::setValues(const Codec::OutValues &v)
{
    for (int i = 0; i < 4; ++i) {
        groups[i]->setChecked(v.routed[i]);
        // The dial limits the code to its range, and the gain dial does likewise: a gain of 12
        // ends up as 9 and is returned so by values().
        dials[i]->setValue(v.code[i]);
    }
    amp->setChecked(v.ampOn);
    gainDial->setValue(v.gain);
    // A dial whose code didn't change emits nothing, so the readouts are rewritten here in any
    // case.
    for (int i = 0; i < 4; ++i)
        slDial(i);
}
