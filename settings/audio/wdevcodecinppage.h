#ifndef WDEVCODECINPPAGE_H
#define WDEVCODECINPPAGE_H

#include <QWidget>

class QTabWidget;
struct TCodecInpCfg;

// Base of the two tab pages of the codec input window. A page writes only
// its own bit fields of the input record and reports every change of a
// control with the index of the record pair it feeds.
class WDevCodecInpPage : public QWidget
{
    Q_OBJECT

public:
    WDevCodecInpPage(QTabWidget *tabs, int level, quint8 port);

    virtual void load(const TCodecInpCfg *record) = 0;
    virtual bool save(TCodecInpCfg *record) = 0;
    virtual void setDefault() = 0;
    // Keeps the port mode word for the next setDefault; changes no widget.
    virtual void setPortMode(quint16 word) { portMode = word; }

signals:
    void sgChg(int pair);

protected:
    // Places the page's whole form.
    void placeForm(QWidget *form);

    int level;
    quint8 port;
    quint16 portMode = 8;
};

#endif // WDEVCODECINPPAGE_H
