#ifndef WDEVCODECOUT_H
#define WDEVCODECOUT_H

#include "settings/audio/wdevcodecwin.h"

class TLinkPort;
class WCodecOutForm;
struct TCodecOutCfg;

// Window kind 14 (Аудио выход 1): the first codec output of a port, its four
// sources and the output amplifier, with the live trial.
class WDevCodecOut : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevCodecOut(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode);

    // Port mode word, (model code << 8) | port mode code: only the next
    // "Сброс" uses it.
    void setPortMode(quint16 word);
    quint16 portModeWord() const { return portMode; }

    void save(TCodecOutCfg *record) const;
    void load(const TCodecOutCfg *record);
    static QString attenuationText(int code);

    WCodecOutForm *form() const { return outForm; }

public slots:
    void slDefault() override;

protected:
    // The second output shares everything but its registers and defaults.
    WDevCodecOut(QWidget *parent, int winId, TLinkPort *link, TCodecOutCfg *out, int mode, bool second);

    TrialResult sendTrial(quint32 marked) override;
    void loadRecord() override { load(record); }
    void storeRecord() override { save(record); }

private:
    TCodecOutCfg *record;
    bool second;
    quint16 portMode = 8;
    WCodecOutForm *outForm;
};

#endif // WDEVCODECOUT_H
