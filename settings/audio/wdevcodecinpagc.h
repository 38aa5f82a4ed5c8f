#ifndef WDEVCODECINPAGC_H
#define WDEVCODECINPAGC_H

#include "settings/audio/wdevcodecinppage.h"
#include "source/audio/codecvalues.h"

class QCheckBox;
class QDial;
class QLineEdit;

// Tab "АРУ" of the codec input window: AGC rise and fall times, signal and
// noise detection times, noise gate level and hysteresis.
class WDevCodecInpAgc : public WDevCodecInpPage
{
    Q_OBJECT

public:
    WDevCodecInpAgc(QTabWidget *tabs, int level, quint8 port);

    void load(const TCodecInpCfg *record) override;
    bool save(TCodecInpCfg *record) override;
    void setDefault() override;

    Codec::AgcValues values() const;
    QDial *dial(int i) const { return dials[i]; }
    QLineEdit *readout(int i) const { return readouts[i]; }
    QCheckBox *box(int i) const { return boxes[i]; }

private slots:
    void chgChk(int box);
    void chgDial(int dial);
    void chgTest(int pair);

private:
    QWidget *knob(QWidget *parent, int dial);

    QDial *dials[5];
    QLineEdit *readouts[5];
    QCheckBox *boxes[4];
};

#endif // WDEVCODECINPAGC_H
