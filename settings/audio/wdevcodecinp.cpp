/*
 * Joins the gain page and the AGC page into one window that edits a single input record. A change
 * on either page goes through sgChg to the base slot slChg, while sgAgc from the gain page
 * switches the whole AGC page on or off. Defaults, loading and storing run over both pages in
 * turn. A trial is built from a copy, so it leaves the stored record as it was.
 */
#include "settings/audio/wdevcodecinp.h"

#include "device/tdevcfg.h"
#include "link/tlink.h"
#include "settings/audio/wdevcodecinpagc.h"
#include "settings/audio/wdevcodecinppga.h"
#include "source/audio/codecregs.h"

#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

WDevCodecInp::WDevCodecInp(QWidget *parent, int winId, TLinkPort *link, TCodecInpCfg *inp, int mode)
    : WDevCodecWin(parent, winId, link, mode), record(inp)
{
    setWindowIcon(QIcon(":/images/transmit.png"));
    tabs = new QTabWidget(this);
    tabs->setDocumentMode(true);
    tabs->setTabShape(QTabWidget::Triangular);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setFixedSize(contentsRect().width() - 10, 300);
    pga = new WDevCodecInpPga(tabs, mode, quint8(port));
    connect(pga, &WDevCodecInpPga::sgAgc, this, &WDevCodecInp::slAgc);
    agc = new WDevCodecInpAgc(tabs, mode, quint8(port));
    for (WDevCodecInpPage *page : {static_cast<WDevCodecInpPage *>(pga), static_cast<WDevCodecInpPage *>(agc)}) {
        connect(page, &WDevCodecInpPage::sgChg, this, &WDevCodecWin::slChg);
        page->setPortMode(0x0908);
        tabs->addTab(page, page->objectName());
    }
    // The tab bar keeps off the window's edge.
    QWidget *holder = new QWidget(this);
    QVBoxLayout *hold = new QVBoxLayout(holder);
    hold->setContentsMargins(2, 2, 2, 0);
    hold->addWidget(tabs);
    addFixedWidget(holder);
    addButtonRow(true);
    // Must come after both pages exist and have their port mode word. The sgAgc sent inside the
    // gain page's constructor came before the connect, so this call sends it again and gives the
    // AGC page its first enabled state.
    slDefault();
    finishConstruction();
}

WDevCodecInp::~WDevCodecInp()
{
    // The pages go before the tab widget, gain page first.
    delete pga;
    pga = nullptr;
    delete agc;
    agc = nullptr;
}

void WDevCodecInp::setPortMode(quint16 word)
{
    pga->setPortMode(word);
    agc->setPortMode(word);
}

void WDevCodecInp::fillRegs(TCodecInpCfg *r) const
{
    Codec::fillRegs(r->raw, Codec::inputRegs(port), Codec::InpPairs);
}

void WDevCodecInp::store(TCodecInpCfg *r)
{
    fillRegs(r);
    pga->save(r);
    agc->save(r);
}

void WDevCodecInp::loadRecord()
{
    pga->load(record);
    agc->load(record);
}

void WDevCodecInp::slDefault()
{
    pga->setDefault();
    agc->setDefault();
}

void WDevCodecInp::slAgc(bool on)
{
    // agc is null until the constructor creates the page and again once the destructor has deleted
    // it.
    if (agc)
        agc->setEnabled(on);
}

WDevCodecWin::TrialResult WDevCodecInp::sendTrial(quint32 marked)
{
    // Bits no widget owns are taken from the stored section.
    TCodecInpCfg scratch = *record;
    store(&scratch);
    const QByteArray payload = Codec::trialPayload(scratch.raw, Codec::InpPairs, marked);
    if (payload.isEmpty())
        return TrialEmpty;
    // A window without a link reports a refused trial, not an empty one.
    if (!link || !link->request(winId, 5, 1, 0, quint16(payload.size()), 0, payload.constData(), false))
        return TrialRefused;
    return TrialSent;
}
