#ifndef WDEVCODECINP_H
#define WDEVCODECINP_H

#include "settings/audio/wdevcodecwin.h"

class QTabWidget;
class TLinkPort;
class WDevCodecInpAgc;
class WDevCodecInpPga;
struct TCodecInpCfg;

// Window kind 13 (Аудио вход): a port's codec input on two tabs, the gain
// page "Вход" and the AGC page "АРУ", with the live trial.
class WDevCodecInp : public WDevCodecWin
{
    Q_OBJECT

public:
    WDevCodecInp(QWidget *parent, int winId, TLinkPort *link, TCodecInpCfg *inp, int mode);
    ~WDevCodecInp() override;

    // Port mode word, (model code << 8) | port mode code: handed to both
    // pages; only the next "Сброс" uses it.
    void setPortMode(quint16 word);
    // Writes the port's register numbers; nothing for another port index.
    void fillRegs(TCodecInpCfg *record) const;
    // Register numbers and both pages' fields into the record.
    void store(TCodecInpCfg *record);

    WDevCodecInpPga *gainPage() const { return pga; }
    WDevCodecInpAgc *agcPage() const { return agc; }
    QTabWidget *tabWidget() const { return tabs; }

public slots:
    void slDefault() override;
    void slAgc(bool on);

protected:
    TrialResult sendTrial(quint32 marked) override;
    void loadRecord() override;
    void storeRecord() override { store(record); }

private:
    TCodecInpCfg *record;
    QTabWidget *tabs;
    WDevCodecInpPga *pga = nullptr;
    WDevCodecInpAgc *agc = nullptr;
};

#endif // WDEVCODECINP_H
