#ifndef WDEVPORT_H
#define WDEVPORT_H

#include "settings/common/wdevcfgwin.h"

#include <QByteArray>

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
    void noteOpened() override;
    // A mode page built anew, or reset by a change of its model, shows its
    // defaults where the page loaded showed the record's values, also in
    // inputs "Сохранить" stores nothing of (the voltage with the power input
    // off): then the window holds an edit only where "Сохранить" would store
    // other bytes than it would have stored as the window was opened.
    bool holdsUnsavedEdits() const override;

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
    QByteArray storedBytes() const override;

    quint8 *record;
    bool pageRebuilt = false;     // the mode or model chosen since opening
    QTabWidget *tabs;
    WDevPortMode *modeSel;
};

#endif // WDEVPORT_H
