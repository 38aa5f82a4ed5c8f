/*
 * Shows the AGC settings as five dials with text readouts and four hysteresis boxes, of which at
 * most one stays checked. The table agcKnobs gives each dial its range, captions and record pair,
 * and the dials hold raw codes that chgDial turns into text. Each change of a dial or box also
 * leaves through chgTest as sgChg with its pair index. values() gathers the widgets for save,
 * while load and setDefault set them and then refresh what depends on them by hand.
 */
#include "settings/audio/wdevcodecinpagc.h"

#include "app/textroom.h"

#include "device/tdevcfg.h"

#include <QCheckBox>
#include <QDial>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
// Rise, fall, signal detection, noise detection, gate level.
struct AgcKnob
{
    const char *label;
    // max is the highest dial code, with 0 as the lowest; pair is the record pair index reported
    // when the dial moves.
    int max, pageStep, initial, pair;
    bool dB;
    // Captions under the left and right end of the scale; a null high is shown as "Откл.".
    const char *low, *high;
};
// The order is fixed: the index into this table is also the index into dials, readouts and
// AgcValues::dial, and the argument of Codec::agcReadout. Signal and noise detection share pair 7.
const AgcKnob agcKnobs[5] = {
    {QT_TR_NOOP("Нарастание"), 7, 2, 0, 6, false, "50", "4000"},
    {QT_TR_NOOP("Спад"), 7, 2, 0, 5, false, "7", "896"},
    {QT_TR_NOOP("Сигнал"), 7, 2, 0, 7, false, "0", "32"},
    {QT_TR_NOOP("Шум"), 31, 4, 0, 7, false, "0", "1536"},
    {QT_TR_NOOP("Уровень"), 31, 4, 31, 4, true, "-90", nullptr},
};
// The same pair as the gate level dial, so either control marks it.
const int agcHysteresisPair = 4;

QFrame *agcGroup(QWidget *parent, const QString &title, QGridLayout **inner)
{
    QFrame *f = new QFrame(parent);
    f->setFrameStyle(QFrame::Box | QFrame::Raised);
    QGridLayout *g = new QGridLayout(f);
    g->setContentsMargins(2, 2, 2, 2);
    // The range ends of neighbouring dials stay a character apart.
    g->setHorizontalSpacing(textGap(f));
    g->addWidget(new QLabel(title, f), 0, 0, 1, 2, Qt::AlignCenter);
    *inner = g;
    return f;
}
} // namespace

WDevCodecInpAgc::WDevCodecInpAgc(QTabWidget *tabs, int level, quint8 port) : WDevCodecInpPage(tabs, level, port)
{
    QWidget *form = new QWidget(this);
    QGridLayout *grid = new QGridLayout(form);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(textGap(form));
    grid->setVerticalSpacing(5);
    grid->setColumnMinimumWidth(0, width() / 2);
    grid->setColumnMinimumWidth(1, width() / 2);

    QGridLayout *g = nullptr;
    QFrame *times = agcGroup(form, tr("Время изменения усиления"), &g);
    g->addWidget(knob(times, 0), 1, 0);
    g->addWidget(knob(times, 1), 1, 1);
    grid->addWidget(times, 0, 0);
    QFrame *detect = agcGroup(form, tr("Время детектирования"), &g);
    g->addWidget(knob(detect, 2), 1, 0);
    g->addWidget(knob(detect, 3), 1, 1);
    grid->addWidget(detect, 0, 1);
    QFrame *gate = agcGroup(form, tr("Шумоподавление"), &g);
    g->addWidget(knob(gate, 4), 1, 0);
    QWidget *hyst = new QWidget(gate);
    QGridLayout *h = new QGridLayout(hyst);
    h->setContentsMargins(0, 0, 0, 0);
    h->setHorizontalSpacing(textGap(hyst));
    h->addWidget(new QLabel(tr("Порог"), hyst), 0, 0, 1, 2, Qt::AlignCenter);
    const QString labels[4] = {"1 " + tr("дБ"), "2 " + tr("дБ"), "3 " + tr("дБ"), tr("Откл.")};
    for (int i = 0; i < 4; ++i) {
        boxes[i] = new QCheckBox(hyst);
        h->addWidget(new QLabel(labels[i], hyst), i + 1, 0, Qt::AlignLeft);
        h->addWidget(boxes[i], i + 1, 1, Qt::AlignLeft);
        // Connected before chgTest, so the other boxes are already clear when this box reports its
        // pair. Checking box 2 while box 0 is set clears box 0 first, which reports pair 4, and
        // then box 2 reports pair 4 itself.
        connect(boxes[i], &QCheckBox::toggled, this, [this, i] { chgChk(i); });
        connect(boxes[i], &QCheckBox::toggled, this, [this] { chgTest(agcHysteresisPair); });
    }
    g->addWidget(hyst, 1, 1, Qt::AlignTop);
    grid->addWidget(gate, 1, 0);

    for (int i = 0; i < 5; ++i) {
        connect(dials[i], &QDial::valueChanged, this, [this, i] { chgDial(i); });
        const int pair = agcKnobs[i].pair;
        connect(dials[i], &QDial::valueChanged, this, [this, pair] { chgTest(pair); });
        // knob() set the start value before the connections were made, so the readout has to be
        // filled here.
        chgDial(i);
    }
    setDefault();
    setObjectName(tr("АРУ"));
    placeForm(form);
}

QWidget *WDevCodecInpAgc::knob(QWidget *parent, int i)
{
    const AgcKnob &k = agcKnobs[i];
    QWidget *w = new QWidget(parent);
    QGridLayout *g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    g->setHorizontalSpacing(textGap(w));
    g->addWidget(new QLabel(tr(k.label), w), 0, 0, 1, 2, Qt::AlignCenter);
    QLineEdit *r = new QLineEdit(w);
    r->setFixedSize(45, 20);
    r->setReadOnly(true);
    r->setAlignment(Qt::AlignCenter);
    g->addWidget(r, 1, 0, Qt::AlignRight);
    g->addWidget(new QLabel(k.dB ? tr("дБ") : tr("мс"), w), 1, 1, Qt::AlignLeft);
    QDial *d = new QDial(w);
    d->setFixedSize(60, 60);
    d->setRange(0, k.max);
    d->setSingleStep(1);
    d->setPageStep(k.pageStep);
    d->setNotchTarget(1.0);
    d->setTracking(true);
    d->setNotchesVisible(true);
    // Only the gate level runs backwards: its highest code, 31, stands at the left end, above the
    // caption -90, and code 0 at "Откл.".
    d->setInvertedAppearance(i == 4);
    d->setValue(k.initial);
    g->addWidget(d, 2, 0, 1, 2, Qt::AlignCenter);
    g->addWidget(new QLabel(QString::fromLatin1(k.low), w), 3, 0, Qt::AlignLeft);
    g->addWidget(new QLabel(k.high ? QString::fromLatin1(k.high) : tr("Откл."), w), 3, 1, Qt::AlignRight);
    dials[i] = d;
    readouts[i] = r;
    return w;
}

void WDevCodecInpAgc::chgDial(int i)
{
    const QString text = Codec::agcReadout(i, dials[i]->value());
    // An empty text from agcReadout stands for the off position.
    readouts[i]->setText(text.isEmpty() ? tr("Откл.") : text);
}

void WDevCodecInpAgc::chgChk(int b)
{
    // Clearing a box does nothing more, which also ends the nested calls made by the loop below.
    // The user can therefore clear the last box and leave none checked.
    if (!boxes[b]->isChecked())
        return;
    for (int i = 0; i < 4; ++i)
        if (i != b)
            boxes[i]->setChecked(false);
}

void WDevCodecInpAgc::chgTest(int pair)
{
    emit sgChg(pair);
}

Codec::AgcValues WDevCodecInpAgc::values() const
{
    Codec::AgcValues v;
    for (int i = 0; i < 5; ++i)
        v.dial[i] = dials[i]->value();
    // -1 means that no box is checked; otherwise the lowest checked index is taken.
    v.hysteresis = -1;
    for (int i = 0; i < 4 && v.hysteresis < 0; ++i)
        if (boxes[i]->isChecked())
            v.hysteresis = i;
    return v;
}

void WDevCodecInpAgc::setDefault()
{
    const Codec::AgcValues d = Codec::agcDefaults();
    for (int i = 0; i < 5; ++i) {
        dials[i]->setValue(d.dial[i]);
        // setValue sends no signal when the code is unchanged, so the readout is refreshed
        // directly.
        chgDial(i);
    }
    boxes[d.hysteresis]->setChecked(true);
    // If the box was checked already, toggled is not sent, and this call is what clears the
    // others. The index must be 0 to 3 here, never the -1 that values() can return.
    chgChk(d.hysteresis);
}

bool WDevCodecInpAgc::save(TCodecInpCfg *record)
{
    Codec::storeAgc(values(), record->raw);
    return true;
}

void WDevCodecInpAgc::load(const TCodecInpCfg *record)
{
    const Codec::AgcValues v = Codec::loadAgc(record->raw);
    for (int i = 0; i < 5; ++i) {
        dials[i]->setValue(v.dial[i]);
        // As in setDefault, the readout must follow even when the dial already held this code.
        chgDial(i);
    }
    boxes[v.hysteresis]->setChecked(true);
    chgChk(v.hysteresis);
}
