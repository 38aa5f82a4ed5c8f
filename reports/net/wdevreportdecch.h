#ifndef WDEVREPORTDECCH_H
#define WDEVREPORTDECCH_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 25 (Декодер): receives the controller's records through the link.
class WDevReportDecCh : public WWinSub, public WWinData
{
public:
    WDevReportDecCh(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportDecCh() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTDECCH_H
