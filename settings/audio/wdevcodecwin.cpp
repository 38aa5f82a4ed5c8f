/*
 * Runs the shared button row and the live trial of the codec windows. A change passed to slChg
 * sets a bit in dirty and restarts a single-shot timer; its timeout runs slTest, which hands the
 * bits to the subclass's sendTrial and then clears them or tries again. slConnect resets all of
 * this and runs once at the end of construction, so the button row has to be added before
 * finishConstruction.
 */
#include "settings/audio/wdevcodecwin.h"

#include "app/winkind.h"
#include "link/tlinkstate.h"
#include "settings/audio/wcodecoutform.h"

#include <QBoxLayout>
#include <QPushButton>

WDevCodecWin::WDevCodecWin(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevCfgWin(parent, winId, mode), link(link), port(winIdIndex(winId))
{
    testTimer.setSingleShot(true);
    testTimer.setInterval(250);
    connect(&testTimer, &QTimer::timeout, this, &WDevCodecWin::slTest);
}

// Without withTest, testBtn stays null, and slConnect, slChg and slTest take that null as "no
// trial here".
void WDevCodecWin::addButtonRow(bool withTest)
{
    // The rows above keep to the top and scroll where the window is smaller;
    // the buttons keep to the foot, in view.
    addFoot(separatorLine());
    QWidget *row = new QWidget(this);
    QHBoxLayout *box = new QHBoxLayout(row);
    box->setContentsMargins(0, 5, 0, 5);
    box->addStretch(1);
    auto button = [&](const QString &text) {
        QPushButton *b = new QPushButton(text, row);
        b->setFixedSize(75, 23);
        box->addWidget(b);
        return b;
    };
    if (withTest) {
        testBtn = button(tr("Контроль"));
        testBtn->setCheckable(true);
        testBtn->setEnabled(false);
    }
    QPushButton *def = button(tr("Сброс"));
    QPushButton *save = button(tr("Сохранить"));
    QPushButton *quit = button(tr("Закрыть"));
    box->addStretch(1);
    addFoot(row);
    connect(def, &QPushButton::clicked, this, &WDevCodecWin::slDefault);
    connect(save, &QPushButton::clicked, this, &WDevCodecWin::slSave);
    connect(quit, &QPushButton::clicked, this, &WDevCodecWin::slQuit);
}

WCodecOutForm *WDevCodecWin::addOutForm(const QString titles[4])
{
    WCodecOutForm *form = new WCodecOutForm(this, contentsRect().width() - 10, titles);
    addFixedWidget(form);
    addButtonRow(true);
    connect(form, &WCodecOutForm::sgChg, this, &WDevCodecWin::slChg);
    return form;
}

void WDevCodecWin::finishConstruction()
{
    WDevCfgWin::finishConstruction();
    attachLink();
}

void WDevCodecWin::attachLink()
{
    if (TLinkState *state = link ? link->stateNotifier() : nullptr)
        connect(state, &TLinkState::sgConnect, this, &WDevCodecWin::slConnect);
    // The direct call sets the button for the link as it stands now, without waiting for a state
    // signal.
    slConnect();
}

void WDevCodecWin::slConnect()
{
    testTimer.stop();
    dirty = 0;
    refusalLogged = false;
    if (!testBtn)
        return;
    testBtn->setChecked(false);
    testBtn->setEnabled(link && link->isConnected());
}

void WDevCodecWin::slChg(int pair)
{
    // The mask has 32 bits, so only pairs 0..31 have one; a larger shift would be undefined.
    if (!testBtn || !testBtn->isChecked() || pair < 0 || pair > 31)
        return;
    dirty |= quint32(1) << pair;
    // Starting a running timer restarts it: changes at 0, 100 and 200 ms lead to one send at 450
    // ms.
    testTimer.start();
}

void WDevCodecWin::slTest()
{
    // Unchecking the button does not stop the timer, so a late timeout ends here and drops the
    // marks.
    if (!testBtn || !testBtn->isChecked()) {
        dirty = 0;
        return;
    }
    switch (sendTrial(dirty)) {
    case TrialEmpty:
    case TrialSent:
        dirty = 0;
        refusalLogged = false;
        break;
    case TrialRefused:
        if (!refusalLogged) {
            refusalLogged = true;
            emit sgLog(tr("Контроль: запрос не принят каналом связи с контроллером, повтор"));
        }
        // dirty is kept, so changes made meanwhile join the retry.
        testTimer.start();
        break;
    }
}
