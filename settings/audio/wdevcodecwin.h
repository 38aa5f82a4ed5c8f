#ifndef WDEVCODECWIN_H
#define WDEVCODECWIN_H

#include "link/tlinkport.h"
#include "settings/common/wdevcfgwin.h"

#include <QTimer>

class QPushButton;
class WCodecOutForm;

// Frame of the codec windows: construction, "Сохранить" and access mode 0
// as in every settings window; the form above, a sunken line and the centred
// button row "Контроль", "Сброс", "Сохранить", "Закрыть" below, and the live
// trial behind the checkable "Контроль": while it is checked, every change of
// a record pair marks that pair, and 250 ms after the last change the window
// sends what is marked to the controller. A request the link refuses is
// offered again every 250 ms (logged once); any change of the link state
// unchecks the button and drops what is pending.
class WDevCodecWin : public WDevCfgWin
{
    Q_OBJECT

public:
    WDevCodecWin(QWidget *parent, int winId, TLinkPort *link, int mode);

    // Trial state, for the owner and for tests.
    QPushButton *testButton() const { return testBtn; }
    quint32 pending() const { return dirty; }
    bool isTrialPending() const { return testTimer.isActive(); }
    const QTimer &trialTimer() const { return testTimer; }

public slots:
    void slConnect();
    // Marks a record pair as changed (only while "Контроль" is checked).
    void slChg(int pair);
    // Send step, run by the trial timer.
    void slTest();

protected:
    enum TrialResult { TrialEmpty, TrialSent, TrialRefused };

    // Builds the scratch record from the widgets and offers it to the link.
    virtual TrialResult sendTrial(quint32 marked) = 0;

    // Adds the line and the button row below what the window has placed;
    // "Контроль" only with `withTest`. Connects the buttons.
    void addButtonRow(bool withTest);
    // The form of the codec output windows with these four source titles,
    // then the button row with "Контроль"; a change on the form marks its
    // pair for the trial.
    WCodecOutForm *addOutForm(const QString titles[4]);
    // The last construction step: the link's state changes reach slConnect.
    void attachLink();
    // The settings windows' ending of construction, then the link is
    // attached.
    void finishConstruction();

    TLinkPortPtr link;
    int port; // bits 16-23 of the window id

private:
    QPushButton *testBtn = nullptr;
    QTimer testTimer;
    quint32 dirty = 0;
    bool refusalLogged = false;
};

#endif // WDEVCODECWIN_H
