#ifndef WDEVREPORTENET_H
#define WDEVREPORTENET_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 21 (Сеть): receives the controller's records through the link.
class WDevReportENet : public WWinSub, public WWinData
{
public:
    WDevReportENet(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportENet() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTENET_H
