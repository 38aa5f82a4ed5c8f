/*
 * Edits a codec output record through the shared output form and fills a companion record beside
 * it. Values travel between the form and the raw registers by way of Codec's load and store
 * functions. The trial runs save on scratch records, so it sends what a save would store.
 */
#include "settings/audio/wdevrecorder.h"

#include "device/tdevcfg.h"
#include "link/tlink.h"
#include "settings/audio/wcodecoutform.h"
#include "source/audio/codecregs.h"

#include <QIcon>

WDevRecorder::WDevRecorder(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *first, TCodecOutCfg *second,
                           int mode)
    : WDevCodecWin(parent, winId, link, mode), record(first), companion(second)
{
    // The recorder has no image of its own among the resources: the window
    // starts without an icon unless the main window gives it one.
    setWindowIcon(QIcon(":/images/recoder.png"));
    const QString titles[4] = {
        tr("Порт") + " 1 " + tr("Вх."),
        tr("Порт") + " 1 " + tr("Вых."),
        tr("Порт") + " 2 " + tr("Вх."),
        tr("Порт") + " 2 " + tr("Вых."),
    };
    // This creates outForm, which slDefault uses on the next line.
    outForm = addOutForm(titles);
    slDefault();
    finishConstruction();
}

void WDevRecorder::slDefault()
{
    outForm->setValues(Codec::recorderDefaults());
}

bool WDevRecorder::save(TCodecOutCfg *r, TCodecOutCfg *c) const
{
    Codec::storeOut(outForm->values(), Codec::recorderRegs, r->raw);
    // The companion's registers get zero values whatever the form shows.
    Codec::OutValues zero = {};
    Codec::storeOut(zero, Codec::recorderCompanionRegs, c->raw);
    return true;
}

void WDevRecorder::load(const TCodecOutCfg *r)
{
    outForm->setValues(Codec::loadOut(r->raw));
}

WDevCodecWin::TrialResult WDevRecorder::sendTrial(quint32 marked)
{
    // The marks do not matter, since a change to one pair sends the whole first record. The
    // companion is filled but not sent.
    Q_UNUSED(marked);
    TCodecOutCfg scratch, scratchCompanion;
    save(&scratch, &scratchCompanion);
    // A null link counts as refused, so the base class keeps the marks and tries again.
    if (!link || !link->request(winId, 27, 0, 0, sizeof(scratch.raw), 0, scratch.raw, true))
        return TrialRefused;
    return TrialSent;
}
