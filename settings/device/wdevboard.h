#ifndef WDEVBOARD_H
#define WDEVBOARD_H

#include "app/wwinsub.h"

class QCheckBox;
class QLabel;
class QTextEdit;
struct TDevCfg;

// Window kind 28: what the configuration says about its controller board
// (descriptor records, the configuration stamp) and a free description text.
// With access mode 0 it writes the header of a new configuration.
class WDevBoard : public WWinSub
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

private slots:
    void slSave();
    void slEn(bool on);
    void slTxt();

private:
    void writeDefaultHeader(quint8 *c);
    void showConfiguration(const quint8 *c);

    quint8 *cfg;
    int level;
    QTextEdit *edit;
    QCheckBox *editOn;
};

#endif // WDEVBOARD_H
