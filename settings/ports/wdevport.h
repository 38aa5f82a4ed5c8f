#ifndef WDEVPORT_H
#define WDEVPORT_H

#include "app/wwinsub.h"

class QTabWidget;
class WDevPortMode;
struct TDevPortCfg;

// Window kind 12: one radio port record. The first tab "Режим" chooses the
// port mode; the page of that mode adds its own tabs behind it.
class WDevPort : public WWinSub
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

signals:
    // The user changed the port mode or the model of its page.
    void sgMode(int winId);

private slots:
    void slSave();
    void slDefault();
    void slMode();
    void slAdjSize();

private:
    quint8 *record;
    int accessMode;
    int tabsHeight = 0; // the tab widget's own least height
    QTabWidget *tabs;
    WDevPortMode *modeSel;
};

#endif // WDEVPORT_H
