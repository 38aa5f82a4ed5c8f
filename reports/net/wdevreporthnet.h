#ifndef WDEVREPORTHNET_H
#define WDEVREPORTHNET_H

#include "app/wwinsub.h"

#include <QPointer>

class TLink;

// Window kind 23 (HDLC): receives the controller's records through the link.
class WDevReportHNet : public WWinSub, public WWinData
{
public:
    WDevReportHNet(QWidget *parent, int winId, TLink *link, int mode);
    ~WDevReportHNet() override;

    void detach() override;

private:
    QPointer<TLink> link;
    bool registered = false;
};

#endif // WDEVREPORTHNET_H
