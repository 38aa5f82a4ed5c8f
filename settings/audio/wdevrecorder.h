#ifndef WDEVRECORDER_H
#define WDEVRECORDER_H

#include "settings/audio/wdevcodecwin.h"

class TLinkPort;
class WCodecOutForm;
struct TCodecOutCfg;

// Window kind 18 (Регистратор): the codec output that feeds the recorder.
// Its live trial sends the whole record to the recorder module.
class WDevRecorder : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevRecorder(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *first, TCodecOutCfg *second, int mode);

    bool save(TCodecOutCfg *record, TCodecOutCfg *companion) const;
    void load(const TCodecOutCfg *record);

    WCodecOutForm *form() const { return outForm; }

public slots:
    void slDefault() override;

protected:
    TrialResult sendTrial(quint32 marked) override;
    void loadRecord() override { load(record); }
    void storeRecord() override { save(record, companion); }

private:
    TCodecOutCfg *record;
    TCodecOutCfg *companion;
    WCodecOutForm *outForm;
};

#endif // WDEVRECORDER_H
