#ifndef WDEVENCODER_H
#define WDEVENCODER_H

#include "settings/audio/wdevcodecwin.h"

class QCheckBox;
class MyComboBox;
class QSpinBox;
class TLinkPort;
struct TEncoderCfg;
struct TEncoderVoxCfg;

// Window kind 16 (Кодер аудио): coding mode and packet length of one audio
// encoder, its voice and noise detectors and its VOX level detector.
class WDevEncoder : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevEncoder(QWidget *parent, int winId, TLinkPort *link, TEncoderCfg *enc, TEncoderVoxCfg *vox, int mode);

    // Port mode word, (model code << 8) | port mode code: only the next
    // "Сброс" uses it.
    void setPortMode(quint16 word);

    void save(TEncoderCfg *e, TEncoderVoxCfg *v) const;
    void load(TEncoderCfg *e, TEncoderVoxCfg *v);

    MyComboBox *modeBox() const { return modeCombo; }
    MyComboBox *voxBox() const { return voxCombo; }
    QSpinBox *packetSpin() const { return packet; }
    QSpinBox *onLevelSpin() const { return onLevel; }
    QSpinBox *offLevelSpin() const { return offLevel; }
    QSpinBox *vadGainSpin() const { return vadGain; }
    QCheckBox *flagBox(int i) const { return flags[i]; }

public slots:
    void slDefault() override;
    void slVox(int index);
    void slOnLvl(int value);
    void slOffLvl(int value);
    void slRate(int index);

protected:
    TrialResult sendTrial(quint32) override { return TrialEmpty; }
    void loadRecord() override { load(encoder, vox); }
    void storeRecord() override { save(encoder, vox); }

private:
    void setOnLevel(int mv);
    void setOffLevel(int mv);

    TEncoderCfg *encoder;
    TEncoderVoxCfg *vox;
    quint16 portMode = 8;
    MyComboBox *modeCombo;
    QSpinBox *packet;
    QCheckBox *flags[3];
    QSpinBox *vadGain;
    QSpinBox *ancGain;
    MyComboBox *voxCombo;
    QSpinBox *onLevel;
    QSpinBox *onTime;
    QSpinBox *offLevel;
    QSpinBox *offTime;
};

#endif // WDEVENCODER_H
