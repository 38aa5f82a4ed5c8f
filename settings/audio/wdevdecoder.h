#ifndef WDEVDECODER_H
#define WDEVDECODER_H

#include "settings/audio/wdevcodecwin.h"

class MyComboBox;
class QSpinBox;
class TLinkPort;
struct TDecoderCfg;

// Window kind 17 (Буфер): the jitter buffer of one audio decoder, fixed or
// adaptive, and its length.
class WDevDecoder : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevDecoder(QWidget *parent, int winId, TLinkPort *link, TDecoderCfg *dec, int mode);

    void save(TDecoderCfg *d) const;
    void load(TDecoderCfg *d);

    MyComboBox *modeBox() const { return modeCombo; }
    QSpinBox *lengthSpin() const { return length; }

public slots:
    void slDefault() override;

protected:
    TrialResult sendTrial(quint32) override { return TrialEmpty; }
    void loadRecord() override { load(decoder); }
    void storeRecord() override { save(decoder); }

private:
    TDecoderCfg *decoder;
    MyComboBox *modeCombo;
    QSpinBox *length;
};

#endif // WDEVDECODER_H
