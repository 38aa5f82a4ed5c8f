#ifndef WDEVCODECINPPGA_H
#define WDEVCODECINPPGA_H

#include "settings/audio/wdevcodecinppage.h"
#include "source/audio/codecvalues.h"

class QCheckBox;
class QDial;
class QDoubleSpinBox;

// Tab "Вход" of the codec input window: input levels, the amplifier and the
// AGC settings that belong to it. Each of the five channels is a dial that
// holds the stored code and a spin box that shows it in dB.
class WDevCodecInpPga : public WDevCodecInpPage
{
    Q_OBJECT

public:
    WDevCodecInpPga(QTabWidget *tabs, int level, quint8 port);

    void load(const TCodecInpCfg *record) override;
    bool save(TCodecInpCfg *record) override;
    void setDefault() override;
    void applyPreset(const int dials[5], const bool boxes[6]);

    Codec::GainValues values() const;
    QDial *dial(int channel) const { return dials[channel]; }
    QDoubleSpinBox *spin(int channel) const { return spins[channel]; }
    QCheckBox *box(int i) const { return boxes[i]; }

signals:
    void sgAgc(bool on);

private slots:
    void chgChk(int box);
    void chgSpin(int channel);
    void chgDial(int channel);
    void chgTest(int pair);

private:
    QWidget *knob(QWidget *parent, int channel);
    void ampState(bool agc);

    QDial *dials[5];
    QDoubleSpinBox *spins[5];
    QCheckBox *boxes[6];
};

#endif // WDEVCODECINPPGA_H
