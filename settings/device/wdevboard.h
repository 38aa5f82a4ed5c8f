#ifndef WDEVBOARD_H
#define WDEVBOARD_H

#include "settings/common/wdevcfgwin.h"

class QCheckBox;
class QLabel;
class QTextEdit;
struct TDevCfg;

// Window kind 28: what the configuration says about its controller board
// (descriptor records, the configuration stamp) and a free description text.
// With access mode 0 it writes the header of a new configuration.
class WDevBoard : public WDevCfgWin
{
    Q_OBJECT

public:
    enum { TextSize = 512 };

    WDevBoard(QWidget *parent, int winId, TDevCfg *record, int mode);

    // The editor's plain text into the description field.
    void storeText(quint8 *configuration);

    QTextEdit *editor() const { return edit; }
    QCheckBox *editBox() const { return editOn; }
    // Value labels by name: model, serial, date, boot, mac, sw, swDate, hash,
    // uid, progDate, progTime.
    QLabel *value(const QString &name) const;

    // "2025-3-7 10:27:36" -> "07.03.2025"; another form is shown as it is.
    static QString swDateShown(const QString &text);

    // Nothing to reset: the only button is "Закрыть", which stores the text.
    void slDefault() override {}

protected:
    void loadRecord() override;
    // Access mode 0: a new header and the (empty) description.
    void storeRecord() override;
    bool saveRecord() override;

private:
    void slEn(bool on);
    void slTxt();
    void writeDefaultHeader(quint8 *c);
    void showConfiguration(const quint8 *c);

    quint8 *cfg;
    QTextEdit *edit;
    QCheckBox *editOn;
};

#endif // WDEVBOARD_H
