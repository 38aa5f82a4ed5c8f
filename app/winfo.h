#if !defined(Z740_SHELL)
#error "app/winfo.h belongs to the shell (z740ui): no window and nothing of the window base may include it"
#endif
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
