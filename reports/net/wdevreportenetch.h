#ifndef WDEVREPORTENETCH_H
#define WDEVREPORTENETCH_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 22 (IP канал): receives the controller's records through the link.
class WDevReportENetCh : public WWinSub, public WWinData
{
public:
    WDevReportENetCh(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportENetCh() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTENETCH_H
