#ifndef WDEVCODECREG_H
#define WDEVCODECREG_H

#include "settings/audio/wdevcodecwin.h"

class QLineEdit;
struct TCodecRegsCfg;

// Window kind 11 (Кодек): the codec's fixed set-up registers as 20 raw values
// in hexadecimal. No link and no live trial.
class WDevCodecReg : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevCodecReg(QWidget *parent, int winId, TCodecRegsCfg *regs, int mode);

    bool save(TCodecRegsCfg *record);
    void load(const TCodecRegsCfg *record);

    QLineEdit *field(int row) const { return fields[row]; }

public slots:
    void slDefault() override;

protected:
    TrialResult sendTrial(quint32) override { return TrialEmpty; }
    void loadRecord() override { load(record); }
    void storeRecord() override { save(record); }

private:
    TCodecRegsCfg *record;
    QLineEdit *fields[20];
};

#endif // WDEVCODECREG_H
