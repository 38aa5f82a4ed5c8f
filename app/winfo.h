#ifndef WINFO_H
#define WINFO_H

#include "app/wwinsub.h"

class QPushButton;

// The about window: logo, software name, version, build date.
class WInfo : public WWinSub
{
    Q_OBJECT

public:
    WInfo(QWidget *parent, int winId, int mode);

    // The build stamp "YYYY-MM-DD hh:mm:ss" shown as a date "DD.MM.YYYY".
    static QString buildDate(const QString &stamp);

private:
    QPushButton *quit;
};

#endif // WINFO_H
