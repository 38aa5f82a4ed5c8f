#ifndef WDEVPORT_H
#define WDEVPORT_H

#include "settings/common/wdevcfgwin.h"

class QTabWidget;
class WDevPortMode;
struct TDevPortCfg;

// Window kind 12: one radio port record. The first tab "Режим" chooses the
// port mode; the page of that mode adds its own tabs behind it.
class WDevPort : public WDevCfgWin
{
    Q_OBJECT

public:
    // Access mode 0 writes the defaults of every offered mode into the
    // record, leaves the port off and closes.
    WDevPort(QWidget *parent, int winId, TDevPortCfg *port, int mode);
    ~WDevPort() override;

    // Port mode word as selected in the window: (model code << 8) | mode code.
    quint16 mode() const;

    WDevPortMode *modePage() const { return modeSel; }
    QTabWidget *tabWidget() const { return tabs; }

    void slDefault() override;

signals:
    // The user changed the port mode or the model of its page.
    void sgMode(int winId);

protected:
    void loadRecord() override;
    // The defaults of every offered mode; the mode page is never shown.
    void storeRecord() override;
    // A refusal leaves the record as it was.
    bool saveRecord() override;

private:
    void slMode();
    void slAdjSize();

    quint8 *record;
    QTabWidget *tabs;
    WDevPortMode *modeSel;
};

#endif // WDEVPORT_H
