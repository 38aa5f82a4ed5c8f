/*
 * Serves both codec outputs of a port with one form; the flag second picks the register numbers
 * and the defaults, and everything else is shared. The form's values pass through Codec::storeOut
 * and Codec::loadOut to and from the record. A trial saves the form into a scratch record, so the
 * stored one is not touched.
 */
#include "settings/audio/wdevcodecout.h"

#include "device/tdevcfg.h"
#include "link/tlink.h"
#include "settings/audio/wcodecoutform.h"
#include "source/audio/codecregs.h"

#include <QIcon>

WDevCodecOut::WDevCodecOut(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode)
    : WDevCodecOut(parent, winId, link, out, mode, false)
{
}

WDevCodecOut::WDevCodecOut(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode, bool second)
    : WDevCodecWin(parent, winId, link, mode), record(out), second(second)
{
    setWindowIcon(QIcon(":/images/mic.png"));
    // Port index 1 is shown as port 2, and other indexes as port 1.
    const QString own = QString::number(port == 1 ? 2 : 1);
    const QString other = QString::number(port == 1 ? 1 : 2);
    const QString titles[4] = {
        tr("Порт") + " " + own + " " + tr("Вых."),
        tr("Порт") + " " + own + " " + tr("Вх."),
        tr("Порт") + " " + other + " " + tr("Вых."),
        tr("Порт") + " " + other + " " + tr("Вх."),
    };
    outForm = addOutForm(titles);
    // Needs outForm, so it follows addOutForm; portMode still has its initial 8 here.
    slDefault();
    finishConstruction();
}

QString WDevCodecOut::attenuationText(int code)
{
    return WCodecOutForm::attenuationText(code);
}

void WDevCodecOut::setPortMode(quint16 word)
{
    portMode = word;
}

void WDevCodecOut::slDefault()
{
    outForm->setValues(second ? Codec::output2Defaults(portMode) : Codec::output1Defaults(portMode));
}

void WDevCodecOut::save(TCodecOutCfg *r) const
{
    // The register numbers are written along with the values, chosen by output and port.
    const quint8 *regs = second ? Codec::output2Regs(port) : Codec::output1Regs(port);
    Codec::storeOut(outForm->values(), regs, r->raw);
}

void WDevCodecOut::load(const TCodecOutCfg *r)
{
    outForm->setValues(Codec::loadOut(r->raw));
}

WDevCodecWin::TrialResult WDevCodecOut::sendTrial(quint32 marked)
{
    TCodecOutCfg scratch;
    save(&scratch);
    const QByteArray payload = Codec::trialPayload(scratch.raw, Codec::OutPairs, marked);
    if (payload.isEmpty())
        return TrialEmpty;
    // Without a link the trial counts as refused.
    if (!link || !link->request(winId, 5, 1, 0, quint16(payload.size()), 0, payload.constData(), false))
        return TrialRefused;
    return TrialSent;
}
