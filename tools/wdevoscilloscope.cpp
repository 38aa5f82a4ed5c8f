/*
 * Builds the oscilloscope window and ties its controls to the controller at the far end of the
 * link. The Start button runs slRun(), which sends the run request and enables the generator
 * group; samples come back through readData() and go one by one to addSample(). Dial changes are
 * gathered by genTimer before sendGen() sends them. slConnect() follows the state of the link, and
 * detach() stops the remote activity while the link is still held, then lets go of it.
 */
#include "tools/wdevoscilloscope.h"

#include "app/textroom.h"
#include "link/tlinkmsg.h"
#include "link/tlinkstate.h"
#include "tools/tstreammsg.h"
#include "tools/wdevgraphicsview.h"

#include <QBoxLayout>
#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtEndian>

namespace {
// Dial codes set by slRst(), not the values on display: slGenFrq() shows the first as 1000,
// slGenLvl() the second as 0.350.
enum {
    GenFrequencyReset = 8192,
    GenLevelReset = 16223
};

QDial *makeDial(QWidget *parent, int min, int max, int single, int page, double notchTarget)
{
    QDial *d = new QDial(parent);
    d->setFixedSize(60, 60);
    d->setRange(min, max);
    d->setSingleStep(single);
    d->setPageStep(page);
    d->setNotchesVisible(true);
    d->setNotchTarget(notchTarget);
    return d;
}

// A read-only value field `width` pixels wide, or as much wider as its
// widest text needs to show whole.
QLineEdit *makeReadout(QWidget *parent, const QString &text, int width, const QString &widest)
{
    QLineEdit *e = new QLineEdit(text, parent);
    e->setReadOnly(true);
    e->setFixedWidth(width);
    e->setAlignment(Qt::AlignCenter);
    // The room is measured with the width already set, so the difference leaves out frame and
    // margins. A width of 75 with room for 63 and a need of 70 grows to 82.
    const int room = lineEditTextRect(e).width();
    const int need = e->fontMetrics().horizontalAdvance(widest) + 1;
    if (need > room)
        e->setFixedWidth(width + need - room);
    return e;
}
} // namespace

WDevOscilloscope::WDevOscilloscope(QWidget *parent, int winId, TLinkPort *l)
    : WWinSub(parent, winId, 410, 385), link(l), rms(800, 5)
{
    receiver.attach(l, winId, this);
    setBaseSize(sizeHint());
    setWindowIcon(QIcon(QStringLiteral(":/images/channel.png")));

    QWidget *main = new QWidget(this);
    QHBoxLayout *box = new QHBoxLayout(main);
    box->setContentsMargins(2, 2, 2, 2);
    // The view's labels and the controls a character apart.
    box->setSpacing(textGap(main));
    QVBoxLayout *left = new QVBoxLayout();
    left->addWidget(buildViewPanel());
    box->addLayout(left, 1);

    QWidget *panel = new QWidget(main);
    QGridLayout *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(buildScopeGroup(), 0, 0, Qt::AlignTop);
    grid->addWidget(buildGeneratorGroup(), 0, 1, Qt::AlignTop);
    // The buttons stand 20 pixels below the groups; in a window too short
    // for that (a small main window) the gap gives way, down to a
    // character's width, and the controls still show whole.
    grid->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Preferred), 1, 0, 1, 2);
    grid->setRowMinimumHeight(1, textGap(panel));
    grid->addWidget(buildButtonRow(), 2, 0, 1, 2, Qt::AlignCenter);
    // The groups have fixed sizes by now, so the hint is final. With the panel's width pinned,
    // extra window width goes to the view.
    panel->setFixedWidth(panel->sizeHint().width());
    panel->setMaximumHeight(panel->sizeHint().height());
    box->addWidget(panel, 0, Qt::AlignTop);
    setWidget(main);

    // Needs the view, the length box and the Y gain dial, which the build calls above create.
    setupScene();
    // Replaces the values from the initializer list. 320 is the length box's starting value, and
    // slLen() later passes the same second argument.
    rms.set(320, 10);
    connect(&rms, &TRms::sgCalc, this, &WDevOscilloscope::slRms);

    adjustSize();
    // Moving the dials fills their readouts through the connected slots. The generator group is
    // still unchecked, so nothing is sent.
    slRst();
    if (TLinkState *state = l ? l->stateNotifier() : nullptr)
        connect(state, &TLinkState::sgConnect, this, &WDevOscilloscope::slConnect);
    // The signal reports only later changes, so the present state is taken over by hand. Without a
    // link this leaves Start disabled.
    slConnect();
}

WDevOscilloscope::~WDevOscilloscope() = default;

void WDevOscilloscope::showEvent(QShowEvent *event)
{
    WWinSub::showEvent(event);
    const QSize need = minimumSizeHint();
    // The minimum grows in each direction on its own and never shrinks: 400x300 with a need of
    // 380x320 becomes 400x320.
    if (need.width() > minimumWidth() || need.height() > minimumHeight())
        setMinimumSize(minimumSize().expandedTo(need));
}

QWidget *WDevOscilloscope::buildScopeGroup()
{
    QGroupBox *group = new QGroupBox(tr("Осциллограф"), this);
    QVBoxLayout *v = new QVBoxLayout(group);
    v->setContentsMargins(2, 5, 0, 5);
    v->setSpacing(4);
    v->addWidget(new QLabel(tr("Кол-во отсчетов"), group), 0, Qt::AlignCenter);
    lenBox = new QSpinBox(group);
    lenBox->setRange(10, 32767);
    lenBox->setSingleStep(1);
    lenBox->setValue(320);
    lenBox->setFixedWidth(75);
    // Connected after setValue(), so slLen() does not run while the window is still being built.
    connect(lenBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &WDevOscilloscope::slLen);
    v->addWidget(lenBox, 0, Qt::AlignCenter);
    // The dial ends at 100 and the largest scale here is x100, so 10000 is the longest gain to
    // show; for X it is 100 by x10, or 1000.
    gainYText = makeReadout(group, QStringLiteral("Y=1x1"), 75, QStringLiteral("Y=1x10000"));
    v->addWidget(gainYText, 0, Qt::AlignCenter);
    v->addWidget(buildGainWidget(gainYDial, {1, 10, 100}, &WDevOscilloscope::slScaleY, &WDevOscilloscope::slGainY), 0,
                 Qt::AlignCenter);
    gainXText = makeReadout(group, QStringLiteral("X=1x1"), 75, QStringLiteral("X=1x1000"));
    v->addWidget(gainXText, 0, Qt::AlignCenter);
    v->addWidget(buildGainWidget(gainXDial, {1, 10}, &WDevOscilloscope::slScaleX, &WDevOscilloscope::slGainX), 0,
                 Qt::AlignCenter);
    group->setFixedSize(group->sizeHint());
    return group;
}

QWidget *WDevOscilloscope::buildGeneratorGroup()
{
    genGroup = new QGroupBox(tr("Генератор"), this);
    genGroup->setCheckable(true);
    genGroup->setChecked(false);
    QVBoxLayout *v = new QVBoxLayout(genGroup);
    v->setContentsMargins(2, 5, 2, 5);
    v->setSpacing(4);
    v->addWidget(new QLabel(tr("Частота, Гц"), genGroup), 0, Qt::AlignCenter);
    frqText = makeReadout(genGroup, QStringLiteral("100"), 40, QStringLiteral("4000"));
    v->addWidget(frqText, 0, Qt::AlignCenter);
    // By the conversion in slGenFrq() the range covers about 99 to 4000 Hz, and a single step of
    // 32 is close to 4 Hz.
    frqDial = makeDial(genGroup, 807, 32767, 32, 1024, 1.0);
    v->addWidget(frqDial, 0, Qt::AlignCenter);
    v->addSpacing(22);
    v->addWidget(new QLabel(tr("Уровень, мВ"), genGroup), 0, Qt::AlignCenter);
    lvlText = makeReadout(genGroup, QStringLiteral("0"), 40, QStringLiteral("0.707"));
    v->addWidget(lvlText, 0, Qt::AlignCenter);
    lvlDial = makeDial(genGroup, 0, 32767, 32, 1024, 1.0);
    v->addWidget(lvlDial, 0, Qt::AlignCenter);
    genGroup->setFixedSize(genGroup->sizeHint());

    genTimer = new QTimer(genGroup);
    // Each dial change restarts the timer, so a turning dial leads to one message, 250 ms after
    // its last move, instead of a stream of them.
    genTimer->setSingleShot(true);
    genTimer->setInterval(250);
    connect(frqDial, &QDial::valueChanged, this, &WDevOscilloscope::slGenFrq);
    connect(lvlDial, &QDial::valueChanged, this, &WDevOscilloscope::slGenLvl);
    connect(genTimer, &QTimer::timeout, this, &WDevOscilloscope::slGenTmr);
    connect(genGroup, &QGroupBox::toggled, this, &WDevOscilloscope::slGenChk);
    return genGroup;
}

QWidget *WDevOscilloscope::buildButtonRow()
{
    QWidget *row = new QWidget(this);
    QHBoxLayout *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    startButton = new QPushButton(tr("Старт"), row);
    startButton->setCheckable(true);
    startButton->setFixedSize(60, 23);
    resetButton = new QPushButton(tr("Сброс"), row);
    resetButton->setFixedSize(60, 23);
    closeButton = new QPushButton(tr("Закрыть"), row);
    closeButton->setFixedSize(50, 23);
    for (QPushButton *b : {startButton, resetButton, closeButton})
        h->addWidget(b, 0, Qt::AlignCenter);
    row->setFixedSize(row->sizeHint());
    connect(startButton, &QPushButton::toggled, this, &WDevOscilloscope::slRun);
    connect(resetButton, &QPushButton::clicked, this, &WDevOscilloscope::slRst);
    connect(closeButton, &QPushButton::clicked, this, &WDevOscilloscope::slQuit);
    return row;
}

void WDevOscilloscope::slConnect()
{
    const bool up = link && link->isConnected();
    // Set before slRun(), which takes a disabled button as a sign that there is no connection and
    // then sends no run request.
    startButton->setEnabled(up);
    if (!up)
        slRun(false);
}

void WDevOscilloscope::slRun(bool on)
{
    if (on) {
        startButton->setText(tr("Стоп"));
    } else {
        startButton->setText(tr("Старт"));
        // When a lost link leads here, the button may still be down. Releasing it calls this slot
        // once more from inside; the inner call finds it released, so the recursion ends there.
        startButton->setChecked(false);
        // If the generator was on, this runs slGenChk(), so the tone is switched off before the
        // stop request goes out.
        genGroup->setChecked(false);
    }
    genGroup->setEnabled(on);
    if (startButton->isEnabled())
        sendRun(on);
}

void WDevOscilloscope::slRst()
{
    clearTrace();
    // With the generator on, both dials restart the same timer, and one message carries both
    // values.
    frqDial->setValue(GenFrequencyReset);
    lvlDial->setValue(GenLevelReset);
}

void WDevOscilloscope::slGenFrq(int code)
{
    // 65535 would stand for 8000 Hz, so the dial's top code 32767 reads 4000.
    frqText->setText(QString::number(code * 8000.0 / 65535.0, 'f', 0));
    if (genGroup->isChecked())
        genTimer->start();
}

void WDevOscilloscope::slGenLvl(int code)
{
    // The code as a part of full amplitude, divided by the root of two to give the RMS value of a
    // sine: 32767 reads 0.707.
    lvlText->setText(QString::number(code / 32767.0 / 1.4142135623730951, 'f', 3));
    if (genGroup->isChecked())
        genTimer->start();
}

void WDevOscilloscope::slGenTmr()
{
    if (genGroup->isChecked())
        sendGen(quint16(frqDial->value()), quint16(lvlDial->value()));
    else
        sendGen(0, 0);
}

void WDevOscilloscope::slGenChk(bool on)
{
    // A dial change still waiting is dropped: the message below carries the current values or
    // switches the tone off.
    genTimer->stop();
    if (on)
        sendGen(quint16(frqDial->value()), quint16(lvlDial->value()));
    else
        sendGen(0, 0);
}

void WDevOscilloscope::readData(QByteArray &msg)
{
    // Samples may still arrive after Stop; they must not extend the halted trace.
    if (!startButton->isChecked())
        return;
    QVector<double> samples;
    if (!takeScopeSamples(msg, index(), samples))
        return;
    for (const double v : qAsConst(samples))
        addSample(v);
}

void WDevOscilloscope::detach()
{
    // The controller would stream and play the tone for ever: switch both
    // off before the window goes.
    genTimer->stop();
    // The zeros are sent directly and the box stays checked. This must come before the link is
    // dropped, since sendGen() does nothing without one.
    if (genGroup->isChecked())
        sendGen(0, 0);
    if (startButton->isChecked() && link && link->isConnected())
        sendRun(false, false);
    receiver.release();
    // Otherwise a later change of the link's state would still call slConnect() on this window.
    if (TLinkState *state = link ? link->stateNotifier() : nullptr)
        disconnect(state, nullptr, this, nullptr);
    // Comes last because the steps above use the link. From here on sendRun() and sendGen() return
    // at once.
    link = TLinkPortPtr();
}

void WDevOscilloscope::sendRun(bool on, bool track)
{
    if (!link)
        return;
    const quint8 b = on ? 1 : 0;
    link->request(winId, LinkModScope, ScopeRun, quint8(index()), 1, 0, &b, track);
}

void WDevOscilloscope::sendGen(quint16 frequency, quint16 level)
{
    if (!link)
        return;
    uchar data[4];
    // Frequency first, each value low byte first: the codes 8192 and 16223 go out as 00 20 5F 3F.
    qToLittleEndian<quint16>(frequency, data);
    qToLittleEndian<quint16>(level, data + 2);
    link->request(winId, LinkModScope, ScopeGenerator, quint8(index()), 4, 0, data, false);
}
